// A start of the chart program under openbox, with the window manager's
// helpers of tests/common/WindowManager.h.
#pragma once

#include "StartupFixture.h"
// After the program's headers and gtest: Xlib's macros would clash with their names.
#include "../common/WindowManager.h"

// A start of the program under openbox, on sample data, with an update tool
// that ends at once; skipped where no window manager can run.
class ManagedStartupFixture : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        if (!m_manager.Running()) GTEST_SKIP() << "no window manager (openbox) to test with";
        MakeData();
        WriteTool("Quillet", 0);
    }

    WindowManager m_manager;
};

// The bare window manager (tests/common/BareWindowManager.cpp) with the
// options, on the display DISPLAY names: false when it did not announce itself.
inline bool StartBareManager(std::optional<ChildProgram>& manager,
                             std::vector<std::string> options) {
    options.insert(options.begin(), BARE_WM_PROGRAM);
    manager.emplace(options);
    return WaitFor(HasWindowManager, 20000);
}
