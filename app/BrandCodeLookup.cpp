// The brand-code box's rules: codes typed into it offer or chart brands,
// other texts search the brand names, and a picked entry charts its code.
#include "app/BrandCodeLookup.h"

#include "core/MessageBus.h"
#include "core/PrivateBrand.h"
#include "core/StockPool.h"
#include "platform/text.h"

#include <algorithm>

CBrandCodeLookup::CBrandCodeLookup(const void* sender)
    : CBrandCodeLookup(sender, CStockPool::GetInstance(), CMessageBus::GetInstance()) {}

CBrandCodeLookup::CBrandCodeLookup(const void* sender, CStockPool& pool, CMessageBus& bus)
    : m_sender(sender), m_pool(pool), m_bus(bus) {}

BrandCodeEdit CBrandCodeLookup::OnEditChange(const String& text) const {
    BrandCodeEdit edit;
    edit.editText = text;
    // A code with a letter has no shorter numbered form to offer: once the
    // pool knows it, it is complete.
    if (IsStockCode(text) && !IsAllDigits(text) && m_pool.GetBrandRecord(text)) {
        ChartTyped(edit, text);
        return edit;
    }
    StringList codes;
    const int n = LeadingInt(text);
    if (IsAllDigits(text) && n > 0) {
        if (n < 10) {
            edit.openList = true;
            return edit;
        }
        if (n < 100) {
            m_pool.GetCodes(codes, n * 100, n * 100 + 99);
        } else if (n < 1000) {
            m_pool.GetCodes(codes, n * 10, n * 10 + 9);
        } else if (n < 10000) {
            ChartTyped(edit, FormatText("%d", n));
            return edit;
        }
    }
    if (text.size() >= 2) {
        // Only the numbered codes can repeat: the search gives each code once.
        const size_t numbered = codes.size();
        StringList found;
        m_pool.Search(found, text);
        for (String& code : found) {
            if (std::find(codes.begin(), codes.begin() + numbered, code) ==
                codes.begin() + numbered)
                codes.push_back(std::move(code));
        }
    }
    edit.entries.reserve(codes.size());
    for (const String& code : codes)
        edit.entries.push_back(EntryOf(code));
    edit.openList = !edit.entries.empty();
    return edit;
}

String CBrandCodeLookup::OnSelChange(const String& entry) const {
    const String code = CodeOfEntry(entry);
    ChartBrand(code);
    return code;
}

String CBrandCodeLookup::CodeOfEntry(const String& entry) {
    // A trail byte is never taken for the blank.
    for (size_t i = 0; i < entry.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(entry[i]);
        if (c == ' ') return entry.substr(0, i);
        if (platform::text::IsLeadByte(c)) ++i;
    }
    return entry;
}

String CBrandCodeLookup::EntryOf(const String& code) const {
    const CBrandRecord* record = m_pool.GetBrandRecord(code);
    return FormatText("%s %s", code.c_str(), record ? record->name.c_str() : "");
}

void CBrandCodeLookup::ChartTyped(BrandCodeEdit& edit, const String& code) const {
    if (m_pool.GetBrandRecord(code)) {
        edit.editText = EntryOf(code);
        edit.selectAll = true;
    }
    ChartBrand(code);
    edit.chartedCode = code;
}

void CBrandCodeLookup::ChartBrand(const String& code) const {
    m_bus.Send("CandleChangeBrand", m_sender, CVariantMap("Brand", code));
}
