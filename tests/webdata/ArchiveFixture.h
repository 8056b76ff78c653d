// Archive files as the server publishes them: record sets saved by their own
// Save, gzip-compressed, for the downloader's tests and benchmarks; the same
// compressors make the pages a server sends compressed.
#pragma once

#include "platform/fs.h"

#include <zlib.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// The bytes deflated in one go: windowBits 15 + 16 a gzip member, 15 a zlib
// stream (a "deflate" encoding), -15 a bare deflate stream.
inline std::string Deflated(std::string_view data, int windowBits,
                            int level = Z_DEFAULT_COMPRESSION) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// One gzip member holding the bytes.
inline std::string Gzip(std::string_view data, int level = Z_DEFAULT_COMPRESSION) {
    return Deflated(data, 15 + 16, level);
}

// The zlib stream of the bytes, as a "deflate" encoding sends them.
inline std::string Deflate(std::string_view data) {
    return Deflated(data, 15);
}

// One gzip member of `count` zero bytes, made a block at a time: a huge
// unpacked size from a small download.
inline std::string GzipZeros(uint64_t count) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    const std::string zeros(1 << 20, '\0');
    std::string out;
    char chunk[1 << 16];
    int flush = Z_NO_FLUSH;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        if (z.avail_in == 0 && flush == Z_NO_FLUSH) {
            const uint64_t n = count < zeros.size() ? count : zeros.size();
            count -= n;
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
            z.avail_in = static_cast<uInt>(n);
            if (count == 0) flush = Z_FINISH;
        }
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        result = deflate(&z, flush);
        out.append(chunk, sizeof chunk - z.avail_out);
    }
    deflateEnd(&z);
    return out;
}

// The gzip form of a file a record set has saved.
inline std::string GzipFile(const std::string& path) {
    std::string data;
    platform::fs::ReadFile(path, data);
    return Gzip(data);
}

// A local time for the rules that depend on the clock.
inline std::tm LocalTime(int year, int month, int day, int hour = 12, int minute = 0) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return t;
}
