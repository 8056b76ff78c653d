// CProcessWait: waits for a child process while the event loop goes on, by
// polling it every 100 ms from a timer, and reports its exit code.
#pragma once

#include <functional>

#include <wx/timer.h>

class CProcessWait {
public:
    using EndHandler = std::function<void(int exitCode)>;

    CProcessWait();
    CProcessWait(const CProcessWait&) = delete;
    CProcessWait& operator=(const CProcessWait&) = delete;

    // True from Start until the process has ended.
    bool IsWaiting() const { return m_pid > 0; }
    // Calls onEnd from the event loop once the process has ended; the wait is
    // over by then, so onEnd may start another.
    void Start(int pid, EndHandler onEnd);

private:
    void Poll();

    wxTimer m_timer;
    int m_pid = -1;
    EndHandler m_onEnd;
};
