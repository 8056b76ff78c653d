// The chart program's entry: wx prepares the process and hands over to
// RunApplication, whose result is the exit code, or the quit signal that
// closed the program ends it.
#include "app/Application.h"
#include "platform/quit_signals.h"
#include "platform/ui.h"

#include <wx/app.h>

class CTessaroApp : public wxApp {
public:
    // The program takes no command-line arguments.
    bool OnInit() override {
        platform::ui::UseDesktopLanguage();
        return true;
    }
    int OnRun() override { return RunApplication(); }
};

wxIMPLEMENT_APP_NO_MAIN(CTessaroApp);

int main(int argc, char** argv) {
    // Before anything the exit undoes: a quit signal ends the program as 終了 does.
    platform::ui::EndModalDialogsOnQuitSignals();
    return wxEntry(argc, argv);
}
