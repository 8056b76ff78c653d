// The progress block a job shares with its dialog.
#include <gtest/gtest.h>

#include <thread>

#include "dbtool/Worker.h"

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
