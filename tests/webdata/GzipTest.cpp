// In-process gzip unpacking: members, damage, the size cap, and targets that
// must never be overwritten.
#include "../library/ScratchFolder.h"
#include "ArchiveFixture.h"
#include "platform/gzip.h"

#include <gtest/gtest.h>

namespace {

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
        {"cut", packed.substr(0, packed.size() / 2), Result::Corrupt, ""},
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

} // namespace
