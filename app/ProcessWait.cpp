// Polling a child process from a wx timer.
#include "app/ProcessWait.h"

#include "platform/process.h"

CProcessWait::CProcessWait() {
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
}

void CProcessWait::Start(int pid, EndHandler onEnd) {
    m_pid = pid;
    m_onEnd = std::move(onEnd);
    // Polls every 100 ms; a Start while still waiting replaces the earlier pid and handler.
    m_timer.Start(100);
}

void CProcessWait::Poll() {
    int exitCode = 0;
    if (m_pid <= 0 || !platform::process::Poll(m_pid, exitCode)) return;
    m_timer.Stop();
    m_pid = -1;
    // The handler is moved out and m_pid reset first, so a Start made from inside the handler
    // keeps its own handler.
    EndHandler onEnd = std::move(m_onEnd);
    if (onEnd) onEnd(exitCode);
}
