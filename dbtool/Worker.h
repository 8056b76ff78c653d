// A long job of the database tool and the progress block it shares with the
// dialog that runs it: the job runs on one background thread while the
// dialog polls the block on a timer.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/Date.h"
#include "core/String.h"

// A file the job is receiving (an archive file): how much of it has come,
// its length (0 when the server announced none) and the seconds since its
// first count.
struct CTransferProgress {
    bool active = false;
    uint64_t received = 0;
    uint64_t expected = 0;
    double seconds = 0;
};

// Counters and the cancel flag are atomics; the two texts are replaced whole
// under a lock so the dialog always reads a consistent copy.
class CWorkerProgress {
public:
    std::atomic<bool> cancel{false};
    std::atomic<int> total{100};
    std::atomic<int> current{0};

    void SetStatus(const String& text);
    String GetStatus() const;
    // The brand the job is at, from its request until the next brand's: the
    // status line says `status` while the source has not answered (every try
    // of a failing page included), and the box of a failure names the brand.
    // Without `status`, DownloadingText(code).
    void BeginBrand(const String& code, const String& status = String());
    void SetError(const String& text);
    String GetError() const;
    // What the box that closes the job says below its usual text.
    void SetNote(const String& text);
    // The text, and the note below it when there is one.
    String WithNote(const String& text) const;
    // The box of a job that ended by itself: its error text and the brand it
    // stopped at, else "ダウンロードまたは処理を完了しました"; the note below.
    String ClosingText() const;

    // While a file arrives its bytes stand for the job's steps on the bar and
    // in the remaining time: each count as it comes (the first starts the
    // file's clock), and Received when its transfer has ended.
    void Receiving(uint64_t received, uint64_t expected);
    void Received();
    CTransferProgress GetTransfer() const;

    // Before a run: cancel false, error, note and brand empty, no file
    // arriving, total 100, current 0.
    void Reset();
    bool IsCancelled() const { return cancel.load(); }

private:
    mutable std::mutex m_mutex;
    String m_status;
    String m_error;
    String m_note;
    String m_brand;
    CTransferProgress m_transfer;
    long long m_transferStart = 0; // platform::clock::SteadyMilliseconds
};

class CWorker {
public:
    // Called by the cancellable progress dialog when it opens; no job needs it.
    virtual void OnDialogInit(int /*mode*/) {}
    // The job, on the background thread.
    virtual void Run(CWorkerProgress* progress, int mode) = 0;

protected:
    ~CWorker() = default;
};

// The period of a command; from is never after to.
struct CDownloadPeriod {
    CDate from;
    CDate to;
    bool latestDayOnly = false;
};
