// The progress block a job shares with its dialog.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "dbtool/Worker.h"
#include "dbtool/WorkerThread.h"
#include "platform/cancel.h"
#include "platform/clock.h"

TEST(WorkerProgressTest, ResetKeepsTheStatusAndTextsReadWholeWhileAJobWritesThem) {
    CWorkerProgress progress;
    progress.cancel = true;
    progress.total = 7;
    progress.current = 3;
    progress.SetStatus("a");
    progress.SetError("b");
    progress.Reset();
    EXPECT_FALSE(progress.IsCancelled());
    EXPECT_EQ(100, progress.total.load());
    EXPECT_EQ(0, progress.current.load());
    EXPECT_EQ("", progress.GetError());
    EXPECT_EQ("a", progress.GetStatus());

    const String longA(4096, 'a');
    const String longB(4096, 'b');
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i)
            progress.SetStatus(i % 2 ? longA : longB);
    });
    for (int i = 0; i < 20000; ++i) {
        String seen = progress.GetStatus();
        ASSERT_TRUE(seen == "a" || seen == longA || seen == longB);
    }
    writer.join();
}

// The job's thread carries its cancel flag, so a network wait deep inside the
// job sees a cancel without the block being handed down to it.
TEST(WorkerThreadTest, TheJobsThreadSeesItsCancelFlag) {
    struct Waiting : CWorker {
        std::atomic<bool> started{false};
        bool sawCancel = false;
        void Run(CWorkerProgress*, int) override {
            started = true;
            const long long end = platform::clock::SteadyMilliseconds() + 20000;
            while (!platform::cancel::Requested() && platform::clock::SteadyMilliseconds() < end)
                platform::clock::SleepMilliseconds(5);
            sawCancel = platform::cancel::Requested();
        }
    } job;
    CWorkerProgress progress;
    CWorkerThread thread;
    ASSERT_TRUE(thread.Start(job, progress, 0));
    while (!job.started)
        platform::clock::SleepMilliseconds(1);
    EXPECT_FALSE(platform::cancel::Requested()); // not on this thread
    progress.cancel = true;
    thread.Join();
    EXPECT_TRUE(job.sawCancel);
}
