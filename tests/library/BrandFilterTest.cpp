// Brand filters: applying a filter to a list, bookmark files, screening files
// (the sections a save must keep, the files that must not load) and the
// stock-only selection of the rankings.
#include "engine/BrandFilter.h"

#include "core/FilePath.h"

#include "MarketFolder.h"
#include "PoolBinding.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// Builds the list with emplace_back instead of Add, so repeated codes stay in it; this lets the
// tests hand Apply a source that has duplicates.
CBrandList Codes(std::initializer_list<const char*> codes) {
    CBrandList list;
    for (const char* code : codes)
        list.emplace_back(code);
    return list;
}

// Joins the codes with single spaces, and an empty list gives an empty string, so each expectation
// can be one plain string in list order.
std::string Joined(const CBrandList& list) {
    std::string text;
    for (const CBrand& brand : list)
        text += (text.empty() ? "" : " ") + brand.Code();
    return text;
}

// Matches codes that end in an odd digit.
class OddFilter : public CBrandFilter {
public:
    String GetName() const override { return "odd"; }
    // Reads only the last character of the code, so every code given to this filter has at least
    // one character; for example "1301" gives 1 and matches, and "1302" gives 0 and does not.
    bool IsMatch(const CBrand& brand) const override { return (brand.Code().back() - '0') % 2; }
};

// Apply replaces the result's brands with the matching source brands in source order, and leaves
// the result's name and path as they were.
TEST(BrandFilterTest, ApplyKeepsSourceOrderDuplicatesAndTheResultsNameAndPath) {
    const OddFilter filter;
    // The result starts with "9999" so the test can show that Apply overwrites the brands rather
    // than appending to them.
    CBrandList result = Codes({"9999"});
    result.name = "list";
    result.path = "/x/list.qf3";
    // The source holds "1301" twice and both copies come through, so Apply does not drop
    // duplicates.
    filter.Apply(Codes({"1301", "1302", "1303", "1301"}), result);
    EXPECT_EQ("1301 1303 1301", Joined(result));
    EXPECT_EQ(String("list"), result.name);
    EXPECT_EQ(String("/x/list.qf3"), result.path);

    // An empty source clears the result, and its name and path stay.
    filter.Apply(CBrandList(), result);
    EXPECT_TRUE(result.empty());

    // The source may be the result itself, and the result stays editable.
    CBrandList same = Codes({"1301", "1302", "1305"});
    // The source and the result are the same object here, and filtering in place must still give
    // the right list.
    filter.Apply(same, same);
    EXPECT_EQ("1301 1305", Joined(same));
    // "1301" is already in the list and is skipped, while "1307" is appended, so Add sees the list
    // as Apply left it.
    same.Add("1301");
    same.Add("1307");
    EXPECT_EQ("1301 1305 1307", Joined(same));

    // The base matches nothing.
    struct NoMatch : CBrandFilter {
        // Only the name is overridden, so IsMatch comes from the base class, and the next call
        // shows that it matches nothing.
        String GetName() const override { return ""; }
    } none;
    none.Apply(Codes({"1301"}), result);
    EXPECT_TRUE(result.empty());
}

TEST(BrandFilterTest, BookmarksMatchExactCodesAndKeepTheirFile) {
    ScratchFolder folder;
    // The file uses CRLF line ends and lists "7203" before "1301".
    folder.Write("お気に入り.qf3", "7203\r\n1301\r\n");
    CFilterBookmark bookmark;
    ASSERT_TRUE(bookmark.Load(folder.File("お気に入り.qf3")));
    // The name is the file name without its extension.
    EXPECT_EQ(String("お気に入り"), bookmark.GetName());
    EXPECT_TRUE(bookmark.IsMatch(CBrand("7203")));
    // Matching compares whole codes exactly, so a trailing space or a shorter prefix does not
    // match.
    EXPECT_FALSE(bookmark.IsMatch(CBrand("7203 ")));
    EXPECT_FALSE(bookmark.IsMatch(CBrand("720")));

    CBrandList result;
    // The output follows the source order, "1301" then "7203", and not the file's order.
    bookmark.Apply(Codes({"1301", "1302", "7203"}), result);
    EXPECT_EQ("1301 7203", Joined(result));

    // A copy under another name has the same brands and file.
    CFilterBookmark copy("写し", &bookmark);
    // The copy takes the new name, but its brands keep the bookmark's order.
    EXPECT_EQ(String("写し"), copy.GetName());
    EXPECT_EQ("7203 1301", Joined(copy));
    copy.Add("9984");
    // Save with no argument writes to the file the copy got from the bookmark, so the bookmark's
    // file now ends with the added "9984".
    ASSERT_TRUE(copy.Save());
    EXPECT_EQ("7203\r\n1301\r\n9984\r\n", folder.Read("お気に入り.qf3"));
    EXPECT_EQ("7203 1301", Joined(bookmark)) << "the copy shares nothing";

    // A null source gives an empty bookmark under the given name.
    const CFilterBookmark empty("空", nullptr);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(String(), CFilterBookmark(nullptr).GetName());

    CFilterBookmark missing;
    // Load fails for a missing file but still takes its name from the path.
    EXPECT_FALSE(missing.Load(folder.File("なし.qf3")));
    EXPECT_EQ(String("なし"), missing.GetName()) << "named even when the file is missing";
}

// [Config] lists CondExpr before Name and the file has blank separator lines, so rewriting it byte
// for byte shows that Save keeps the key order, the other sections and the <History> list.
const char kScreeningFile[] = "[Config]\r\n"
                              "CondExpr,PER() < 10\r\n"
                              "Name,割安\r\n"
                              "\r\n"
                              "[EasyConfig]\r\n"
                              "Market,東証P\r\n"
                              "PerMax,10\r\n"
                              "\r\n"
                              "<History>\r\n"
                              "20240101,a\r\n"
                              "\r\n";

TEST(FilterScreeningTest, LoadsOnlyCompleteFilesThatParse) {
    ScratchFolder folder;
    // Each case gives the file text, the status LoadFile must return and the name the filter must
    // have afterwards.
    struct Case {
        const char* file;
        CFilterScreening::LoadStatus status;
        const char* name;
    } cases[] = {
        {"[Config]\r\nName,割安\r\nCondExpr,PER() < 10\r\n", CFilterScreening::LoadStatus::kLoaded,
         "割安"},
        {"[Config]\r\nName,\r\nCondExpr,PER() < 10\r\n", CFilterScreening::LoadStatus::kIncomplete,
         ""},
        {"[Config]\r\nName,a\r\n", CFilterScreening::LoadStatus::kIncomplete, "a"},
        {"[Other]\r\nName,a\r\nCondExpr,1\r\n", CFilterScreening::LoadStatus::kIncomplete, ""},
        {"[Config]\r\nName,壊れた\r\nCondExpr,PER( <\r\n",
         CFilterScreening::LoadStatus::kBadCondition, "壊れた"},
        {"[Config]\r\nName,古い\r\nCondExpr,PER() < 10 and PBR() < 1\r\n",
         CFilterScreening::LoadStatus::kBadCondition, "古い"},
    };
    // In this table only a [Config] section with a non-empty Name and a CondExpr that parses
    // reaches kLoaded; an empty name, a missing CondExpr or another section name gives
    // kIncomplete, and bad syntax or a lowercase "and" gives kBadCondition.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The same file is rewritten for every case, and each case starts with a fresh filter.
        folder.Write("s.qf4", c.file);
        CFilterScreening filter;
        EXPECT_EQ(c.status, filter.LoadFile(folder.File("s.qf4")));
        // Load gives the same result as a bool, true only when LoadFile would give kLoaded.
        EXPECT_EQ(c.status == CFilterScreening::LoadStatus::kLoaded,
                  filter.Load(folder.File("s.qf4")));
        // Whatever name was read stays on the filter, even when the load fails.
        EXPECT_EQ(String(c.name), filter.GetName());
    }

    // A condition that no longer parses keeps its text for the editor and
    // matches nothing; the name and the document are there to list it.
    folder.Write("s.qf4", "[Config]\r\nName,古い\r\nCondExpr,1 OR\r\n[EasyConfig]\r\nA,1\r\n");
    CFilterScreening stale;
    ASSERT_EQ(CFilterScreening::LoadStatus::kBadCondition, stale.LoadFile(folder.File("s.qf4")));
    // The text that failed to parse is kept as written.
    EXPECT_EQ(String("1 OR"), stale.GetCondition().GetExpression());
    EXPECT_FALSE(stale.IsMatch(CBrand("1301")));
    // The document still holds the [EasyConfig] section with its one key.
    EXPECT_EQ(1u, stale.GetDocument().GetSection("EasyConfig").size());

    // A file that cannot be read changes nothing.
    CFilterScreening kept("1", "残す");
    kept.GetDocument().GetSection("EasyConfig").Set("A", CVariant("1"));
    // A missing file returns kUnreadable, and the earlier name, condition and document all stay as
    // they were.
    EXPECT_EQ(CFilterScreening::LoadStatus::kUnreadable, kept.LoadFile(folder.File("none.qf4")));
    EXPECT_EQ(String("残す"), kept.GetName());
    // The condition "1" still matches, so the old condition is still in use.
    EXPECT_TRUE(kept.IsMatch(CBrand("1301")));
    EXPECT_EQ(1u, kept.GetDocument().GetSection("EasyConfig").size());
}

TEST(FilterScreeningTest, SaveReplacesNameAndConditionAndKeepsTheRest) {
    ScratchFolder folder;
    folder.Write("s.qf4", kScreeningFile);
    CFilterScreening filter;
    ASSERT_TRUE(filter.Load(folder.File("s.qf4")));
    // Save with no argument writes back to the file it loaded, and with no changes the bytes come
    // out the same.
    ASSERT_TRUE(filter.Save());
    EXPECT_EQ(kScreeningFile, folder.Read("s.qf4")) << "an unchanged filter writes the same file";

    ASSERT_TRUE(filter.GetCondition().SetExpression("PBR() < 1"));
    // Saving under another path writes the copy and moves the filter to that path; the next plain
    // Save goes there too.
    ASSERT_TRUE(filter.Save(folder.File("copy.qf4")));
    CFilterScreening reloaded;
    ASSERT_TRUE(reloaded.Load(folder.File("copy.qf4")));
    EXPECT_EQ(String("割安"), reloaded.GetName());
    EXPECT_EQ(String("PBR() < 1"), reloaded.GetCondition().GetExpression());
    // The [EasyConfig] values and the single <History> row are carried into the copy unchanged.
    const CVariantMap& easy = reloaded.GetDocument().GetSection("EasyConfig");
    EXPECT_EQ(String("東証P"), easy.Get("Market").ToString());
    EXPECT_EQ(String("10"), easy.Get("PerMax").ToString());
    EXPECT_EQ(1u, reloaded.GetDocument().GetList("History").GetRows().size());
    EXPECT_EQ(kScreeningFile, folder.Read("s.qf4")) << "saving elsewhere leaves the first file";

    // The filter now belongs to the copy's file. Commas, quotes and
    // Shift-JIS text survive the file's CSV form.
    const char* const quoted = "MA(5,-1) > 0 AND MARKET() == \"東証P\" OR NAME() == \"a, b\"";
    // The expression holds commas, quotes and Shift-JIS text, so it must be quoted when written as
    // a CSV field and read back the same.
    ASSERT_TRUE(filter.GetCondition().SetExpression(quoted));
    ASSERT_TRUE(filter.Save());
    ASSERT_TRUE(reloaded.Load(folder.File("copy.qf4")));
    EXPECT_EQ(String(quoted), reloaded.GetCondition().GetExpression());

    // A new filter has no file until it is given a path.
    CFilterScreening fresh("1", "新規");
    // A filter that was built without a path has no file to save to, so Save fails until one is
    // given.
    EXPECT_FALSE(fresh.Save());
    ASSERT_TRUE(fresh.Save(folder.File("new.qf4")));
    ASSERT_TRUE(reloaded.Load(folder.File("new.qf4")));
    EXPECT_EQ(String("新規"), reloaded.GetName());
}

TEST(FilterScreeningTest, MatchesTrueValuesOnly) {
    struct Case {
        const char* expression;
        bool match;
    } cases[] = {
        {"\"(null)\"", false}, {"0", false},    {"\"0\"", false}, {"1 + \"(null)\"", false},
        {"2", true},           {"\"3\"", true}, {"-1", true},     {"0.5", true},
    };
    // Only a true value matches: zero, the string "0" and "(null)" do not, while a negative or
    // fractional number or the string "3" does; "1 + "(null)"" does not match either.
    for (const Case& c : cases) {
        const CFilterScreening filter(c.expression, "t");
        EXPECT_EQ(c.match, filter.IsMatch(CBrand("1301"))) << c.expression;
    }
    EXPECT_EQ(String("t"), CFilterScreening("1", "t").GetName());
    EXPECT_EQ(String(), CFilterScreening().GetName());
    // A default filter has no name and no condition and matches nothing.
    EXPECT_FALSE(CFilterScreening().IsMatch(CBrand("1301")));
}

// Built-in screenings and a user screening over a hand-made folder.
TEST(FilterScreeningTest, ScreensBrandsOnTheirData) {
    HandMadeFolder data;
    data.AddBrand("1301", 1, "上昇", 0, 10, 0);
    data.AddBrand("1302", 1, "下降", 0, 5, 0);
    data.AddBrand("1303", 1, "不明", 0, 0, 0);
    data.WritePrices("1301", BarsEndingOn(20240329, 60, 100));
    // Each bar is rebuilt from its own date with the value 300 - i, so every later bar sits one
    // lower than the one before it.
    CChart falling = BarsEndingOn(20240329, 60, 100);
    for (size_t i = 0; i < falling.size(); ++i)
        falling[i] = Bar(falling[i].date.ToInt(), 300 - static_cast<double>(i));
    data.WritePrices("1302", falling);
    PoolBinding binding(data.Folder().Path());

    // The results follow this order, so each expected string lists passing codes in it.
    const CBrandList all = Codes({"1301", "1302", "1303"});
    struct Case {
        const char* expression;
        const char* passed;
    } cases[] = {
        {"1", "1301 1302 1303"},
        {"CLOSE() > MA(25)", "1301"},
        {"CLOSE() < MA(25) OR PER() < 20", "1301 1302"},
        {"PER() < 20", "1301"}, // 1303 has no PER: null, so no match
        {"HIGH() > MAXHIGH(5,-1)", "1301"},
        {"LOW() < MINLOW(5,-1)", "1302"},
        {"NAME() == \"上昇\"", "1301"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        const CFilterScreening filter(c.expression, "t");
        // The expression is checked first so that a wrong result cannot come from a parse failure.
        ASSERT_TRUE(filter.GetCondition().IsValid());
        CBrandList result;
        filter.Apply(all, result);
        EXPECT_EQ(c.passed, Joined(result));
    }
    // The built-in expressions are only checked for parsing here, not run against brands.
    for (const char* builtIn : {"1", "HIGH() > MAXHIGH(0,-1)", "LOW() < MINLOW(0,-1)",
                                "HIGH() == STOPHIGH()", "LOW() == STOPLOW()"})
        EXPECT_TRUE(CFilterScreening(builtIn, "b").GetCondition().IsValid()) << builtIn;
}

// A ranking by code, highest first.
class CodeRanking : public CFilterRanking {
public:
    String GetName() const override { return "code"; }
    String GetRankingName() const override { return "code"; }
    // Sorts by comparing code strings in descending order; with four-digit codes this is the same
    // as numeric order.
    void Sort(CBrandList& list) const override {
        std::sort(list.begin(), list.end(),
                  [](const CBrand& a, const CBrand& b) { return a.Code() > b.Code(); });
    }
};

// Apply keeps only the brands recorded as category 1, skips codes with no record, sorts what is
// left and keeps the result's name.
TEST(FilterRankingTest, KeepsOnlyStocksThenSorts) {
    HandMadeFolder data;
    data.AddBrand("1001", 3); // an index
    data.AddBrand("1101", 4); // an exchange rate
    data.AddBrand("1301", 1);
    data.AddBrand("1320", 2); // an ETF
    data.AddBrand("7203", 1);
    data.AddBrand("9984", 1);
    PoolBinding binding(data.Folder().Path());

    const CodeRanking ranking;
    CBrandList result = Codes({"1111"});
    result.name = "ranking";
    // "8888" is not in the folder and the index, rate and ETF codes have other categories, so only
    // three codes remain: 9984, 7203, 1301.
    ranking.Apply(Codes({"1001", "7203", "1101", "1301", "1320", "9984", "8888"}), result);
    EXPECT_EQ("9984 7203 1301", Joined(result));
    EXPECT_EQ(String("ranking"), result.name);
    // IsMatch is false even for a kept stock, because the ranking selects inside Apply and not
    // through IsMatch.
    EXPECT_FALSE(ranking.IsMatch(CBrand("1301")));
}

} // namespace
