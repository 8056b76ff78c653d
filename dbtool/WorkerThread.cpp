// Starting and joining the job thread; std::thread reports a failed start by
// throwing, which becomes the false result the dialogs report.
#include "dbtool/WorkerThread.h"

#include "core/TextUtil.h"
#include "platform/cancel.h"
#include "platform/memory.h"

#include <algorithm>
#include <limits>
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

long RemainingSeconds(double seconds, double done, double total) {
    if (done <= 0) return -1;
    const double remaining = seconds / done * std::max(0.0, total - done);
    return static_cast<long>(
        std::min(remaining, static_cast<double>(std::numeric_limits<unsigned>::max())));
}

int BarPercent(int current, int total, const CTransferProgress& transfer) {
    if (!transfer.active) return ProgressPercent(current, total);
    if (transfer.expected == 0) return -1;
    return static_cast<int>(std::min<uint64_t>(transfer.received, transfer.expected) * 100 /
                            transfer.expected);
}

String RemainingText(long elapsed, int current, int total, const CTransferProgress& transfer) {
    long seconds = -1; // a file of unknown length has no end to estimate
    if (!transfer.active)
        seconds = RemainingSeconds(static_cast<double>(elapsed), current, total);
    else if (transfer.expected != 0)
        seconds = RemainingSeconds(transfer.seconds, static_cast<double>(transfer.received),
                                   static_cast<double>(transfer.expected));
    return seconds < 0 ? String() : FormatDuration(static_cast<unsigned>(seconds));
}
