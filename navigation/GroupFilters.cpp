// The category filter's name from the pseudo-brand table's category names.
#include "navigation/GroupFilters.h"

#include "core/PrivateBrand.h"

String CFilterCategory::GetName() const {
    return GetCategoryName(m_category);
}
