// CFontSetting: a style's font entry (face, size, bold, italic, colour) and its
// one-line text form, shared by the chart's cursor window, the tree and the list.
#pragma once

#include "core/String.h"

class CFontSetting {
public:
    String face;
    int size = 0; // tenths of a point
    bool bold = false;
    bool italic = false;
    int colour = 0; // 0x00BBGGRR

    CFontSetting() = default;
    // Parts separated by any run of ",", ":" or ";"; missing parts keep their defaults.
    explicit CFontSetting(std::string_view text);
    CFontSetting(const String& face, int size, bool bold, bool italic, int colour);

    void Set(const String& face, int size, bool bold, bool italic, int colour);
    // The five parts joined by ";".
    String ToString() const;
    // "face(points)", or "なし" when the face or the size is missing.
    String GetDisplayText() const;
};
