// Starting and joining the job thread; std::thread reports a failed start by
// throwing, which becomes the false result the dialogs report.
#include "dbtool/WorkerThread.h"

#include "platform/cancel.h"
#include "platform/memory.h"

#include <algorithm>
#include <system_error>

CWorkerThread::~CWorkerThread() {
    Join();
}

bool CWorkerThread::Start(CWorker& worker, CWorkerProgress& progress, int mode) {
    if (m_thread.joinable()) return false;
    m_ended = false;
    try {
        m_thread = std::thread([this, &worker, &progress, mode] {
            // Network waits deep inside the job see the cancel flag without being handed it.
            platform::cancel::Scope scope(progress.cancel);
            worker.Run(&progress, mode);
            // A job's big transient blocks (an archive read whole, a
            // failed set) go back to the system, not into the idle heap.
            platform::memory::ReleaseFreeMemory();
            m_ended = true;
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CWorkerThread::Join() {
    if (m_thread.joinable()) m_thread.join();
}

int ProgressPercent(int current, int total) {
    if (total <= 0) return 0;
    const double percent = static_cast<double>(current) / total * 100.0;
    return std::clamp(static_cast<int>(percent), 0, 100);
}

long RemainingSeconds(long elapsed, int current, int total) {
    if (current <= 0) return -1;
    const double remaining = static_cast<double>(elapsed) / current * (total - current);
    return std::max(0L, static_cast<long>(remaining));
}
