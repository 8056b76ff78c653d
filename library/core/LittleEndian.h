// Packing and unpacking of the little-endian fields of the binary data files;
// memcpy keeps them free of alignment and aliasing traps.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

static_assert(std::endian::native == std::endian::little, "the data files are little-endian");

namespace le {

template <typename T> inline T Get(const char* p) {
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <typename T> inline void Put(std::string& out, T value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof value);
}

inline int32_t GetInt32(const char* p) {
    return Get<int32_t>(p);
}
inline float GetFloat(const char* p) {
    return Get<float>(p);
}
inline double GetDouble(const char* p) {
    return Get<double>(p);
}

inline void PutInt32(std::string& out, int32_t v) {
    Put(out, v);
}
inline void PutFloat(std::string& out, float v) {
    Put(out, v);
}
inline void PutDouble(std::string& out, double v) {
    Put(out, v);
}

} // namespace le
