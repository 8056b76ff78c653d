// A running chart program killed (SIGKILL, which no program can take or
// answer) after a screening node was made: the node is in its settings file
// already, and the next start's tree has it.
#include "WindowManager.h"

#include "navigation/BrandTreeView.h"

namespace {

class TreeKillTest : public ManagedStartupFixture {};

TEST_F(TreeKillTest, AScreeningNodeMadeBeforeAKillIsInTheNextStartsTree) {
    SaveSettings();
    const char kNew[] = "新規スクリーニング";
    const auto written = [this, &kNew] {
        CSettingsDocument document;
        return document.Load(userFolder + "/Tessaro.ini") &&
               document.GetList("Screening").HasRow(CVariant(kNew));
    };
    {
        ChildProgram tessaro({TESSARO_PROGRAM});
        ASSERT_TRUE(tessaro.Started());
        const std::string frame =
            ProgramFrame(tessaro.Pid(), [&] { return platform::fs::Exists(LogPath("Quillet")); });
        ASSERT_FALSE(frame.empty()) << "no frame";
        CommandOutput("timeout 10 xdotool windowactivate --sync " + frame);
        // 編集 → スクリーニングの新規作成; its name box stays open.
        CommandOutput("timeout 10 xdotool key alt+e s");
        EXPECT_TRUE(WaitFor(written, 10000)) << "the new screening is not in the settings file";
        tessaro.Signal(SIGKILL);
        const std::optional<int> status = tessaro.Ended(10000);
        ASSERT_TRUE(status);
        ASSERT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL) << *status;
    }

    writeSettings = false;
    ASSERT_EQ(::unlink(LogPath("Quillet").c_str()), 0);
    ASSERT_EQ(Run([&](CMainFrame& frame) {
                  EXPECT_NE(frame.GetTreeView()->GetModel().FindScreeningItem(kNew), nullptr)
                      << "the screening node is not in the tree";
              }),
              1);
}

} // namespace
