// Number formatting and parsing must not follow the user's locale (GTK sets
// it from the environment): a decimal comma would corrupt every file.
#pragma once

#include <locale.h>

namespace platform::locale {

// While alive, the calling thread formats and parses numbers in the C locale.
class CLocaleScope {
public:
    CLocaleScope();
    ~CLocaleScope();
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_previous;
};

} // namespace platform::locale
