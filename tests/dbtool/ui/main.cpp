// Test entry of the database tool's windows: starts wx without a main loop
// (under xvfb-run); each modal test runs the dialog's own loop.
#include <gtest/gtest.h>

#include <cstdio>

#include <wx/app.h>
#include <wx/debug.h>
#include <wx/init.h>

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (ctest discovery at build time) needs no display.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    // A failed wx check would wait for an answer in a dialog: fail the test instead.
    wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond,
                          const wxString& message) {
        ADD_FAILURE_AT(file.utf8_str(), line)
            << "wx check failed: " << cond.utf8_str() << " " << message.utf8_str();
    });
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "wx cannot start: run the dialog tests under xvfb-run\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
