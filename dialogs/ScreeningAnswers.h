// The answers of the easy screening sheet (the "EasyConfig" section of a
// screening file) and how a list of choices shows and reads one answer,
// kept apart from the windows so that both can be tested without a display.
#pragma once

#include "core/String.h"
#include "core/VariantMap.h"
#include "dialogs/ScreeningTerms.h"

#include <string_view>
#include <vector>

// The first item of every number list and of some word lists: no condition.
inline constexpr const char* kNoCondition = "指定なし";

// One choice of a list: its text and the number it carries (0 for words).
struct ComboItem {
    String text;
    double number = 0;
};
using ComboItems = std::vector<ComboItem>;

// "指定なし" and then the numbers in the given order, written by IntToString
// (integer kind) or FormatLargeNumber (decimal kind).
ComboItems NumberItems(const std::vector<double>& numbers, ComboValueKind kind);
// The non-empty words, after "指定なし" when withNone.
ComboItems WordItems(const StringList& words, bool withNone);

// What a list shows for an answer: the item to select, or no selection (-1)
// and the text for an editable list's own field.
struct ComboShown {
    int selection = -1;
    String text;
};
// An unanswered question selects item 0; otherwise the first item that
// matches (integer kind by ToInt, text kind byte for byte, decimal kind in
// single precision). "指定なし" matches only the unanswered question, so an
// answer of 0 stays 0.
ComboShown ShowComboAnswer(const ComboItems& items, const CVariant& answer, ComboValueKind kind);
// The answer of a list showing the text: null for "指定なし" and for an
// empty field; an item's own
// number when the text is that item's ("1億" is 100000000); otherwise the
// text itself (text kind) or its leading number (atoi or atof).
CVariant ReadComboText(const ComboItems& items, const String& text, ComboValueKind kind);

class CScreeningAnswers {
public:
    CScreeningAnswers() = default;
    // A copy of the section; null starts with no answers.
    explicit CScreeningAnswers(const CVariantMap* section);

    // Null when the key is missing or its answer's text form is empty.
    CVariant GetAnswer(std::string_view key) const;
    // Stores the value under the key; null is stored as the empty text.
    void Store(std::string_view key, const CVariant& value);
    const CVariantMap& GetMap() const { return m_answers; }

private:
    CVariantMap m_answers;
};
