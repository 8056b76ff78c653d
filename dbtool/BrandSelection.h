// The brand selection of a database-tool command: typed codes, a brand file,
// brand-table codes from a lower bound, every listed code, or the codes of
// the price quick file.
#pragma once

#include "core/BrandList.h"
#include "core/String.h"

class CBrandSelection {
public:
    enum class Choice { None, Typed, File, FromCode, AllListed, QuickFile };

    Choice choice = Choice::None;
    String typedCodes; // for Typed
    String brandFile;  // for File
    String lowerBound; // for FromCode
    String dataFolder; // the database and the quick file live here

    // Empties the list, then fills it; false with the message for the user
    // when the selection cannot be read.
    bool Read(CBrandList& brands, String& message) const;

private:
    bool ReadDatabaseCodes(const String& first, CBrandList& brands, String& message) const;
};
