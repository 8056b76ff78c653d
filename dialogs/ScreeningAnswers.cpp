// Answers of the easy screening sheet and the matching of answers to choices.
#include "dialogs/ScreeningAnswers.h"

#include "core/TextUtil.h"

// Item 0 is always "指定なし" carrying 0. The integer kind truncates only the shown text: 2.7 shows
// "2" but its item still carries 2.7.
ComboItems NumberItems(const std::vector<double>& numbers, ComboValueKind kind) {
    ComboItems items{{kNoCondition, 0}};
    for (double number : numbers)
        items.push_back({kind == kComboInteger ? IntToString(static_cast<int>(number))
                                               : FormatLargeNumber(number),
                         number});
    return items;
}

// Empty words are dropped, so item indices need not match word indices, and withNone shifts every
// index by one more.
ComboItems WordItems(const StringList& words, bool withNone) {
    ComboItems items;
    if (withNone) items.push_back({kNoCondition, 0});
    for (const String& word : words)
        if (!word.empty()) items.push_back({word, 0});
    return items;
}

// An empty items list selects -1 for an unanswered question. "指定なし" is skipped in matching, so an
// answer of 0 can only match a real item. With no match, the answer's text goes back for the
// list's own field.
ComboShown ShowComboAnswer(const ComboItems& items, const CVariant& answer, ComboValueKind kind) {
    const String text = answer.ToString();
    if (answer.IsNull() || text.empty()) return {items.empty() ? -1 : 0, String()};
    for (size_t i = 0; i < items.size(); ++i) {
        const ComboItem& item = items[i];
        if (item.text == kNoCondition) continue;
        bool match = false;
        switch (kind) {
        case kComboInteger:
            // Both sides are truncated to int: an item carrying 2.7 matches an answer of 2.
            match = static_cast<int>(item.number) == answer.ToInt();
            break;
        case kComboText:
            match = item.text == text;
            break;
        case kComboDecimal:
            // Comparing in single precision lets values that differ only past float precision
            // match.
            match = static_cast<float>(item.number) == static_cast<float>(answer.ToDouble());
            break;
        }
        if (match) return {static_cast<int>(i), String()};
    }
    return {-1, text};
}

// Matching is exact text against each item, first match wins.
CVariant ReadComboText(const ComboItems& items, const String& text, ComboValueKind kind) {
    CVariant value;
    // A cleared field is no condition, not the number 0.
    if (text.empty() || text == kNoCondition) return value;
    // Text kind stores the typed text itself, without looking at the items.
    if (kind == kComboText) return value.SetCString(text.c_str());
    for (const ComboItem& item : items)
        if (item.text == text)
            return kind == kComboInteger ? value.SetInt(static_cast<int>(item.number))
                                         : value.SetDouble(item.number);
    // Text that names no item is read by its leading number, so "150abc" becomes 150.
    return kind == kComboInteger ? value.SetInt(LeadingInt(text))
                                 : value.SetDouble(LeadingDouble(text));
}

// The section is copied, so edits here never touch the caller's map.
CScreeningAnswers::CScreeningAnswers(const CVariantMap* section) {
    if (section) m_answers = *section;
}

// An empty text form counts as unanswered, the same as a missing key, so both read back as null.
CVariant CScreeningAnswers::GetAnswer(std::string_view key) const {
    CVariant value = m_answers.Get(key);
    if (value.ToString().empty()) return CVariant();
    return value;
}

// Storing null as "" lets GetAnswer read it back as null.
void CScreeningAnswers::Store(std::string_view key, const CVariant& value) {
    m_answers.Set(key, value.IsNull() ? CVariant("") : value);
}
