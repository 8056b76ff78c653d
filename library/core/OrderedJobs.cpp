// RunInOrder: a few helper threads take job numbers in turn; the caller waits
// for each result in order and lets the helpers run ahead by a bounded count.
#include "core/OrderedJobs.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// Enough to overlap the waits of file writes without crowding a shared machine.
constexpr size_t kMostThreads = 4;
} // namespace

void RunInOrder(size_t count, size_t ahead, const std::function<void(size_t)>& work,
                const std::function<bool(size_t)>& take) {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<char> done(count, 0);
    size_t next = 0;
    size_t taken = 0;
    bool stop = false;
    auto helper = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stop || next >= count || next < taken + ahead; });
            if (stop || next >= count) return;
            const size_t i = next++;
            lock.unlock();
            work(i);
            lock.lock();
            done[i] = 1;
            changed.notify_all();
        }
    };
    const size_t threads =
        std::min({kMostThreads, count, std::max<size_t>(std::thread::hardware_concurrency(), 1)});
    std::vector<std::thread> helpers;
    for (size_t t = 0; t < threads; ++t)
        helpers.emplace_back(helper);
    {
        std::unique_lock lock(mutex);
        while (!stop && taken < count) {
            changed.wait(lock, [&] { return done[taken] != 0; });
            lock.unlock();
            const bool goOn = take(taken);
            lock.lock();
            ++taken;
            stop = !goOn;
            changed.notify_all();
        }
        stop = true;
    }
    changed.notify_all();
    for (std::thread& thread : helpers)
        thread.join();
}
