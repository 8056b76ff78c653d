// The chart program's entry: wx prepares the process and hands over to
// RunApplication, whose result is the exit code.
#include "app/Application.h"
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

wxIMPLEMENT_APP(CTessaroApp);
