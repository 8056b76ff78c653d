// A long job's cancel flag bound to the thread that runs the job, so that the
// waits deep below it (a transfer, a retry's pause) see the flag without every
// layer in between passing it down.
#pragma once

#include <atomic>

namespace platform::cancel {

// Binds the flag to the calling thread for the scope's life; scopes nest and
// the outer binding comes back when an inner one ends.
class Scope {
public:
    explicit Scope(const std::atomic<bool>& flag);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    const std::atomic<bool>* m_outer;
};

// True once the flag bound to this thread is set; false on a thread without one.
bool Requested();

// Sleeps the given time, waking within a tenth of a second of a cancel;
// false when it was cut short by one.
bool Sleep(int milliseconds);

} // namespace platform::cancel
