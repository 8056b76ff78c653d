// iconv-backed conversions between CP932, UTF-8 and UTF-16.
#include "platform/text.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <string>
#include <type_traits>
#include <vector>

namespace platform::text {
namespace {

// Opening a descriptor costs far more than converting a short text, and the
// web readers convert every token of a page: each thread keeps the
// descriptors it opened, reset before each use, and closes them at its end.
// Conversions after that (exit handlers) open their own again.
thread_local bool t_cacheClosed = false;

class DescriptorCache {
public:
    ~DescriptorCache() {
        t_cacheClosed = true;
        for (const Entry& e : m_entries)
            iconv_close(e.cd);
    }
    iconv_t Get(const char* to, const char* from) {
        for (const Entry& e : m_entries)
            if (std::strcmp(e.to, to) == 0 && std::strcmp(e.from, from) == 0) {
                iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
                return e.cd;
            }
        iconv_t cd = iconv_open(to, from);
        if (cd != (iconv_t)-1) m_entries.push_back({to, from, cd});
        return cd;
    }

private:
    struct Entry {
        const char* to;
        const char* from;
        iconv_t cd;
    };
    std::vector<Entry> m_entries;
};

// One conversion pass. With a replacement, an unconvertible input unit is
// skipped and the replacement bytes are emitted in its place. unitSize is the
// width of one input unit; 0 means UTF-8, whose sequences vary in length.
template <class Out>
std::optional<Out> Convert(const char* to, const char* from, const char* in, size_t inLen,
                           size_t unitSize, const char* replacement) {
    const bool own = t_cacheClosed;
    iconv_t cd;
    if (own) {
        cd = iconv_open(to, from);
    } else {
        thread_local DescriptorCache cache;
        cd = cache.Get(to, from);
    }
    if (cd == (iconv_t)-1) return std::nullopt;
    std::string out;
    out.resize(inLen * 4 + 16);
    char* src = const_cast<char*>(in);
    size_t srcLeft = inLen;
    size_t used = 0;
    bool failed = false;
    while (srcLeft > 0) {
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        used = out.size() - dstLeft;
        if (r != (size_t)-1) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        if (!replacement) {
            failed = true;
            break;
        }
        // EILSEQ or EINVAL: drop one unit and put the replacement there.
        size_t skip = errno == EILSEQ ? unitSize : srcLeft;
        if (unitSize == 0 && errno == EILSEQ) {
            skip = 1;
            while (skip < srcLeft && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80)
                ++skip;
        }
        if (unitSize == 2 && errno == EILSEQ && srcLeft >= 4) {
            // A surrogate pair is one character.
            unsigned unit = static_cast<unsigned char>(src[0]) | static_cast<unsigned char>(src[1])
                                                                     << 8;
            if (unit >= 0xD800 && unit <= 0xDBFF) skip = 4;
        }
        if (skip > srcLeft) skip = srcLeft;
        src += skip;
        srcLeft -= skip;
        std::string_view rep(replacement);
        if (out.size() - used < rep.size()) out.resize(out.size() * 2 + rep.size());
        out.replace(used, rep.size(), rep);
        used += rep.size();
    }
    if (own) iconv_close(cd);
    if (failed) return std::nullopt;
    out.resize(used);
    if constexpr (std::is_same_v<Out, std::string>) {
        return out;
    } else {
        Out wide(out.size() / sizeof(typename Out::value_type), 0);
        out.copy(reinterpret_cast<char*>(wide.data()),
                 wide.size() * sizeof(typename Out::value_type));
        return wide;
    }
}

// Both encodings hold ASCII as it is, so an ASCII text needs no converter;
// database cells (codes, numbers, dates) are nearly all such texts.
bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

} // namespace

std::optional<std::string> Cp932ToUtf8(std::string_view s) {
    if (IsAscii(s)) return std::string(s);
    return Convert<std::string>("UTF-8", "CP932", s.data(), s.size(), 1, nullptr);
}

std::optional<std::string> Utf8ToCp932(std::string_view s) {
    if (IsAscii(s)) return std::string(s);
    return Convert<std::string>("CP932", "UTF-8", s.data(), s.size(), 0, nullptr);
}

std::optional<std::u16string> Cp932ToUtf16(std::string_view s) {
    return Convert<std::u16string>("UTF-16LE", "CP932", s.data(), s.size(), 1, nullptr);
}

std::optional<std::string> Utf16ToCp932(std::u16string_view s) {
    return Convert<std::string>("CP932", "UTF-16LE", reinterpret_cast<const char*>(s.data()),
                                s.size() * 2, 2, nullptr);
}

std::string Utf8ToCp932Lossy(std::string_view s) {
    if (IsAscii(s)) return std::string(s);
    return Convert<std::string>("CP932", "UTF-8", s.data(), s.size(), 0, "?").value_or("");
}

std::string Utf16ToCp932Lossy(std::u16string_view s) {
    return Convert<std::string>("CP932", "UTF-16LE", reinterpret_cast<const char*>(s.data()),
                                s.size() * 2, 2, "?")
        .value_or("");
}

std::string Cp932ToUtf8Lossy(std::string_view s) {
    if (IsAscii(s)) return std::string(s);
    return Convert<std::string>("UTF-8", "CP932", s.data(), s.size(), 1, "\xEF\xBF\xBD")
        .value_or("");
}

} // namespace platform::text
