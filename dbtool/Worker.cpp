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

void CWorkerProgress::Reset() {
    cancel = false;
    total = 100;
    current = 0;
    SetError(String());
}
