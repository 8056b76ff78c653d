// The message loop on wx's main loop, so that windows destroyed on the way
// out are deleted while it still runs.
#include "app/MessageLoop.h"

#include <wx/app.h>
#include <wx/evtloop.h>

int CMessageLoop::Run() {
    // The loop ends only through PostQuit, with the code the frame chose.
    wxTheApp->SetExitOnFrameDelete(false);
    return wxTheApp->MainLoop();
}

void CMessageLoop::PostQuit(int code) {
    wxEventLoopBase* loop = wxTheApp ? wxTheApp->GetMainLoop() : nullptr;
    if (loop && loop->IsRunning()) loop->ScheduleExit(code);
}
