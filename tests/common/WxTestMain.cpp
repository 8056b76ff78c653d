// One start for the window test suites, so each suite only adds what its
// own tests need before wx starts.
#include "WxTestMain.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
#include <wx/debug.h>
#include <wx/image.h>
#include <wx/init.h>

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE_AT(file.utf8_str(), line)
        << "wx check " << cond.utf8_str() << " in " << func.utf8_str() << ": " << msg.utf8_str();
}

} // namespace

int RunWxTests(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    wxSetAssertHandler(FailOnAssert);
    // The browser panes are web views: without a GPU under xvfb, WebKit
    // must not composite.
    ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "wx cannot start: run the window tests under xvfb-run\n");
        return 1;
    }
    wxInitAllImageHandlers(); // pictures of failed paints can be saved
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
