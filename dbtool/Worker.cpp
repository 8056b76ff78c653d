// The progress block's texts, replaced and read under one lock.
#include "Worker.h"

void CWorkerProgress::SetStatus(const String& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status = text;
}

String CWorkerProgress::GetStatus() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_status;
}

void CWorkerProgress::SetError(const String& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_error = text;
}

String CWorkerProgress::GetError() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

void CWorkerProgress::SetNote(const String& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_note = text;
}

String CWorkerProgress::WithNote(const String& text) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_note.empty()) return text;
    return text + "\n\n" + m_note;
}

String CWorkerProgress::ClosingText() const {
    const String error = GetError();
    return WithNote(error.empty() ? String("ダウンロードまたは処理を完了しました") : error);
}

void CWorkerProgress::Reset() {
    cancel = false;
    total = 100;
    current = 0;
    SetError(String());
    SetNote(String());
}
