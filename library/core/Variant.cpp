// CVariant: setters, conversions and the three-valued comparisons; numbers
// are formatted and parsed in the C locale whatever the user's locale is.
#include "core/Variant.h"

#include "core/Date.h"
#include "core/TextUtil.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {
constexpr std::string_view kNullText = "(null)";
} // namespace

CVariant::CVariant(int value) {
    SetInt(value);
}

CVariant::CVariant(double value) {
    SetDouble(value);
}

CVariant::CVariant(const std::string& text) {
    SetText(text);
}

CVariant::CVariant(const char* text) {
    SetCString(text);
}

CVariant::CVariant(uint64_t value) {
    SetUInt64(value);
}

CVariant& CVariant::SetText(std::string_view text) {
    // The text "(null)" turns the variant null instead of storing it, so a null written by
    // ToString reads back as null; the stored text and kind are left unchanged.
    if (text == kNullText) {
        m_isNull = true;
        return *this;
    }
    m_text.assign(text);
    m_isText = true;
    m_isNull = false;
    return *this;
}

CVariant& CVariant::SetCString(const char* text) {
    if (!text) {
        // A null pointer makes the variant null and leaves the other fields unchanged.
        m_isNull = true;
        return *this;
    }
    return SetText(text);
}

CVariant& CVariant::SetDate(const CDate& date) {
    int value = date.year * 10000 + date.month * 100 + date.day;
    m_number = value;
    m_isText = false;
    // An all-zero date packs to 0 and is stored as null.
    m_isNull = value == 0;
    return *this;
}

CVariant& CVariant::SetInt(int value) {
    return SetDouble(value);
}

CVariant& CVariant::SetLong(int32_t value) {
    return SetDouble(value);
}

CVariant& CVariant::SetDouble(double value) {
    m_number = value;
    m_isText = false;
    m_isNull = false;
    return *this;
}

CVariant& CVariant::SetUInt64(uint64_t value) {
    // Values above 2^53 lose their low bits in the double.
    return SetDouble(static_cast<double>(value));
}

String CVariant::ToString() const {
    if (m_isNull) return String(kNullText);
    if (m_isText) return m_text;
    // Integral numbers print with no decimals and others with six, so 2.5 gives "2.500000" in the
    // C locale.
    return FormatFixed(m_number, m_number == std::trunc(m_number) ? 0 : 6);
}

int CVariant::ToInt() const {
    if (m_isNull) return 0;
    if (m_isText) return LeadingInt(m_text);
    // Out-of-range numbers saturate rather than invoke undefined behaviour.
    if (std::isnan(m_number)) return 0;
    if (m_number >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (m_number <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(m_number);
}

double CVariant::ToDouble() const {
    if (m_isNull) return 0;
    return m_isText ? LeadingDouble(m_text) : m_number;
}

uint64_t CVariant::ToUInt64() const {
    // !(m_number > 0) also catches NaN, so negative numbers, zero and NaN all give 0.
    if (m_isNull || m_isText || !(m_number > 0)) return 0;
    // This constant is 2^64 exactly; anything at or above it saturates, since converting it would
    // be undefined.
    if (m_number >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<uint64_t>(m_number);
}

CDate CVariant::ToDate() const {
    CDate date;
    if (m_isNull) return date;
    if (m_isText) {
        date.Parse(m_text.c_str());
        return date;
    }
    // A number goes through ToInt first, so NaN and out-of-range values are clamped before CDate
    // sees them.
    return CDate(ToInt());
}

bool CVariant::IsTrue() const {
    if (m_isNull) return false;
    return m_isText ? LeadingInt(m_text) != 0 : m_number != 0;
}

int CVariant::Order(const CVariant& other) const {
    if (m_isText && other.m_isText) {
        int c = m_text.compare(other.m_text);
        return (c > 0) - (c < 0);
    }
    if (m_number < other.m_number) return -1;
    if (m_number > other.m_number) return 1;
    // Neither less, greater nor equal happens only with NaN, which is reported as 2, unordered.
    return m_number == other.m_number ? 0 : 2;
}

template <typename Holds> CVariant CVariant::Relation(const CVariant& other, Holds holds) const {
    // A null on either side gives a default-constructed variant rather than 0 or 1.
    if (m_isNull || other.m_isNull) return CVariant();
    // The result is the number 1 or 0; an unordered pair is neither less nor greater, so only
    // NotEqual holds for it.
    return CVariant(holds(Order(other)) ? 1 : 0);
}

CVariant CVariant::Equal(CVariant other) const {
    return Relation(other, [](int order) { return order == 0; });
}

CVariant CVariant::NotEqual(CVariant other) const {
    return Relation(other, [](int order) { return order != 0; });
}

CVariant CVariant::Less(CVariant other) const {
    return Relation(other, [](int order) { return order == -1; });
}

CVariant CVariant::LessEqual(CVariant other) const {
    return Relation(other, [](int order) { return order == -1 || order == 0; });
}

CVariant CVariant::Greater(CVariant other) const {
    return Relation(other, [](int order) { return order == 1; });
}

CVariant CVariant::GreaterEqual(CVariant other) const {
    return Relation(other, [](int order) { return order == 1 || order == 0; });
}

int CVariant::Compare(const CVariant& other) const {
    // Nulls sort first: two nulls are equal, and a null on this side alone gives -1.
    if (m_isNull || other.m_isNull) return other.m_isNull - m_isNull;
    // A text and a number compare as equal, so sorting leaves their relative order to the sort.
    if (m_isText != other.m_isText) return 0;
    if (m_isText) {
        // Up to the first zero byte, as the list's sort has always done.
        int c = std::strcmp(m_text.c_str(), other.m_text.c_str());
        return (c > 0) - (c < 0);
    }
    int order = Order(other);
    // Unordered pairs compare as equal here, so NaN stays in place when sorted.
    return order == 2 ? 0 : order;
}
