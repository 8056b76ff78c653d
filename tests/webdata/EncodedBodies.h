// br and zstd bodies made at test time with the libraries' own encoders, as
// a server or proxy sends pages in those encodings.
#pragma once

#include <brotli/encode.h>
#include <zstd.h>

#include <cstdint>
#include <string>
#include <string_view>

inline std::string Brotli(std::string_view data, int quality = BROTLI_DEFAULT_QUALITY) {
    size_t size = BrotliEncoderMaxCompressedSize(data.size());
    std::string out(size, '\0');
    BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                          reinterpret_cast<const uint8_t*>(data.data()), &size,
                          reinterpret_cast<uint8_t*>(out.data()));
    out.resize(size);
    return out;
}

// One zstd frame holding the bytes.
inline std::string Zstd(std::string_view data) {
    std::string out(ZSTD_compressBound(data.size()), '\0');
    out.resize(ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 3));
    return out;
}

// One zstd frame whose header asks for a window of 2^windowLog bytes,
// however few the bytes it holds.
inline std::string ZstdAskingWindow(std::string_view data, int windowLog) {
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_windowLog, windowLog);
    std::string out(ZSTD_compressBound(data.size()) + 64, '\0');
    ZSTD_outBuffer to{out.data(), out.size(), 0};
    // Handed over before the end is called, the length is not known ahead
    // and the window stays as asked.
    ZSTD_inBuffer from{data.data(), data.size(), 0};
    ZSTD_compressStream2(context, &to, &from, ZSTD_e_continue);
    ZSTD_inBuffer none{nullptr, 0, 0};
    while (ZSTD_compressStream2(context, &to, &none, ZSTD_e_end) != 0) {
    }
    ZSTD_freeCCtx(context);
    out.resize(to.pos);
    return out;
}
