// Helpers for tests that run on real database files.
#pragma once

#include "platform/fs.h"

#include <string>

// A connection text for a database file that gives up on a lock after
// 100 ms, so tests of a locked database stay quick.
inline std::string QuickConnectionText(const std::string& path) {
    return "DRIVER={SQLite3};Database=" + platform::fs::NativePath(path) +
           ";Timeout=100;NoCreat=1;";
}
