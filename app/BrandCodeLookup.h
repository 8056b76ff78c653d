// The brand-code box's lookup rules, kept apart from any window so that they
// can be driven directly: what a typed text offers and charts, and which code
// a picked entry stands for.
#pragma once

#include "core/String.h"

class CMessageBus;
class CStockPool;

// What the box shows after its text changed.
struct BrandCodeEdit {
    String editText;        // the edit field's text
    bool selectAll = false; // the whole text selected; otherwise the caret after its end
    StringList entries;     // the list's entries, "code name", in this order
    bool openList = false;  // the list is shown, even when it has no entry
    String chartedCode;     // the code sent in "CandleChangeBrand"; empty when none was sent
};

class CBrandCodeLookup {
public:
    // "CandleChangeBrand" goes out with `sender` (the main frame) as its sender.
    explicit CBrandCodeLookup(const void* sender);
    CBrandCodeLookup(const void* sender, CStockPool& pool, CMessageBus& bus);

    // A keystroke: a complete four-digit code, or a known code with a letter
    // (130A), is charted at once; a shorter number offers the codes it
    // begins, any text of two or more bytes what the pool's search finds.
    BrandCodeEdit OnEditChange(const String& text) const;
    // A picked entry: charts its code and returns it.
    String OnSelChange(const String& entry) const;

    // The text before an entry's first blank (the whole text without one).
    static String CodeOfEntry(const String& entry);
    // The entry of a code: the code and the brand's name joined by a blank.
    String EntryOf(const String& code) const;

private:
    // A complete code typed: the box shows its entry, selected, when the pool
    // knows the brand, and the code is charted either way.
    void ChartTyped(BrandCodeEdit& edit, const String& code) const;
    void ChartBrand(const String& code) const;

    const void* m_sender;
    CStockPool& m_pool;
    CMessageBus& m_bus;
};
