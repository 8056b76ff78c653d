// Ranzel, the database tool: reads the command line, shows the main dialog
// modally and ends with its result (1 after 終了), or by the quit signal that
// closed its dialogs.
#include <wx/app.h>
#include <wx/init.h>

#include "dbtool/BrandEditor.h"
#include "dbtool/DivideEditor.h"
#include "dbtool/MainDlg.h"
#include "dbtool/MarginEditor.h"
#include "dbtool/PriceEditor.h"
#include "dbtool/RanzelArguments.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/quit_signals.h"
#include "platform/ui.h"
#include "webdata/WebHosts.h"
#include "webdata/WebMarket.h"
#include "webdata/WebSites.h"

namespace {

class RanzelApp : public wxApp {
public:
    bool OnInit() override {
        platform::ui::UseDesktopLanguage();
        return true;
    }
};

// The four editors are made together at the first request and live until
// the process ends; the host is the main dialog, which lives as long.
CTableEditor& GetRanzelEditor(CMainDlg::Table table, IEditorHost& host) {
    struct Editors {
        explicit Editors(IEditorHost& host)
            : brand(host), divide(host), price(host), margin(host) {}
        CBrandEditor brand;
        CDivideEditor divide;
        CPriceEditor price;
        CMarginEditor margin;
    };
    static Editors editors(host);
    return CMainDlg::EditorOf<CTableEditor>(table, editors.brand, editors.divide, editors.price,
                                            editors.margin);
}

} // namespace

int main(int argc, char** argv) {
    // Before anything the exit undoes: a quit signal ends the tool as 終了 does.
    platform::ui::EndModalDialogsOnQuitSignals();
    // The private folders of tools that ended without their exit path go, a
    // bounded part of them before the window, so it never waits on a huge
    // one, and the rest once it shows; this tool's own is made, and held,
    // from its start, or else by the first job that needs it, whose closing
    // box says why it could not be.
    const bool sweepLeft = platform::folders::RemoveEndedPrivateFolders();
    platform::folders::PrivateTempFolder();
    const CRanzelArguments arguments = CRanzelArguments::Parse(argc, argv);
    // So do the temporary files of saves of price, margin and quick files
    // that a kill cut short (the database keeps its own journal); a save of
    // another tool that still runs keeps its file, and the user's own files
    // of the same form stay.
    if (!arguments.dataFolder.empty())
        for (const char* sub : {"/daily", "/margin"})
            platform::fs::RemoveEndedSaves(arguments.dataFolder + sub, {".dat"});
    // Before any job: the pseudo-brands' quote pages come from Ranzel.conf.
    LoadPrivateBrandAddresses(CWebHosts::ConfigPath());
    // The folder may look like an option to GTK: wx sees the program name only.
    int wxArgc = 1;
    wxApp::SetInstance(new RanzelApp);
    if (!wxEntryStart(wxArgc, argv) || !wxTheApp->CallOnInit()) return 0;
    // Run by the dialog's own loop, once it is shown.
    if (sweepLeft)
        wxTheApp->CallAfter([] { platform::folders::RemoveEndedPrivateFoldersInBackground(); });
    int result = 0;
    {
        CMainDlg dialog(nullptr, arguments.dataFolder, arguments.fragmentTolerance,
                        GetRanzelEditor);
        result = dialog.DoModal();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
