// Filtering brand lists, and the bookmark and screening files of the user's
// filters.
#include "engine/BrandFilter.h"

#include "core/FilePath.h"

#include <algorithm>
#include <utility>

namespace {

// LoadFile and Save share these names, so a file that Save wrote reads back under the same section
// and keys.
const char kConfigSection[] = "Config";
const char kNameKey[] = "Name";
const char kExpressionKey[] = "CondExpr";

// The matching brands of the source, built aside so that the source may be
// the result itself; the result keeps its name and path.
template <typename Match>
void ReplaceBrands(const CBrandList& source, CBrandList& result, Match match) {
    CBrandList matched;
    matched.name = result.name;
    matched.path = result.path;
    for (const CBrand& brand : source)
        if (match(brand)) matched.push_back(brand);
    // The move replaces the whole list, name and path included, which is why both were copied into
    // matched first.
    result = std::move(matched);
}

} // namespace

void CBrandFilter::Apply(const CBrandList& source, CBrandList& result) const {
    // IsMatch is called virtually, so each derived filter's own test decides and Apply itself is
    // written once.
    ReplaceBrands(source, result, [this](const CBrand& brand) { return IsMatch(brand); });
}

bool CBrandFilter::IsMatch(const CBrand&) const {
    // The base matches no brand, so Apply on a filter that does not override IsMatch empties the
    // result.
    return false;
}

CFilterBookmark::CFilterBookmark(const char* name) : m_name(name ? name : "") {}

// The copy goes through the CBrandList base only; the other's display name is not copied.
CFilterBookmark::CFilterBookmark(const char* name, const CFilterBookmark* other)
    : CBrandList(other ? static_cast<const CBrandList&>(*other) : CBrandList()),
      m_name(name ? name : "") {}

bool CFilterBookmark::IsMatch(const CBrand& brand) const {
    // This is a linear scan for each brand, so applying a bookmark costs the list's length times
    // the source's length.
    return std::any_of(begin(), end(),
                       [&](const CBrand& listed) { return listed.Code() == brand.Code(); });
}

bool CFilterBookmark::Load(const String& path) {
    m_name = GetNameFromPath(path);
    return CBrandList::Load(path);
}

CFilterScreening::CFilterScreening(const char* expression, const char* name)
    : m_name(name ? name : "") {
    // A null expression leaves the condition as constructed.
    if (expression) m_condition.SetExpression(expression);
}

bool CFilterScreening::IsMatch(const CBrand& brand) const {
    return m_condition.Evaluate(brand).IsTrue();
}

CFilterScreening::LoadStatus CFilterScreening::LoadFile(const String& path) {
    // Read aside: a file that cannot be read leaves the filter as it was.
    CSettingsDocument document;
    if (!document.Load(path)) return LoadStatus::kUnreadable;
    // From here on the new document is kept even when a check below fails. On kIncomplete the name
    // can already be replaced (emptied when "Name" is missing) while the condition keeps its old
    // text.
    m_document = std::move(document);
    const CVariantMap& config = m_document.GetSection(kConfigSection);
    // The empty default puts a missing key and an empty value through the same test.
    m_name = config.Get(kNameKey, CVariant("")).ToString();
    if (m_name.empty()) return LoadStatus::kIncomplete;
    const String expression = config.Get(kExpressionKey, CVariant("")).ToString();
    if (expression.empty()) return LoadStatus::kIncomplete;
    return m_condition.SetExpression(expression.c_str()) ? LoadStatus::kLoaded
                                                         : LoadStatus::kBadCondition;
}

bool CFilterScreening::Save(const String& path) {
    CVariantMap& config = m_document.GetSection(kConfigSection);
    config.Set(kNameKey, CVariant(m_name));
    config.Set(kExpressionKey, CVariant(m_condition.GetExpression()));
    // An empty path is passed as null, which the document takes as its own path.
    return m_document.Save(path.empty() ? nullptr : path.c_str());
}

String CFilterRanking::GetName() const {
    return GetRankingName() + "ランキング";
}

void CFilterRanking::Apply(const CBrandList& source, CBrandList& result) const {
    // Only brands of category 1 pass, in source order; Sort then orders them, and it sees nothing
    // but the filtered list.
    ReplaceBrands(source, result, [](const CBrand& brand) { return brand.GetCategory() == 1; });
    Sort(result);
}
