// A test run again in a process of its own on an X server of a given size,
// for what a user meets on a smaller or larger screen than the suite's.
#pragma once

#include "WindowManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <wx/utils.h>

// Names the screen ("1024x768") in the run on the test's own X server;
// unset in the suite's own run.
inline const char* const kOwnScreenVariable = "TEST_OWN_SCREEN";

// Runs the test named by `filter` on an X server of the given size, with
// `environment` added, and expects it to pass.
inline void ExpectPassesOnScreen(const std::string& filter, const std::string& size,
                                 std::vector<std::string> environment = {}) {
    SCOPED_TRACE(size);
    const OwnXServer screen(size + "x24");
    ASSERT_FALSE(screen.Display().empty()) << "no X server of the test's own";
    environment.push_back("DISPLAY=" + screen.Display());
    environment.push_back(std::string(kOwnScreenVariable) + "=" + size);
    ChildProgram run({"/proc/self/exe", "--gtest_filter=" + filter}, environment);
    ASSERT_TRUE(run.Started());
    const std::optional<int> status = run.Ended(180000);
    ASSERT_TRUE(status.has_value()) << "the run did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
}

// Whether this is the run on the test's own X server.
inline bool OnOwnScreen() {
    return std::getenv(kOwnScreenVariable) != nullptr;
}

// In the run on the test's own X server: the screen is the one named.
inline testing::AssertionResult OnNamedScreen() {
    const char* named = std::getenv(kOwnScreenVariable);
    if (!named) return testing::AssertionFailure() << "not a run on a screen of the test's own";
    const wxSize size = wxGetDisplaySize();
    const std::string shown = std::to_string(size.x) + "x" + std::to_string(size.y);
    if (shown != named) return testing::AssertionFailure() << "the screen is " << shown;
    return testing::AssertionSuccess();
}
