// CCsvFileReader: a file read through its bounded buffer gives the same lines
// as the text split in memory, wherever a chunk ends (inside a CR LF, inside a
// quoted field, inside a line longer than the buffer), and reads back a range
// of lines by their offsets.
#include "core/CsvFileReader.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Line {
    std::string cells; // joined by '|'
    int64_t offset;
    bool operator==(const Line&) const = default;
};

std::string Join(const CCsvLine& line) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (i) out += '|';
        out += line[i];
    }
    return out;
}

std::vector<Line> SplitInMemory(const std::string& text) {
    std::vector<Line> lines;
    CCsvLine line;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p != end) {
        const int64_t offset = p - text.data();
        p = line.Parse(p, end);
        lines.push_back({Join(line), offset});
    }
    return lines;
}

std::vector<Line> ReadAll(CCsvFileReader& reader) {
    std::vector<Line> lines;
    CCsvLine line;
    while (reader.Next(line))
        lines.push_back({Join(line), reader.LineOffset()});
    return lines;
}

} // namespace

TEST(CsvFileReader, GivesTheLinesOfTheTextInMemoryWhereverAChunkEnds) {
    constexpr size_t kMiB = 1 << 20;
    std::string text;
    // Short lines of every line end and quoting up to a CR LF cut by the
    // first chunk's end, then a line longer than a chunk, a lone CR at the
    // second chunk's end, and a last line without a line end.
    const char* pieces[] = {"a,b\r\n", "\"q,\"\"x\"\"\",z\n", ",\r", "(null),\"\"\r\n", "\r\n"};
    for (int i = 0; text.size() < kMiB - 64; ++i)
        text += pieces[i % 5];
    text += std::string(kMiB - 1 - text.size(), 'p') + "\r\nnext,1\r\n";
    text += "\"" + std::string(kMiB + 10, 'L') + ",tail\n";
    text += std::string(2 * kMiB + 3 * kMiB / 2 - 1 - text.size(), 'r') + "\r";
    text += "after,\"open quote";
    ScratchFolder folder;
    folder.Write("big.csv", text);

    const std::vector<Line> expected = SplitInMemory(text);
    CCsvFileReader reader;
    ASSERT_TRUE(reader.Open(folder.File("big.csv")));
    EXPECT_EQ(expected, ReadAll(reader));
    EXPECT_FALSE(reader.Failed());

    // A range of lines by their offsets.
    ASSERT_GT(expected.size(), 30u);
    reader.Rewind(expected[10].offset, expected[20].offset);
    EXPECT_EQ(std::vector<Line>(expected.begin() + 10, expected.begin() + 20), ReadAll(reader));
    reader.Rewind(expected[expected.size() - 3].offset);
    EXPECT_EQ(std::vector<Line>(expected.end() - 3, expected.end()), ReadAll(reader));

    // A folder opens but cannot be read.
    ASSERT_TRUE(reader.Open(folder.Path()) || !reader.IsOpen());
    CCsvLine line;
    EXPECT_FALSE(reader.Next(line));
    EXPECT_TRUE(reader.Failed() || !reader.IsOpen());
}
