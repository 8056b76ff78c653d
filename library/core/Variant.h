// The system's one dynamically typed value: a text, a number or null. Table
// cells, settings values, bus parameters and expression results are all CVariants.
#pragma once

#include "core/String.h"

#include <cstdint>
#include <string>
#include <string_view>

class CDate;

class CVariant {
public:
    CVariant() = default;
    CVariant(int value);
    CVariant(double value);
    CVariant(const std::string& text);
    CVariant(const char* text);
    // Pointers travel through bus parameters this way; exact below 2^53.
    CVariant(uint64_t value);
    CVariant(const CVariant& other) = default;
    CVariant(CVariant&& other) noexcept = default;
    CVariant& operator=(const CVariant& other) = default;
    CVariant& operator=(CVariant&& other) noexcept = default;
    CVariant& Assign(const CVariant& other) { return *this = other; }

    // The exact text "(null)" makes the value null and changes nothing else,
    // so nulls survive a round trip through any file of text forms.
    CVariant& SetText(std::string_view text);
    CVariant& SetCString(const char* text);
    CVariant& SetDate(const CDate& date);
    CVariant& SetInt(int value);
    CVariant& SetLong(int32_t value);
    CVariant& SetDouble(double value);
    CVariant& SetUInt64(uint64_t value);

    bool IsNull() const { return m_isNull; }
    bool IsText() const { return !m_isNull && m_isText; }

    String ToString() const;
    int ToInt() const;
    double ToDouble() const;
    uint64_t ToUInt64() const;
    CDate ToDate() const;
    bool IsTrue() const;

    // Three-valued comparisons: null when either side is null, else the
    // number 1 or 0. Two texts compare as bytes; anything else by number.
    CVariant Equal(CVariant other) const;
    CVariant NotEqual(CVariant other) const;
    CVariant Less(CVariant other) const;
    CVariant LessEqual(CVariant other) const;
    CVariant Greater(CVariant other) const;
    CVariant GreaterEqual(CVariant other) const;

    // Sort order of list rows: null lowest, a text and a number equal.
    int Compare(const CVariant& other) const;

private:
    // Order of two non-null values: texts as bytes, else numbers; -1, 0 or 1,
    // or 2 when a NaN makes them unordered.
    int Order(const CVariant& other) const;
    template <typename Holds> CVariant Relation(const CVariant& other, Holds holds) const;

    String m_text;
    double m_number = 0;
    bool m_isText = false;
    bool m_isNull = true;
};
