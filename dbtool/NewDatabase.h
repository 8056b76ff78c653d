// A new, empty database in a data folder: the folder with "daily" and
// "margin", "stock.mdb" with its tables and the pseudo-brand rows.
#pragma once

#include <functional>

#include "core/String.h"

class CNewDatabase {
public:
    static constexpr const char* kCaption = "DBの新規作成";

    // `confirmCreateFolder` is asked when the folder does not exist; false
    // ends the command silently. The result is the message to show (empty
    // after that silent end). An existing database file is never replaced.
    static String Create(const String& folder, const std::function<bool()>& confirmCreateFolder);
};
