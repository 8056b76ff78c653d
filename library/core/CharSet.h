// A set of byte values tested by one lookup, for the scanners that run over
// millions of characters: CSV fields and dates.
#pragma once

#include <array>
#include <string_view>

using CharSet = std::array<bool, 256>;

constexpr CharSet MakeCharSet(std::string_view chars) {
    CharSet set{};
    for (char c : chars)
        set[static_cast<unsigned char>(c)] = true;
    return set;
}

inline bool InCharSet(const CharSet& set, char c) {
    return set[static_cast<unsigned char>(c)];
}
