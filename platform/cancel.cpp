// The thread's bound cancel flag and the pause that watches it.
#include "platform/cancel.h"

#include "platform/clock.h"

#include <algorithm>

namespace platform::cancel {
namespace {

// Each thread has its own binding; a null pointer means no flag is bound, so Requested is false.
thread_local const std::atomic<bool>* bound = nullptr;

} // namespace

// The outer binding is saved for the destructor to restore, so scopes must end in the reverse
// order of their creation.
Scope::Scope(const std::atomic<bool>& flag) : m_outer(bound) {
    bound = &flag;
}

Scope::~Scope() {
    bound = m_outer;
}

bool Requested() {
    return bound && bound->load();
}

bool Sleep(int milliseconds) {
    const long long end = clock::SteadyMilliseconds() + milliseconds;
    for (;;) {
        // Checked before each slice, so a flag that is already set returns false at once, even for
        // zero milliseconds.
        if (Requested()) return false;
        const long long left = end - clock::SteadyMilliseconds();
        if (left <= 0) return true;
        // Slices of at most 100 ms bound how long a cancel goes unnoticed: Sleep(250) sleeps 100,
        // 100, then 50.
        clock::SleepMilliseconds(static_cast<int>(std::min(left, 100LL)));
    }
}

} // namespace platform::cancel
