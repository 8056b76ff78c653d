// A per-thread switch to the C locale through uselocale.
#include "platform/locale.h"

namespace platform::locale {
namespace {
locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return c;
}
} // namespace

CLocaleScope::CLocaleScope() : m_previous(uselocale(CLocale())) {}

CLocaleScope::~CLocaleScope() { uselocale(m_previous); }

} // namespace platform::locale
