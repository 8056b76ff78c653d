// CCsvTable: the CSV reader's handling of quoting and line ends, the writer,
// file results, and the keyed row operations.
#include "core/CsvTable.h"

#include "FileSizeLimit.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Rows as "cell|cell" lines joined by '/', null cells as "<null>": compact
// enough for a table of cases and exact about empty cells and empty rows.
std::string Describe(const CCsvTable& table) {
    std::string out;
    for (const auto& row : table.GetRows()) {
        if (!out.empty()) out += '/';
        for (size_t i = 0; i < row.size(); ++i) {
            if (i) out += '|';
            out += row[i].IsNull() ? std::string("<null>") : row[i].ToString();
        }
    }
    return out;
}

CCsvTable Parsed(std::string_view data) {
    CCsvTable table;
    table.Parse(data);
    return table;
}

} // namespace

TEST(CsvTable, ReadsFieldsAndLineEnds) {
    struct Case {
        std::string data;
        const char* rows;
        int count;
    };
    const Case cases[] = {
        {"a,,b\r\n", "a||b", 1},
        {",x\r\n", "|x", 1},
        {"x,\r\n", "x|", 1},
        {",\r\n", "|", 1},
        {"\"a\"\"b\"\r\n", "a\"b", 1},
        {"\"ab\"cd\"ef\"\r\n", "ab\"ef", 1},
        {"x\"y\r\n", "x\"y", 1},
        {"\"abc\r\nd\r\n", "abc/d", 2},
        {"\"a,b\",c\r\n", "a,b|c", 1},
        {"a,b", "a|b", 1},
        {"a,", "a|", 1},
        {"a\r\n\r\n", "a/", 2},
        {"", "", 0},
        {"a\rb\nc\r\n\r\nd", "a/b/c//d", 5},
        {"(null),\"(null)\",(NULL)\r\n", "<null>|<null>|(NULL)", 1},
        {"1,2.5,\"\"\r\n", "1|2.5|", 1},
        {"\"unclosed,to the end", "unclosed,to the end", 1},
        {"\"a\"x,y\r\n", "a|y", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        CCsvTable table = Parsed(c.data);
        EXPECT_EQ(Describe(table), c.rows);
        EXPECT_EQ(table.GetRows().size(), static_cast<size_t>(c.count));
    }
    // Every field read is a text, digits included.
    EXPECT_TRUE(Parsed("1\r\n").GetRows()[0][0].IsText());
}

TEST(CsvTable, ReadsOverlongLinesAndBinaryJunk) {
    std::string longCell(5 << 20, 'x');
    CCsvTable table = Parsed(longCell + ",\"" + longCell + "\r\n");
    ASSERT_EQ(table.GetRows().size(), 1u);
    EXPECT_EQ(table.GetRows()[0][0].ToString().size(), longCell.size());
    EXPECT_EQ(table.GetRows()[0][1].ToString().size(), longCell.size());

    std::string junk;
    for (int i = 0; i < 4096; ++i)
        junk += static_cast<char>((i * 7919) & 0xFF);
    CCsvTable garbage = Parsed(junk); // any result will do, as long as it is one
    EXPECT_FALSE(garbage.GetRows().empty());
}

TEST(CsvTable, WritesQuotingWhereNeeded) {
    CCsvTable table;
    table.GetRows() = {
        {CVariant("a,b"), CVariant("say \"hi\""), CVariant(2.5), CVariant(), CVariant(""),
         CVariant(7)},
        {},
        {CVariant("\x95\x5C|\x83\x7C"), CVariant("line\r\nbreak\rand\nmore")},
        {CVariant("")},
        {CVariant("after")},
    };
    const std::string expected = "\"a,b\",\"say \"\"hi\"\"\",2.500000,(null),,7\r\n"
                                 "\r\n"
                                 "\x95\x5C|\x83\x7C,line break and more\r\n"
                                 "\"\"\r\n"
                                 "after\r\n";
    EXPECT_EQ(table.Format(), expected);

    // Reading back gives texts for numbers, the null back, and no cut rows.
    // A row of one empty cell stays a row with a cell.
    CCsvTable back = Parsed(expected);
    EXPECT_EQ(Describe(back),
              "a,b|say \"hi\"|2.500000|<null>||7//\x95\x5C|\x83\x7C|line break and more//after");
    ASSERT_EQ(back.GetRows().size(), 5u);
    EXPECT_EQ(back.GetRows()[1].size(), 0u);
    EXPECT_EQ(back.GetRows()[3].size(), 1u);
}

TEST(CsvTable, FileResults) {
    ScratchFolder folder;
    CCsvTable table;
    table.AddRow(CVariant("a"), 2);

    // A given path is stored even when the write fails; null writes to it.
    EXPECT_FALSE(CCsvTable().Save());
    EXPECT_FALSE(table.Save(folder.File("missing/t.csv").c_str()));
    EXPECT_EQ(table.GetPath(), folder.File("missing/t.csv"));
    ASSERT_TRUE(table.Save(folder.File("t.csv").c_str()));
    EXPECT_EQ(folder.Read("t.csv"), "a,\r\n");
    table.AddRow(CVariant("b"), 1);
    ASSERT_TRUE(table.Save());
    EXPECT_EQ(folder.Read("t.csv"), "a,\r\nb\r\n");

    CCsvTable loaded;
    ASSERT_TRUE(loaded.Load(folder.File("t.csv")));
    EXPECT_EQ(Describe(loaded), "a|/b");
    EXPECT_EQ(loaded.GetPath(), folder.File("t.csv"));
    EXPECT_FALSE(loaded.Load(folder.File("none.csv")));
    EXPECT_TRUE(loaded.GetRows().empty());
    EXPECT_EQ(loaded.GetPath(), folder.File("t.csv"));

    folder.Write("empty.csv", "");
    EXPECT_TRUE(loaded.Load(folder.File("empty.csv")));
    EXPECT_TRUE(loaded.GetRows().empty());

    EXPECT_TRUE(table.DeleteFile());
    EXPECT_FALSE(platform::fs::Exists(folder.File("t.csv")));
    EXPECT_FALSE(table.DeleteFile());
    EXPECT_FALSE(CCsvTable().DeleteFile());
}

TEST(CsvTable, FailedSaveKeepsTheOldFile) {
    ScratchFolder folder;
    folder.Write("t.csv", "old\r\n");
    CCsvTable table;
    table.AddRow(CVariant("new"), 1);
    // A disk that fills up during the save, as it does for root too.
    WithFileSizeLimit(2, [&] { EXPECT_FALSE(table.Save(folder.File("t.csv").c_str())); });
    EXPECT_EQ(folder.Read("t.csv"), "old\r\n");
    EXPECT_EQ(platform::fs::ListDirectory(folder.Path()), (std::vector<std::string>{"t.csv"}));
}

TEST(CsvTable, KeyedRowOperations) {
    CCsvTable table;
    table.AddHeader(CVariant("Name"));
    table.AddHeader(CVariant("Spec"));
    table.AddRow(CVariant("a"), 3);
    table.AddRow(CVariant("short"), 1);
    table.AddRow(CVariant("short"), 2);
    table.GetRows().push_back({});
    table.GetRows().push_back({CVariant(), CVariant("null key")});
    EXPECT_EQ(Describe(table), "Name|Spec/a||/short/short|//<null>|null key");

    EXPECT_EQ(table.FindColumn(CVariant("Spec")), 1);
    EXPECT_EQ(table.FindColumn(CVariant("None")), -1);
    EXPECT_EQ(CCsvTable().FindColumn(CVariant("Name")), -1);
    EXPECT_TRUE(table.HasRow(CVariant("short")));
    EXPECT_FALSE(table.HasRow(CVariant()));
    EXPECT_FALSE(table.HasRow(CVariant("b")));

    // The first "short" row is too short for column 1 and is passed over.
    EXPECT_TRUE(table.SetCell(CVariant("short"), 1, CVariant("x")));
    EXPECT_EQ(table.GetCell(CVariant("short"), 1).ToString(), "x");
    EXPECT_EQ(table.GetCell(CVariant("short"), 0).ToString(), "short");
    EXPECT_TRUE(table.GetCell(CVariant("short"), 2).IsNull());
    EXPECT_TRUE(table.GetCell(CVariant(), 1).IsNull());
    EXPECT_FALSE(table.SetCell(CVariant("a"), 3, CVariant("y")));
    EXPECT_FALSE(table.SetCell(CVariant("a"), -1, CVariant("y")));

    EXPECT_TRUE(table.CopyRow(CVariant("c"), CVariant("a")));
    EXPECT_FALSE(table.CopyRow(CVariant("d"), CVariant("zzz")));
    EXPECT_EQ(Describe(table), "Name|Spec/a||/short/short|x//<null>|null key/c||");

    EXPECT_EQ(table.GetColumnCount(), -1);
    table.DeleteRows(CVariant("nobody")); // drops only the empty row and the null key
    EXPECT_EQ(Describe(table), "Name|Spec/a||/short/short|x/c||");
    table.DeleteRows(CVariant("short"));
    EXPECT_EQ(Describe(table), "Name|Spec/a||/c||");
    table.DeleteRows(CVariant("Name"));
    EXPECT_EQ(table.GetColumnCount(), 3);
    table.DeleteRows(CVariant());
    EXPECT_EQ(table.GetColumnCount(), 0);

    CCsvTable one;
    one.AddRow(CVariant("k"), 0);
    EXPECT_EQ(Describe(one), "k");
}
