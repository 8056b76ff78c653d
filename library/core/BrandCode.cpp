// The file-name test for brand codes.
#include "core/BrandCode.h"

// Only the 62 ASCII letters and digits pass, so dots, separators and non-ASCII bytes are rejected.
bool IsSafeFileCode(std::string_view code) {
    if (code.empty() || code.size() > 8) return false;
    for (const char c : code) {
        const bool digit = c >= '0' && c <= '9';
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!digit && !letter) return false;
    }
    return true;
}
