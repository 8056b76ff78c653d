// The one background thread of a progress dialog and the figures the dialog
// shows from the progress block: bar position and remaining time.
#pragma once

#include <atomic>
#include <thread>

#include "dbtool/Worker.h"

class CWorkerThread {
public:
    CWorkerThread() = default;
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;
    // Joins a thread still running, so the progress block outlives it.
    ~CWorkerThread();

    // Runs worker.Run(progress, mode) on a new thread; the caller resets the
    // block first. False when a thread runs already or none can be made.
    bool Start(CWorker& worker, CWorkerProgress& progress, int mode);
    bool IsRunning() const { return m_thread.joinable(); }
    // True once the job has returned (the thread is then joined at once).
    bool HasEnded() const { return m_ended.load(); }
    // Waits without a time limit for the job to return.
    void Join();

private:
    std::thread m_thread;
    std::atomic<bool> m_ended{false};
};

// The bar's position from 0 to 100: current / total x 100, truncated; 0 when
// total is 0 or less.
int ProgressPercent(int current, int total);
// Whole seconds left at the rate so far: seconds / done x (total - done),
// truncated; -1 while done is 0 or less (nothing to estimate from yet). The
// job's steps and an arriving file's bytes are timed alike.
long RemainingSeconds(double seconds, double done, double total);

// The bar's position at a tick: the file's received share while a file of
// known length arrives; -1 while one of unknown length does (the bar pulses:
// how much is left cannot be shown); else ProgressPercent.
int BarPercent(int current, int total, const CTransferProgress& transfer);
// The remaining time's text at a tick, `elapsed` whole seconds into the job:
// while a file arrives, from its bytes; else from the job's steps. Blank
// while no estimate exists (no step done, no byte yet, or no length), never
// a time of nothing left.
String RemainingText(long elapsed, int current, int total, const CTransferProgress& transfer);
