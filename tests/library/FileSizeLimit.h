// Makes writes fail as on a full disk, even for root, so tests can check
// that a failed write leaves the old file as it was.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

// Runs `body` while the process may not grow files beyond `limit` bytes;
// writes past it then fail instead of raising SIGXFSZ.
template <typename Body> void WithFileSizeLimit(rlim_t limit, Body body) {
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit capped = old;
    capped.rlim_cur = limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &capped), 0);
    body();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}
