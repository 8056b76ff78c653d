// A long job of the database tool and the progress block it shares with the
// dialog that runs it: the job runs on one background thread while the
// dialog polls the block on a timer.
#pragma once

#include <atomic>
#include <mutex>

#include "core/Date.h"
#include "core/String.h"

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
    // Without `status`, "銘柄コード%sのデータをダウンロードしています".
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

    // Before a run: cancel false, error, note and brand empty, total 100,
    // current 0.
    void Reset();
    bool IsCancelled() const { return cancel.load(); }

private:
    mutable std::mutex m_mutex;
    String m_status;
    String m_error;
    String m_note;
    String m_brand;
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
