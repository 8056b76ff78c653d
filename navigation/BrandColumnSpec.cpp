// Loading, saving and editing a list-view column spec, and the texts of its
// nine cell formats (the group view's formats are a subset of them).
#include "navigation/BrandColumnSpec.h"

#include "core/Brand.h"
#include "core/TextUtil.h"
#include "navigation/ColumnSpecFile.h"

namespace {

// The text every format code gives a null value, since FormatValue checks for null before it looks
// at the code.
const char kNullCell[] = "---";

// Only a strictly positive value gains a "+"; zero and negative values keep FormatFixed's text
// unchanged, so a negative value keeps whatever sign FormatFixed writes.
String SignedFixed(double value, int decimals) {
    return (value > 0 ? "+" : "") + FormatFixed(value, decimals);
}

} // namespace

CBrandColumnItem::CBrandColumnItem(const CBrandColumnItem& other)
    : name(other.name), formula(other.formula), width(other.width), format(other.format),
      alignment(other.alignment) {
    // The result of SetExpression is not checked here, so a copied item is kept even when its
    // formula text no longer compiles.
    compiled.SetExpression(formula.c_str());
}

CBrandColumnSpec::CBrandColumnSpec(const String& path) {
    // Load's result is dropped, so a file that cannot be read leaves an empty spec that is still
    // kept under its path.
    if (!path.empty()) Load(path);
}

CBrandColumnSpec::CBrandColumnSpec(const CBrandColumnSpec& other)
    : std::vector<std::unique_ptr<CBrandColumnItem>>() {
    Assign(other);
}

CBrandColumnSpec& CBrandColumnSpec::Assign(const CBrandColumnSpec& other) {
    // Assigning a spec to itself leaves it unchanged; otherwise CopyColumnSpec replaces the name,
    // the document and the columns together.
    if (&other != this)
        CopyColumnSpec(*this, m_name, m_document, other, other.m_name, other.m_document);
    return *this;
}

bool CBrandColumnSpec::Load(const String& path) {
    return LoadColumnSpecFile(*this, m_document, m_name, path);
}

bool CBrandColumnSpec::Save(const String& path) {
    // The writer gets each column's formula text through this lambda, never the compiled
    // calculator.
    return SaveColumnSpecFile(*this, m_document, path,
                              [](const CBrandColumnItem& item) { return item.formula; });
}

bool CBrandColumnSpec::AddColumn(const String& name, const String& formula, int format, int width,
                                 int alignment) {
    auto item = std::make_unique<CBrandColumnItem>();
    // Compiling before any field is set means a formula that fails leaves the spec unchanged, and
    // no half-filled item is appended.
    if (!item->compiled.SetExpression(formula.c_str())) return false;
    item->name = name;
    item->formula = formula;
    item->format = format;
    item->width = width;
    item->alignment = alignment;
    push_back(std::move(item));
    return true;
}

void CBrandColumnSpec::RemoveColumn(int index) {
    // The negative test comes before the cast, because -1 cast to size_t would wrap to a huge
    // value.
    if (index < 0 || static_cast<size_t>(index) >= size()) return;
    erase(begin() + index);
}

void CBrandColumnSpec::SwapColumns(int first, int second) {
    const int count = static_cast<int>(size());
    if (first < 0 || second < 0 || first >= count || second >= count || first == second) return;
    // Swapping the owning pointers moves whole items, with no copy and no recompile of their
    // formulas.
    std::swap((*this)[first], (*this)[second]);
}

void CBrandColumnSpec::GetFormats(std::vector<std::pair<int, String>>& formats) {
    static const char* const kLabels[] = {
        "整数",
        "実数(少数1桁)",
        "実数(少数2桁)",
        "符号付き実数(少数1桁)",
        "符号付き実数(少数2桁)",
        "文字列",
        "真偽値(○か×)",
        "取引値(桁区切りあり)",
        "大きな実数",
    };
    formats.clear();
    // Each code is the label's index in kLabels, so the order of the labels fixes codes 0 to 8.
    for (int code = 0; code < static_cast<int>(std::size(kLabels)); ++code)
        formats.emplace_back(code, kLabels[code]);
}

String CBrandColumnSpec::FormatValue(int format, const CVariant& value) {
    if (value.IsNull()) return kNullCell;
    switch (format) {
    case 0:
        return IntToString(value.ToInt());
    case 1:
        return FormatFixed(value.ToDouble(), 1);
    case 2:
        return FormatFixed(value.ToDouble(), 2);
    case 3:
        return SignedFixed(value.ToDouble(), 1);
    case 4:
        return SignedFixed(value.ToDouble(), 2);
    // Code 5 has no case of its own and falls to the default, the value's text form, as any code
    // above 8 does.
    case 6:
        return value.IsTrue() ? "○" : "×";
    case 7:
        return FormatSignedChange(value.ToDouble(), true);
    case 8:
        return FormatLargeNumber(value.ToDouble());
    default:
        return value.ToString();
    }
}

String CBrandColumnSpec::FormatCell(int index, const String& code, CVariant& value) const {
    if (index < 0 || static_cast<size_t>(index) >= size()) return String();
    // A CBrand is built from the code on every call, and the raw value is handed back to the
    // caller next to its text.
    value = (*this)[index]->compiled.Evaluate(CBrand(code));
    return FormatValue((*this)[index]->format, value);
}
