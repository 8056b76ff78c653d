// In-process gzip and deflate unpacking: members, damage, streams cut short,
// the size cap, and targets that must never be overwritten.
#include "../library/ScratchFolder.h"
#include "ArchiveFixture.h"
#include "platform/gzip.h"

#include <gtest/gtest.h>

namespace {

using platform::gzip::Inflater;
using platform::gzip::Result;
using platform::gzip::UnpackFile;

TEST(Gzip, UnpacksWholeStreamsAndRefusesTheRest) {
    ScratchFolder folder;
    std::string big;
    for (int i = 0; i < 2000000; ++i)
        big += static_cast<char>(i % 251);
    const std::string packed = Gzip(big);
    struct Case {
        const char* name;
        std::string source;
        Result result;
        std::string unpacked;
    };
    const Case cases[] = {
        {"whole", packed, Result::Ok, big},
        {"members", Gzip("one,") + Gzip("two"), Result::Ok, "one,two"},
        {"empty stream", Gzip(""), Result::Ok, ""},
        {"plain", "plain text, no magic", Result::NotGzip, ""},
        {"zero bytes", "", Result::NotGzip, ""},
        {"cut", packed.substr(0, packed.size() / 2), Result::Cut, ""},
        {"trailing junk", Gzip("x") + "junk", Result::Corrupt, ""},
        {"damaged", packed.substr(0, 20) + std::string(200, 'x'), Result::Corrupt, ""},
    };
    for (const Case& c : cases) {
        folder.Write("in.gz", c.source);
        const std::string out = folder.File(std::string(c.name) + ".out");
        EXPECT_EQ(UnpackFile(folder.File("in.gz"), out, 1 << 30), c.result) << c.name;
        if (c.result == Result::Ok) {
            EXPECT_TRUE(folder.Read(std::string(c.name) + ".out") == c.unpacked) << c.name;
        } else {
            EXPECT_FALSE(platform::fs::Exists(out)) << c.name; // nothing half-written stays
        }
    }
}

TEST(Gzip, CapAndTargetsAreRespected) {
    ScratchFolder folder;
    folder.Write("in.gz", Gzip(std::string(1 << 20, 'a')));
    EXPECT_EQ(UnpackFile(folder.File("in.gz"), folder.File("capped"), 1000), Result::TooLarge);
    EXPECT_FALSE(platform::fs::Exists(folder.File("capped")));

    folder.Write("existing", "keep me");
    EXPECT_EQ(UnpackFile(folder.File("in.gz"), folder.File("existing"), 1 << 30),
              Result::CannotWrite);
    EXPECT_EQ(folder.Read("existing"), "keep me");
    EXPECT_EQ(UnpackFile(folder.File("missing.gz"), folder.File("x"), 1 << 30), Result::CannotRead);
}

// A stream handed over whole or a byte at a time is whole only when it
// reached its end with its check values; what came before a cut or damage
// is no stream.
TEST(Gzip, AStreamIsWholeOnlyAtItsEnd) {
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "<tr><td>2026/11/" + std::to_string(i % 30 + 1) + "</td><td>" +
                std::to_string(i * 7919 % 10007) + "</td></tr>";
    const std::string gz = Gzip(text), zlib = Deflate(text), bare = Deflated(text, -15);
    std::string badCheck = gz;
    badCheck[gz.size() - 8] ^= 1; // the CRC
    using F = Inflater::Format;
    const struct {
        const char* name;
        F format;
        std::string sent;
        Result result;
        std::string unpacked;
    } cases[] = {
        {"gzip", F::Gzip, gz, Result::Ok, text},
        {"gzip members", F::Gzip, Gzip("one,") + Gzip("two"), Result::Ok, "one,two"},
        {"gzip cut at half", F::Gzip, gz.substr(0, gz.size() / 2), Result::Cut, ""},
        {"gzip without its trailer", F::Gzip, gz.substr(0, gz.size() - 8), Result::Cut, ""},
        {"gzip trailer cut", F::Gzip, gz.substr(0, gz.size() - 3), Result::Cut, ""},
        {"gzip header only", F::Gzip, gz.substr(0, 10), Result::Cut, ""},
        {"gzip second member cut", F::Gzip, gz + gz.substr(0, 1), Result::Cut, ""},
        {"gzip bad CRC", F::Gzip, badCheck, Result::Corrupt, ""},
        {"gzip trailing junk", F::Gzip, gz + "junk", Result::Corrupt, ""},
        {"gzip of plain text", F::Gzip, text, Result::Corrupt, ""},
        {"zlib", F::Deflate, zlib, Result::Ok, text},
        {"bare deflate", F::Deflate, bare, Result::Ok, text},
        {"zlib cut at half", F::Deflate, zlib.substr(0, zlib.size() / 2), Result::Cut, ""},
        {"zlib without its check", F::Deflate, zlib.substr(0, zlib.size() - 4), Result::Cut, ""},
        {"bare deflate cut", F::Deflate, bare.substr(0, bare.size() / 2), Result::Cut, ""},
        {"zlib one byte", F::Deflate, zlib.substr(0, 1), Result::Cut, ""},
        {"zlib trailing junk", F::Deflate, zlib + "junk", Result::Corrupt, ""},
        {"nothing", F::Gzip, "", Result::Cut, ""},
    };
    for (const auto& c : cases) {
        for (const size_t piece : {c.sent.size() + 1, size_t{1}}) {
            SCOPED_TRACE(std::string(c.name) + (piece == 1 ? " bytewise" : " whole"));
            Inflater inflater(c.format, 1 << 20);
            std::string out;
            const auto take = [&](const char* bytes, size_t count) {
                out.append(bytes, count);
                return true;
            };
            Result added = Result::Ok;
            for (size_t at = 0; at < c.sent.size() && added == Result::Ok; at += piece)
                added = inflater.Add(c.sent.data() + at, std::min(piece, c.sent.size() - at), take);
            EXPECT_EQ(inflater.Finish(), c.result);
            if (c.result == Result::Ok) {
                EXPECT_TRUE(out == c.unpacked);
            }
        }
    }
}

// Past its bound a stream stops before the block that passes it is handed
// on, and a taker that refuses a block stops it as well.
TEST(Gzip, AStreamStopsAtItsBoundOrItsTaker) {
    const std::string gz = Gzip(std::string(1 << 20, 'a'));
    size_t taken = 0;
    Inflater bounded(Inflater::Format::Gzip, 100000);
    EXPECT_EQ(bounded.Add(gz.data(), gz.size(),
                          [&](const char*, size_t count) {
                              taken += count;
                              return true;
                          }),
              Result::TooLarge);
    EXPECT_LE(taken, 100000u);
    EXPECT_EQ(bounded.Finish(), Result::TooLarge);
    EXPECT_EQ(bounded.Add(gz.data(), 1, [](const char*, size_t) { return true; }),
              Result::TooLarge);

    Inflater refused(Inflater::Format::Gzip, 1 << 30);
    EXPECT_EQ(refused.Add(gz.data(), gz.size(), [](const char*, size_t) { return false; }),
              Result::CannotWrite);
}

} // namespace
