// A hook on the C library's fopen for tests of files that change while the
// program reads them: the change runs right before a chosen opening.
#pragma once

#include <functional>
#include <string>

// Runs `change` once, right before the `nth` opening of the file at `path`
// from now on (1: the next one). Openings on other threads wait while it
// runs, so every later opening sees the changed file.
void SetOpenHook(const std::string& path, int nth, std::function<void()> change);
