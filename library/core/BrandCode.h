// The one test that lets a brand code become part of a file name, shared by
// every builder of per-brand and quick-file paths.
#pragma once

#include <string_view>

// True for 1 to 8 ASCII letters or digits; anything else could leave the
// folder or name another file.
bool IsSafeFileCode(std::string_view code);
