// The built-in table of style settings that the settings dialog offers, the
// item list copied from it, and how each kind of value is filled and shown.
#pragma once

#include "core/String.h"
#include "core/VariantMap.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

enum ConfigItemKind { kConfigNumber = 0, kConfigText = 1, kConfigColour = 2, kConfigFont = 3 };

// One row of the built-in table. standard is the value of the shipped
// standard style: what the program draws with when the key is missing.
struct StyleTableRow {
    const char* key;
    const char* label;
    int kind;
    int minimum;
    int maximum;
    const char* standard;
};

// The 130 rows in the order the dialog lists them.
std::span<const StyleTableRow> GetStyleTable();

class CConfigItem {
public:
    CConfigItem() = default;
    CConfigItem(std::string_view key, std::string_view label, int kind, int minimum, int maximum);

    String key;
    String label;
    int kind = kConfigNumber;
    int minimum = 0;
    int maximum = 0;
};

class CConfigItemList : public std::vector<CConfigItem> {
public:
    // A key added twice keeps its first place and takes the later fields.
    void Add(std::string_view key, std::string_view label, int kind, int minimum, int maximum);
    // The item of the key; a blank item with that key is appended when absent.
    CConfigItem& FindOrAdd(std::string_view key);
    const CConfigItem* FindByLabel(std::string_view label) const;
    // The items of the built-in table, in its order, replacing any others.
    void AddTable();
};

// "[COLOR]" followed by a decimal colour value: how a colour shows in the list.
inline constexpr std::string_view kColourPrefix = "[COLOR]";
String ColourValueText(int colour);
// The colour of a value text that begins with "[COLOR]" (0 when no number
// follows); none for any other text.
std::optional<int> ParseColourValueText(std::string_view text);

// The font of a font entry whose value is missing.
String DefaultFontText();

// What a missing value of the item becomes: the minimum as a number, the
// text "None", black, or the default font.
CVariant FillValue(const CConfigItem& item);
// The list's value text of a value that is not null.
String ValueText(const CConfigItem& item, const CVariant& value);
// The edit box's text of a number or text value: a number shows its leading integer.
String EditText(const CConfigItem& item, const CVariant& value);
// A number's leading integer lies within its range; other kinds always pass.
bool IsInRange(const CConfigItem& item, const CVariant& value);
String RangeMessage(const CConfigItem& item);

// The shipped standard style: every key of the table with its standard value.
CVariantMap MakeStandardStyle();
