// The progress block's texts, replaced and read under one lock.
#include "Worker.h"

#include "StatusTexts.h"
#include "platform/clock.h"

// Every accessor locks m_mutex, so the job thread's writes and the dialog's timer reads of a text
// never overlap, and readers get a copy.
void CWorkerProgress::SetStatus(const String& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status = text;
}

String CWorkerProgress::GetStatus() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_status;
}

void CWorkerProgress::BeginBrand(const String& code, const String& status) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_brand = code;
    // An empty status falls back to DownloadingText(code); the brand is kept for ClosingText.
    m_status = status.empty() ? DownloadingText(code) : status;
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
    // A blank line separates the text from the note: "A" with note "B" gives "A\n\nB".
    return text + "\n\n" + m_note;
}

String CWorkerProgress::ClosingText() const {
    String text;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        text = m_error;
        // A failure's own text may not say which brand it met; the user
        // needs that to check the brand or to leave it out next time.
        if (!text.empty() && !m_brand.empty())
            text += FormatText("\n\n銘柄コード%sで処理を中断しました", m_brand.c_str());
    }
    // Called after the inner block has released the lock: WithNote takes m_mutex itself, and
    // std::mutex is not recursive, so calling it while still holding the lock would deadlock.
    return WithNote(text.empty() ? String("ダウンロードまたは処理を完了しました") : text);
}

void CWorkerProgress::Receiving(uint64_t received, uint64_t expected) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The clock starts only at a file's first count; Received clears active, so the next file
    // starts its own clock.
    if (!m_transfer.active) m_transferStart = platform::clock::SteadyMilliseconds();
    m_transfer.active = true;
    m_transfer.received = received;
    m_transfer.expected = expected;
}

void CWorkerProgress::Received() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_transfer = CTransferProgress();
}

CTransferProgress CWorkerProgress::GetTransfer() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    CTransferProgress transfer = m_transfer;
    // Seconds are measured at read time: a start at 10000 ms read at 12500 ms gives 2.5. An
    // inactive transfer keeps 0.
    if (transfer.active)
        transfer.seconds =
            static_cast<double>(platform::clock::SteadyMilliseconds() - m_transferStart) / 1000;
    return transfer;
}

void CWorkerProgress::Reset() {
    // The atomics need no lock; the texts and the transfer are cleared under it.
    cancel = false;
    total = 100;
    current = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_error.clear();
    m_note.clear();
    m_brand.clear();
    m_transfer = CTransferProgress();
}
