// Term builders of the easy screening pages.
#include "dialogs/ScreeningTerms.h"

namespace {

// kOpNone and any other code give the empty text.
const char* OperatorText(TermOperator op) {
    switch (op) {
    case kOpEqual:
        return "==";
    case kOpMoreEqual:
        return ">=";
    case kOpLessEqual:
        return "<=";
    case kOpAnd:
        return "AND";
    case kOpOr:
        return "OR";
    default:
        return "";
    }
}

} // namespace

// Only the whole text is matched, so "指定なし", a blank answer or a number all give kOpNone.
TermOperator ComparisonFromText(const CVariant& value) {
    if (value.IsNull()) return kOpNone;
    const String text = value.ToString();
    if (text == "以上") return kOpMoreEqual;
    if (text == "以下") return kOpLessEqual;
    return kOpNone;
}

// For example name "PER", kOpMoreEqual and a value whose text is "10" give "PER() >= 10" unquoted
// and "PER() >= "10"" quoted.
String MakeValueTerm(const char* name, TermOperator op, const CVariant& value, bool quoted) {
    const String text = value.ToString();
    return FormatText(quoted ? "%s() %s \"%s\"" : "%s() %s %s", name, OperatorText(op),
                      text.c_str());
}

// Both arguments are read as integers; a null first argument drops the second even when it is set.
String MakeIndicatorTerm(const char* name, TermOperator op, const CVariant& value,
                         const CVariant& first, const CVariant& second) {
    const String text = value.ToString();
    if (first.IsNull()) return FormatText("%s() %s %s", name, OperatorText(op), text.c_str());
    if (second.IsNull())
        return FormatText("%s(%d) %s %s", name, first.ToInt(), OperatorText(op), text.c_str());
    return FormatText("%s(%d,%d) %s %s", name, first.ToInt(), second.ToInt(), OperatorText(op),
                      text.c_str());
}

String MakeCrossTerm(const char* name, const String& cross, const String& timeFrame,
                     const CVariant& first, const CVariant& second, const CVariant& third) {
    // Any cross word not listed below keeps "_DC". For example name "MA", cross "上抜いた", frame "週足"
    // and arguments 5, 25, null give "MA_GC3_W(5,25)".
    const char* crossSuffix = "_DC";
    if (cross == "上抜いた")
        crossSuffix = "_GC3";
    else if (cross == "下抜いた")
        crossSuffix = "_DC3";
    else if (cross == "ゴールデンクロス" || cross == "陽転")
        crossSuffix = "_GC";
    const char* frameSuffix = timeFrame == "週足" ? "_W" : timeFrame == "月足" ? "_M" : "";
    String term = FormatText("%s%s%s(", name, crossSuffix, frameSuffix);
    const CVariant* arguments[] = {&first, &second, &third};
    // The loop stops at the first null, so an argument after a null one is ignored; with no
    // arguments the term ends in "()".
    for (size_t i = 0; i < 3 && !arguments[i]->IsNull(); ++i) {
        if (i > 0) term += ',';
        term += FormatText("%d", arguments[i]->ToInt());
    }
    return term + ")";
}

// Two empty sides give the empty text.
String JoinTerms(const String& left, const String& right, TermOperator op) {
    if (left.empty()) return right;
    if (right.empty()) return left;
    return left + " " + OperatorText(op) + " " + right;
}

String Parenthesize(const String& text) {
    return text.empty() ? text : String("(" + text + ")");
}

CVariant MultiplyValues(const CVariant& left, const CVariant& right) {
    return CVariant(left.ToDouble() * right.ToDouble());
}
