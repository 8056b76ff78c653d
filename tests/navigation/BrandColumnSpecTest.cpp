// List-view and group-view column specs: their files, column editing and
// the cell texts of every format code.
#include "../library/MarketFolder.h"
#include "navigation/BrandColumnSpec.h"
#include "navigation/GroupColumnSpec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// As the settings document writes it, so that a save gives the same bytes.
const char kSpecFile[] = "[Other]\r\nKeep,\"a,b\"\r\n\r\n"
                         "<Columns>\r\n"
                         "コード,CODE(),5,50,0\r\n"
                         "PER,PER(),2,60,1\r\n"
                         "終値,CLOSE(),7,-1,2\r\n"
                         "\r\n"
                         "<Memo>\r\nx,1\r\n\r\n";

// Formula texts of the columns in order, so that a spec's content is compared in one check.
std::vector<String> Formulas(const CBrandColumnSpec& spec) {
    std::vector<String> formulas;
    for (const auto& item : spec)
        formulas.push_back(item->formula);
    return formulas;
}

TEST(BrandColumnSpecTest, LoadsAndSavesByteForByte) {
    ScratchFolder folder;
    folder.Write("list.qf5", kSpecFile);
    CBrandColumnSpec spec(folder.File("list.qf5"));
    // The name is the file name without its extension.
    EXPECT_EQ(spec.GetName(), "list");
    ASSERT_EQ(spec.size(), 3u);
    EXPECT_EQ(spec[2]->name, "終値");
    // A width of -1 is read and kept as written.
    EXPECT_EQ(spec[2]->width, -1);
    EXPECT_EQ(spec[2]->alignment, 2);
    EXPECT_EQ(spec[2]->format, 7);

    // The sections other than <Columns>, including the quoted "a,b" cell, come back unchanged.
    ASSERT_TRUE(spec.Save());
    EXPECT_EQ(folder.Read("list.qf5"), kSpecFile);

    // A new path becomes the file of later saves.
    ASSERT_TRUE(spec.Save(folder.File("other.qf5")));
    // After the save to other.qf5, the removal is written there and list.qf5 keeps its earlier
    // bytes.
    spec.RemoveColumn(0);
    ASSERT_TRUE(spec.Save());
    EXPECT_EQ(folder.Read("list.qf5"), kSpecFile);
    CBrandColumnSpec other(folder.File("other.qf5"));
    EXPECT_EQ(Formulas(other), (std::vector<String>{"PER()", "CLOSE()"}));
}

TEST(BrandColumnSpecTest, LoadRefusesShortRowsAndDropsBadFormulas) {
    ScratchFolder folder;
    folder.Write("empty.qf5", "<Columns>\r\n");
    folder.Write("none.qf5", "[Config]\r\nA,1\r\n");
    folder.Write("short.qf5", "<Columns>\r\nA,CODE(),5,50,0\r\nB,CODE(),5,50\r\n");
    folder.Write("bad.qf5", "<Columns>\r\nA,CODE(),5,50,0\r\nB,PER(,2,60,1\r\nC,NAME(),5,9,0\r\n");

    CBrandColumnSpec spec;
    // A <Columns> section with no rows, or no such section at all, loads as an empty spec and
    // succeeds.
    EXPECT_TRUE(spec.Load(folder.File("empty.qf5")));
    EXPECT_TRUE(spec.empty());
    EXPECT_TRUE(spec.Load(folder.File("none.qf5")));
    EXPECT_TRUE(spec.empty());
    EXPECT_FALSE(spec.Load(folder.File("missing.qf5")));
    EXPECT_EQ(spec.GetName(), "none"); // a failed read keeps the name

    spec.AddColumn("X", "CODE()", 5, 1, 0);
    // A row with four fields instead of five fails the whole load and clears the column added
    // before it.
    EXPECT_FALSE(spec.Load(folder.File("short.qf5")));
    EXPECT_TRUE(spec.empty());

    // A row whose formula does not compile is dropped while the rows around it load; a save then
    // writes only the kept rows.
    ASSERT_TRUE(spec.Load(folder.File("bad.qf5")));
    EXPECT_EQ(Formulas(spec), (std::vector<String>{"CODE()", "NAME()"}));
    ASSERT_TRUE(spec.Save());
    EXPECT_EQ(folder.Read("bad.qf5"), "<Columns>\r\nA,CODE(),5,50,0\r\nC,NAME(),5,9,0\r\n\r\n");
    // A formula that does not compile is refused and adds nothing.
    EXPECT_FALSE(spec.AddColumn("D", "1 +", 0, 0, 0));
    EXPECT_EQ(spec.size(), 2u);
}

TEST(BrandColumnSpecTest, EditsColumnsAndCopiesDeeply) {
    CBrandColumnSpec spec;
    for (const char* formula : {"1", "2", "3"})
        ASSERT_TRUE(spec.AddColumn(formula, formula, 5, 10, 0));
    // Swapping 0 and 2 of three columns reverses them.
    spec.SwapColumns(0, 2);
    EXPECT_EQ(Formulas(spec), (std::vector<String>{"3", "2", "1"}));
    // Out-of-range indexes and swapping a column with itself change nothing, and neither do
    // removals at 3 or -1.
    for (auto [a, b] : {std::pair{0, 3}, {-1, 0}, {1, 1}})
        spec.SwapColumns(a, b);
    spec.RemoveColumn(3);
    spec.RemoveColumn(-1);
    EXPECT_EQ(Formulas(spec), (std::vector<String>{"3", "2", "1"}));
    spec.RemoveColumn(1);
    EXPECT_EQ(Formulas(spec), (std::vector<String>{"3", "1"}));

    // The editor changes the text in place; a copy compiles that text.
    spec[0]->formula = "40 + 2";
    CBrandColumnSpec copy(spec);
    CVariant value;
    EXPECT_EQ(copy.FormatCell(0, "7203", value), "42");
    EXPECT_EQ(spec.FormatCell(0, "7203", value), "3");
    // Removing from the copy leaves the original's two columns, so the columns are not shared.
    copy.RemoveColumn(0);
    EXPECT_EQ(spec.size(), 2u);

    CBrandColumnSpec assigned;
    assigned.AddColumn("x", "9", 0, 0, 0);
    // Assign replaces the column that was there with copies of spec's columns.
    assigned.Assign(spec);
    EXPECT_EQ(Formulas(assigned), (std::vector<String>{"40 + 2", "1"}));
}

TEST(BrandColumnSpecTest, FormatsEveryCode) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Code 0 cuts 12.9 to 12, reads a non-number as 0 and clamps -3e12 to the int minimum; 1 and 2
    // round to one and two places, reading the leading number of "3.45abc"; 3 and 4 add "+" to any
    // positive value, even 0.04 shown as +0.0, but not to 0 itself.
    struct Case {
        int format;
        CVariant value;
        String text;
    } cases[] = {
        {0, 12.9, "12"},
        {0, "トヨタ", "0"},
        {0, -3e12, "-2147483648"},
        {1, 1.25, "1.2"},
        {1, "3.45abc", "3.5"},
        {2, 1.005, "1.00"},
        {2, -2, "-2.00"},
        {3, 1.26, "+1.3"},
        {3, -0.5, "-0.5"},
        {3, 0, "0.0"},
        {3, 0.04, "+0.0"},
        {4, 0.126, "+0.13"},
        {4, -3, "-3.00"},
        {5, 12.5, "12.500000"},
        {5, 12, "12"},
        {5, "東証P", "東証P"},
        {6, 1, "○"},
        {6, 0, "×"},
        {6, "x", "×"},
        {7, 1234.5, "1,234.50"},
        {7, -1234, "-1,234"},
        {7, 2.999, "3.00"},
        {7, -0.25, "-0.25"},
        {7, 0, "0"},
        {8, 1.234567e6, "123万"},
        {8, 1.23456789e8, "1.23億"},
        {8, 1.5e12, "1.5兆"},
        {8, 12.345, "12.30"},
        {8, 987654, "988000"},
        {9, 1.5, "1.500000"},
        {-1, "text", "text"},
        {1, nan, "nan"},
        {2, 1e300, FormatText("%.2f", 1e300)},
    };
    // Code 5 prints a fraction with six places, a whole number plainly and text as it is; 6 maps 1
    // to ○ and 0 or text to ×; 7 groups thousands and drops decimals only for whole numbers, so
    // 2.999 shows 3.00; 8 gives 987654 as 988000 and 1.234567e6 as 123万; 9 prints six places.
    for (const Case& c : cases)
        EXPECT_EQ(CBrandColumnSpec::FormatValue(c.format, c.value), c.text)
            << c.format << " " << c.value.ToString();
    // An empty variant shows "---" under every code from -1 to 9.
    for (int format = -1; format <= 9; ++format)
        EXPECT_EQ(CBrandColumnSpec::FormatValue(format, CVariant()), "---") << format;

    std::vector<std::pair<int, String>> formats{{99, "x"}};
    // GetFormats replaces what the vector held with the nine codes 0 to 8 and their labels.
    CBrandColumnSpec::GetFormats(formats);
    ASSERT_EQ(formats.size(), 9u);
    EXPECT_EQ(formats[0], (std::pair<int, String>{0, "整数"}));
    EXPECT_EQ(formats[8], (std::pair<int, String>{8, "大きな実数"}));
}

TEST(BrandColumnSpecTest, FormatsCellsOfBrands) {
    HandMadeFolder data;
    data.AddBrand("7203", 1, "トヨタ");
    data.WritePrices("7203", Bars(20241001, {1000, 1234.5}));
    PoolBinding binding(data.Path());

    CBrandColumnSpec spec;
    ASSERT_TRUE(spec.AddColumn("名", "NAME()", 5, 80, 0));
    ASSERT_TRUE(spec.AddColumn("終値", "CLOSE()", 7, 80, 1));
    CVariant value = CVariant("kept");
    // FormatCell also hands back the raw value: 1234.5 for the close shown as "1,234.50".
    EXPECT_EQ(spec.FormatCell(0, "7203", value), "トヨタ");
    EXPECT_EQ(spec.FormatCell(1, "7203", value), "1,234.50");
    EXPECT_EQ(value.ToDouble(), 1234.5);
    // An unknown brand shows "---" and leaves value null; a column index out of range shows "" and
    // leaves value as it was.
    EXPECT_EQ(spec.FormatCell(1, "9999", value), "---");
    EXPECT_TRUE(value.IsNull());
    value = CVariant("kept");
    EXPECT_EQ(spec.FormatCell(2, "7203", value), "");
    EXPECT_EQ(spec.FormatCell(-1, "7203", value), "");
    EXPECT_EQ(value.ToString(), "kept");
}

TEST(GroupColumnSpecTest, FormatsEveryGroupCode) {
    // Group codes differ from the brand codes: 2 is the signed two-place form, 4 the ○/× form, 5
    // the grouped form, 6 the unit form, and 7 prints 3 plainly.
    struct Case {
        int format;
        CVariant value;
        const char* text;
    } cases[] = {
        {0, 7.9, "7"},           {1, 2.345, "2.35"},     {2, 12.5, "+12.50"}, {2, -3, "-3.00"},
        {2, 0, "0.00"},          {3, 12.5, "12.500000"}, {4, 0, "×"},         {4, 2, "○"},
        {5, 1234.5, "1,234.50"}, {6, 1.5e12, "1.5兆"},   {7, 3, "3"},         {-1, "市", "市"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CGroupColumnSpec::FormatValue(c.format, c.value), c.text) << c.format;
    for (int format = -1; format <= 7; ++format)
        EXPECT_EQ(CGroupColumnSpec::FormatValue(format, CVariant()), "---") << format;
}

TEST(GroupColumnSpecTest, EvaluatesStatisticsOfTheGroupList) {
    HandMadeFolder data;
    // Both rise on the last day: no fall in one change, six rises and four
    // falls in the default 25.
    data.AddBrand("1301");
    data.WritePrices("1301", Bars(20241001, {100, 101, 102, 103, 104, 105}));
    data.AddBrand("7203");
    data.WritePrices("7203", Bars(20241001, {200, 199, 198, 197, 196, 197}));
    PoolBinding binding(data.Path());

    ScratchFolder folder;
    // GroupName gives the list's name; the lowercase groupname and the unknown Mystery give "---";
    // All counts the brands.
    folder.Write("市場ビュー.qf6",
                 "<Columns>\r\n市場,GroupName,3,120,0\r\n名,groupname,3,1,0\r\n"
                 "数,All,0,60,1\r\n上,Up,0,70,1\r\n上5,Up(5),0,70,1\r\n"
                 "下,Down,0,70,1\r\n比,UpdownRatio,1,80,1\r\n謎,Mystery,0,1,0\r\n");
    CGroupColumnSpec spec(folder.File("市場ビュー.qf6"));
    ASSERT_EQ(spec.size(), 8u);
    EXPECT_EQ(spec.GetName(), "市場ビュー");

    CBrandList list;
    list.Add("1301");
    list.Add("7203");
    list.name = "東証P";
    std::vector<String> cells;
    CVariant value;
    for (int i = 0; i < 8; ++i)
        cells.push_back(spec.FormatCell(i, list, value));
    // Up counts the 2 brands that rose on the last day; Up(5) counts 5 rises of 1301 plus 1 of
    // 7203, giving 6; Down is 0; UpdownRatio is 6 rises over 4 falls as a percentage, 150.00.
    EXPECT_EQ(cells, (std::vector<String>{"東証P", "---", "2", "2", "6", "0", "150.00", "---"}));

    CBrandList empty;
    empty.name = "(null)";
    // An empty list named "(null)" shows "---" for its name and for Up, while All gives 0.
    EXPECT_EQ(spec.FormatCell(0, empty, value), "---");
    EXPECT_EQ(spec.FormatCell(2, empty, value), "0");
    EXPECT_EQ(spec.FormatCell(3, empty, value), "---");
    value = CVariant("kept");
    EXPECT_EQ(spec.FormatCell(8, list, value), "");
    EXPECT_EQ(value.ToString(), "kept");

    // A widened column reaches the file.
    spec[0]->width = 150;
    ASSERT_TRUE(spec.Save());
    EXPECT_EQ(CGroupColumnSpec(folder.File("市場ビュー.qf6"))[0]->width, 150);
    // Clearing a copy leaves the original's eight columns.
    CGroupColumnSpec copy(spec);
    copy.Clear();
    EXPECT_EQ(spec.size(), 8u);
}

} // namespace
