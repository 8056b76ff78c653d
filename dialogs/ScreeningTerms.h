// The pieces every easy screening page builds its part of the screening
// expression from: comparison words, value, indicator and cross terms, and
// their joining. Texts here are those the screening language reads.
#pragma once

#include "core/String.h"
#include "core/Variant.h"

// How a combo's answer is read and matched.
enum ComboValueKind { kComboInteger = 0, kComboText = 1, kComboDecimal = 2 };

// The one operator code of the term builders.
enum TermOperator {
    kOpNone = -1,
    kOpEqual = 0,
    kOpMoreEqual = 1,
    kOpLessEqual = 2,
    kOpAnd = 3,
    kOpOr = 4,
};

// "以上" gives >=, "以下" gives <=; null, "指定なし" and any other text none.
TermOperator ComparisonFromText(const CVariant& value);

// "NAME() op value", the value's text form between double quotes when quoted.
String MakeValueTerm(const char* name, TermOperator op, const CVariant& value, bool quoted);
// "NAME() op value", "NAME(a) op value" or "NAME(a,b) op value"; a null
// argument ends the list.
String MakeIndicatorTerm(const char* name, TermOperator op, const CVariant& value,
                         const CVariant& first = CVariant(), const CVariant& second = CVariant());
// The name, the cross suffix of the cross word, the suffix of the time frame
// ("週足" _W, "月足" _M, anything else none) and up to three arguments, the
// list ending at the first null one.
String MakeCrossTerm(const char* name, const String& cross, const String& timeFrame,
                     const CVariant& first = CVariant(), const CVariant& second = CVariant(),
                     const CVariant& third = CVariant());
// "left AND right" or "left OR right"; an empty side gives the other.
String JoinTerms(const String& left, const String& right, TermOperator op);
// "(text)", or empty for an empty text.
String Parenthesize(const String& text);
// The product of the two values' numbers, as a number.
CVariant MultiplyValues(const CVariant& left, const CVariant& right);
