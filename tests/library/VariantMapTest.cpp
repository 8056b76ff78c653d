// CVariantMap and the key=value style files: reading odd lines, merging,
// writing, and keeping the old file when a write fails.
#include "core/VariantMap.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

// The map as "key:value" texts in key order, null values shown as the null
// word and numbers marked with '#', for compact expectations.
std::string Describe(const CVariantMap& map) {
    // Tests CVariantMap in memory and against key=value files written into a ScratchFolder.
    // Describe flattens a map into one string, so each expectation is a single comparison. Loading
    // trims blanks, splits each line at its first '=' and keeps every value as text, either
    // merging into the current entries or replacing them. Saving writes one CRLF line per entry in
    // key byte order, and a failed save leaves an existing file untouched.
    std::string out;
    for (const auto& [key, value] : map) {
        // Texts and nulls carry no mark while numbers get '#', so a loaded "3" and a stored number
        // 3 can be told apart.
        out += key + ":" + (value.IsText() || value.IsNull() ? "" : "#") + value.ToString() + "|";
    }
    return out;
}

} // namespace

TEST(VariantMap, GetSetAndOneEntryMaps) {
    CVariantMap map("Brand", CVariant("7203"));
    EXPECT_EQ(map.Get("Brand").ToString(), "7203");
    EXPECT_EQ(map.Get("Missing", 1001).ToInt(), 1001);
    EXPECT_TRUE(map.Get("Missing").IsNull());
    EXPECT_EQ(map.size(), 1u); // Get never inserts
    map.Set("Brand", CVariant(1.5));
    map.Set("", CVariant("empty key"));
    // Keys sort by byte, so the empty key comes first.
    EXPECT_EQ(Describe(map), ":empty key|Brand:#1.500000|");
}

TEST(VariantMap, ReadsKeyValueLines) {
    struct Case {
        const char* what;
        std::string file;
        std::string expected;
    };
    // "k1=" plus 1019 bytes fills one 1022-byte piece exactly. The rest of the line, "k2=v..."
    // with 1018 of its bytes, is read as a new line, and the four 'y' left over have no '=' and
    // are dropped.
    const std::string piece(1019, 'x');
    const Case cases[] = {
        {"blanks around key, '=' and value, CR LF", "  Color = 255 \r\n", "Color:255|"},
        {"first '=' splits", "a=b=c\n", "a:b=c|"},
        {"empty key and empty value", "=x\r\nx=\r\n", ":x|x:|"},
        {"null word", "k=(null)\r\n", "k:(null)|"},
        {"no comment syntax", "# c=1\n;d=2\n", "# c:1|;d:2|"},
        {"lines without '=' and empty lines skipped", "junk\r\n\r\n\tk\t=\tv\t\n", "k:v|"},
        {"digits stay texts; later line wins", "n=1\nn=2", "n:2|"},
        {"lone CR inside a value", "a=x\ry\n", "a:x\ry|"},
        {"over-long line read in pieces of 1022",
         "k1=" + piece + "k2=v" + std::string(1022, 'y') + "\r\n",
         "k1:" + piece + "|k2:v" + std::string(1018, 'y') + "|"},
    };
    ScratchFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("style.qf1", c.file);
        CVariantMap map;
        ASSERT_TRUE(map.LoadFile(folder.File("style.qf1"), false));
        EXPECT_EQ(Describe(map), c.expected);
    }
}

TEST(VariantMap, MergeOrReplace) {
    ScratchFolder folder;
    folder.Write("a.qf1", "x=1\ny=2\n");
    CVariantMap map;
    map.Set("y", CVariant(9));
    map.Set("z", CVariant(3));

    // Merging keeps entries the file lacks, such as z, and lets file values win, so y becomes the
    // text "2". Loading the same file again changes nothing.
    CVariantMap merged = map;
    ASSERT_TRUE(merged.LoadFile(folder.File("a.qf1"), true));
    EXPECT_EQ(Describe(merged), "x:1|y:2|z:#3|");
    ASSERT_TRUE(merged.LoadFile(folder.File("a.qf1"), true));
    EXPECT_EQ(Describe(merged), "x:1|y:2|z:#3|");

    CVariantMap replaced = map;
    ASSERT_TRUE(replaced.LoadFile(folder.File("a.qf1"), false));
    EXPECT_EQ(Describe(replaced), "x:1|y:2|");

    for (bool merge : {false, true}) {
        CVariantMap untouched = map;
        // In both modes a missing file returns false and leaves every entry of the map as it was.
        EXPECT_FALSE(untouched.LoadFile(folder.File("missing.qf1"), merge));
        EXPECT_EQ(Describe(untouched), Describe(map));
    }
}

TEST(VariantMap, WritesOneLinePerEntryInByteOrder) {
    CVariantMap map;
    map.Set("b", CVariant(1.5));
    map.Set("B", CVariant(3));
    map.Set("\x88\x9f", CVariant("kanji key"));
    map.Set("a", CVariant());
    map.Set("multi", CVariant("one\r\ntwo\rthree\nfour"));
    ScratchFolder folder;
    ASSERT_TRUE(map.SaveFile(folder.File("out.qf1")));
    // Upper case sorts before lower case, and the high-byte key sorts last. A null is written as
    // the null word, and each CR, LF or CRLF inside a value becomes one blank, so every entry
    // stays on its own line.
    EXPECT_EQ(folder.Read("out.qf1"), "B=3\r\na=(null)\r\nb=1.500000\r\n"
                                      "multi=one two three four\r\n\x88\x9f=kanji key\r\n");

    // Numbers come back as texts, the null as null, the multi-line value on its line.
    CVariantMap back;
    ASSERT_TRUE(back.LoadFile(folder.File("out.qf1"), false));
    EXPECT_EQ(Describe(back),
              "B:3|a:(null)|b:1.500000|multi:one two three four|\x88\x9f:kanji key|");
}

TEST(VariantMap, FailedSaveKeepsTheOldFile) {
    ScratchFolder folder;
    CVariantMap map("k", CVariant("new"));
    // The save fails when the target folder does not exist.
    EXPECT_FALSE(map.SaveFile(folder.File("no such folder/out.qf1")));

    folder.Write("out.qf1", "k=old\r\n");
    // A read-only target makes the save fail, and the old contents must still be there afterwards.
    ASSERT_TRUE(folder.MakeReadOnly("out.qf1"));
    EXPECT_FALSE(map.SaveFile(folder.File("out.qf1")));
    EXPECT_EQ(folder.Read("out.qf1"), "k=old\r\n");
}
