// In-process unpacking of gzip, deflate, br and zstd streams and of codings
// stacked: members and frames, damage, streams cut short, the size cap, and
// targets that must never be overwritten.
#include "../library/ScratchFolder.h"
#include "ArchiveFixture.h"
#include "EncodedBodies.h"
#include "platform/gzip.h"

#include <gtest/gtest.h>

namespace {

using platform::decode::Coding;
using platform::decode::Decoder;
using platform::gzip::Result;
using platform::gzip::UnpackFile;

// Each case is written over the same in.gz but unpacked to a file named after the case, since
// UnpackFile answers CannotWrite to a target that already exists, as the next test shows.
TEST(Gzip, UnpacksWholeStreamsAndRefusesTheRest) {
    ScratchFolder folder;
    std::string big;
    // Two million bytes whose values run 0 to 250 and then repeat, unpacked under a cap of 1 GiB
    // so that only the cap test below ever meets TooLarge.
    for (int i = 0; i < 2000000; ++i)
        big += static_cast<char>(i % 251);
    const std::string packed = Gzip(big);
    struct Case {
        const char* name;
        std::string source;
        Result result;
        std::string unpacked;
    };
    // "members" joins two gzip streams and must unpack to their text end to end; "cut" keeps half
    // the stream and is Cut; "damaged" keeps 20 bytes and then runs into 'x' bytes, which is
    // Corrupt rather than Cut.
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
            // On every result but Ok the target must be gone, not left holding what came before
            // the failure.
            EXPECT_FALSE(platform::fs::Exists(out)) << c.name; // nothing half-written stays
        }
    }
}

TEST(Gzip, CapAndTargetsAreRespected) {
    ScratchFolder folder;
    folder.Write("in.gz", Gzip(std::string(1 << 20, 'a')));
    // One MiB of 'a' against a cap of 1000 bytes stops the unpacking, and the partial target is
    // removed.
    EXPECT_EQ(UnpackFile(folder.File("in.gz"), folder.File("capped"), 1000), Result::TooLarge);
    EXPECT_FALSE(platform::fs::Exists(folder.File("capped")));

    folder.Write("existing", "keep me");
    // The target already exists, so nothing is unpacked into it and its bytes stay as they were.
    EXPECT_EQ(UnpackFile(folder.File("in.gz"), folder.File("existing"), 1 << 30),
              Result::CannotWrite);
    EXPECT_EQ(folder.Read("existing"), "keep me");
    // A source that does not exist is CannotRead, told apart from a target that cannot be written.
    EXPECT_EQ(UnpackFile(folder.File("missing.gz"), folder.File("x"), 1 << 30), Result::CannotRead);
}

// A stream handed over whole or a byte at a time is whole only when it
// reached its end with its check values, and when codings are stacked, each
// of them did; what came before a cut or damage is no stream.
TEST(Gzip, AStreamIsWholeOnlyAtItsEnd) {
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "<tr><td>2026/11/" + std::to_string(i % 30 + 1) + "</td><td>" +
                std::to_string(i * 7919 % 10007) + "</td></tr>";
    // The three deflate forms are the zlib-wrapped stream and the bare one; gzgz is a gzip stream
    // whose content is itself the gzip stream gz.
    const std::string gz = Gzip(text), zlib = Deflate(text), bare = Deflated(text, -15);
    const std::string br = Brotli(text), zst = Zstd(text), gzgz = Gzip(gz);
    std::string badCheck = gz;
    // A gzip trailer is the CRC-32 followed by the length, 8 bytes in all, so size minus 8 is the
    // first CRC byte; flipping its low bit leaves the data whole but the check wrong.
    badCheck[gz.size() - 8] ^= 1; // the CRC
    // Codings are listed in the order they were applied: GB is gzip then Brotli, and its cases
    // send Brotli(gz), so the decoder undoes them from the last back to the first.
    const std::vector<Coding> G{Coding::Gzip}, D{Coding::Deflate}, B{Coding::Brotli},
        Z{Coding::Zstd}, GG{Coding::Gzip, Coding::Gzip}, GB{Coding::Gzip, Coding::Brotli},
        BZ{Coding::Brotli, Coding::Zstd};
    // Zero bytes sent is Cut here, where UnpackFile answers NotGzip; "gzip, gzip once only" is
    // Corrupt because the inner stream is plain text.
    const struct {
        const char* name;
        std::vector<Coding> codings;
        std::string sent;
        Result result;
        std::string unpacked;
    } cases[] = {
        {"gzip", G, gz, Result::Ok, text},
        {"gzip members", G, Gzip("one,") + Gzip("two"), Result::Ok, "one,two"},
        {"gzip cut at half", G, gz.substr(0, gz.size() / 2), Result::Cut, ""},
        {"gzip without its trailer", G, gz.substr(0, gz.size() - 8), Result::Cut, ""},
        {"gzip trailer cut", G, gz.substr(0, gz.size() - 3), Result::Cut, ""},
        {"gzip header only", G, gz.substr(0, 10), Result::Cut, ""},
        {"gzip second member cut", G, gz + gz.substr(0, 1), Result::Cut, ""},
        {"gzip bad CRC", G, badCheck, Result::Corrupt, ""},
        {"gzip trailing junk", G, gz + "junk", Result::Corrupt, ""},
        {"gzip of plain text", G, text, Result::Corrupt, ""},
        {"zlib", D, zlib, Result::Ok, text},
        {"bare deflate", D, bare, Result::Ok, text},
        {"bare deflate of nothing", D, Deflated("", -15), Result::Ok, ""},
        {"zlib cut at half", D, zlib.substr(0, zlib.size() / 2), Result::Cut, ""},
        {"zlib without its check", D, zlib.substr(0, zlib.size() - 4), Result::Cut, ""},
        {"bare deflate cut", D, bare.substr(0, bare.size() / 2), Result::Cut, ""},
        {"zlib one byte", D, zlib.substr(0, 1), Result::Cut, ""},
        {"zlib trailing junk", D, zlib + "junk", Result::Corrupt, ""},
        {"br", B, br, Result::Ok, text},
        {"br of nothing", B, Brotli(""), Result::Ok, ""},
        {"br cut at half", B, br.substr(0, br.size() / 2), Result::Cut, ""},
        {"br last byte cut", B, br.substr(0, br.size() - 1), Result::Cut, ""},
        {"br trailing junk", B, br + "junk", Result::Corrupt, ""},
        {"zstd", Z, zst, Result::Ok, text},
        {"zstd frames", Z, Zstd("one,") + Zstd("two"), Result::Ok, "one,two"},
        {"zstd cut at half", Z, zst.substr(0, zst.size() / 2), Result::Cut, ""},
        {"zstd last byte cut", Z, zst.substr(0, zst.size() - 1), Result::Cut, ""},
        {"zstd second frame cut", Z, zst + zst.substr(0, 5), Result::Cut, ""},
        {"zstd trailing junk", Z, zst + "junk", Result::Corrupt, ""},
        {"zstd of plain text", Z, text, Result::Corrupt, ""},
        // The decoder holds at most the 8 MiB window HTTP's zstd allows.
        {"zstd asking an 8 MiB window", Z, ZstdAskingWindow(text, 23), Result::Ok, text},
        {"zstd asking a 16 MiB window", Z, ZstdAskingWindow(text, 24), Result::Corrupt, ""},
        {"gzip, gzip", GG, gzgz, Result::Ok, text},
        {"gzip, br", GB, Brotli(gz), Result::Ok, text},
        {"br, zstd", BZ, Zstd(br), Result::Ok, text},
        {"gzip, gzip cut at half", GG, gzgz.substr(0, gzgz.size() / 2), Result::Cut, ""},
        {"gzip, gzip the first cut", GG, Gzip(gz.substr(0, gz.size() / 2)), Result::Cut, ""},
        {"gzip, gzip without the outer trailer", GG, gzgz.substr(0, gzgz.size() - 8), Result::Cut,
         ""},
        {"gzip, br the first damaged", GB, Brotli(badCheck), Result::Corrupt, ""},
        {"gzip, gzip once only", GG, gz, Result::Corrupt, ""},
        {"nothing", G, "", Result::Cut, ""},
        {"zstd nothing", Z, "", Result::Cut, ""},
    };
    for (const auto& c : cases) {
        // A piece of size plus one hands the whole stream to one Add, while a piece of 1 hands it
        // over a byte at a time; both must end with the same result.
        for (const size_t piece : {c.sent.size() + 1, size_t{1}}) {
            SCOPED_TRACE(std::string(c.name) + (piece == 1 ? " bytewise" : " whole"));
            // The bound of 1 MiB lies far above every unpacked text here, so no case stops at it.
            Decoder decoder(c.codings, 1 << 20);
            std::string out;
            const auto take = [&](const char* bytes, size_t count) {
                out.append(bytes, count);
                return true;
            };
            Result added = Result::Ok;
            // Adding stops at the first result that is not Ok, and the check falls on Finish, so
            // Finish must still report a failure that an Add met first.
            for (size_t at = 0; at < c.sent.size() && added == Result::Ok; at += piece)
                added = decoder.Add(c.sent.data() + at, std::min(piece, c.sent.size() - at), take);
            EXPECT_EQ(decoder.Finish(), c.result);
            if (c.result == Result::Ok) {
                EXPECT_TRUE(out == c.unpacked);
            }
        }
    }
}

// Past its bound a stream stops before the block that passes it is handed
// on, in every coding and at every stage of codings stacked (a stage
// between may pass it though the page would not), and a taker that refuses
// a block stops it as well.
TEST(Gzip, AStreamStopsAtItsBoundOrItsTaker) {
    // One MiB of 'a' packs to a small stream that passes the 100000-byte bound soon after it
    // starts.
    const std::string as(1 << 20, 'a');
    const std::string text = "<html><body><p>the page</p></body></html>";
    const struct {
        const char* name;
        std::vector<Coding> codings;
        std::string sent;
        uint64_t bound;
    } cases[] = {
        {"gzip", {Coding::Gzip}, Gzip(as), 100000},
        {"deflate", {Coding::Deflate}, Deflate(as), 100000},
        {"br", {Coding::Brotli}, Brotli(as), 100000},
        {"zstd", {Coding::Zstd}, Zstd(as), 100000},
        {"gzip, br", {Coding::Gzip, Coding::Brotli}, Brotli(Gzip(as)), 100000},
        {"stored gzip, gzip", {Coding::Gzip, Coding::Gzip}, Gzip(Gzip(text, 0)), text.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        size_t taken = 0;
        Decoder bounded(c.codings, c.bound);
        EXPECT_EQ(bounded.Add(c.sent.data(), c.sent.size(),
                              [&](const char*, size_t count) {
                                  taken += count;
                                  return true;
                              }),
                  Result::TooLarge);
        // The block that would pass the bound is never handed to the taker, so the total taken
        // stays within the bound.
        EXPECT_LE(taken, c.bound);
        // Once TooLarge, the decoder keeps it: Finish and any later Add return it again.
        EXPECT_EQ(bounded.Finish(), Result::TooLarge);
        EXPECT_EQ(bounded.Add(c.sent.data(), 1, [](const char*, size_t) { return true; }),
                  Result::TooLarge);

        // A bound of 1 GiB leaves only the taker to stop the stream, and its refusal is
        // CannotWrite from Add and from Finish.
        Decoder refused(c.codings, 1 << 30);
        EXPECT_EQ(
            refused.Add(c.sent.data(), c.sent.size(), [](const char*, size_t) { return false; }),
            Result::CannotWrite);
        EXPECT_EQ(refused.Finish(), Result::CannotWrite);
    }
}

} // namespace
