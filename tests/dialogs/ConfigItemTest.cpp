// The style settings table, the value rules of its kinds, and the standard
// style shipped in the default profile.
#include "core/FilePath.h"
#include "core/FontSetting.h"
#include "core/VariantMap.h"
#include "dialogs/ConfigItem.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(StyleTable, KeysAndLabelsAreUniqueAndKindsFollowThePrefix) {
    std::set<std::string> keys, labels;
    for (const StyleTableRow& row : GetStyleTable()) {
        const std::string key = row.key;
        SCOPED_TRACE(key);
        EXPECT_TRUE(keys.insert(key).second);
        EXPECT_TRUE(labels.insert(row.label).second);
        // The kind follows from the key prefix: CR_ for colour, FO_ for font, SITE_ for text and
        // anything else for a number.
        const int kind = key.starts_with("CR_")     ? kConfigColour
                         : key.starts_with("FO_")   ? kConfigFont
                         : key.starts_with("SITE_") ? kConfigText
                                                    : kConfigNumber;
        EXPECT_EQ(row.kind, kind);
        if (kind != kConfigNumber) {
            // The OR is zero only when both bounds are zero, so only number rows may carry a
            // range.
            EXPECT_EQ(row.minimum | row.maximum, 0);
        }
    }
    EXPECT_EQ(keys.size(), 130u);
}

TEST(StyleTable, ItemListKeepsTheTableOrderAndFindsByLabel) {
    CConfigItemList items;
    // Rows are appended in table order, so the first and last keys pin both ends of the table.
    items.AddTable();
    ASSERT_EQ(items.size(), GetStyleTable().size());
    EXPECT_EQ(items.front().key, "InitialBrand");
    EXPECT_EQ(items.back().key, "SITE_Descr5");
    const CConfigItem* macd = items.FindByLabel("MACDの色");
    ASSERT_NE(macd, nullptr);
    EXPECT_EQ(macd->key, "CR_MACD");
    // The label must match whole; a prefix finds nothing.
    EXPECT_EQ(items.FindByLabel("MACD"), nullptr);

    // A key added again keeps its place and takes the new fields.
    items.Add("CR_MACD", "new label", kConfigNumber, 3, 4);
    EXPECT_EQ(items.size(), 130u);
    EXPECT_EQ(&items.FindOrAdd("CR_MACD"), macd);
    EXPECT_EQ(macd->label, "new label");
    EXPECT_EQ(macd->maximum, 4);
    // An unknown key is appended blank.
    EXPECT_EQ(items.FindOrAdd("Other").label, "");
    EXPECT_EQ(items.size(), 131u);
}

TEST(StyleTable, MissingValuesAreFilledAndShownByKind) {
    CConfigItemList items;
    items.AddTable();
    struct Case {
        const char* key;
        const char* shown;
    } cases[] = {
        {"WD_MA_Short", "1"},     {"SITE_URL3", "None"},
        {"CR_Grid", "[COLOR]0"},  {"FO_List", "ＭＳ　Ｐゴシック(10)"},
        {"InitialBrand", "1000"},
    };
    for (const Case& c : cases) {
        const CConfigItem& item = items.FindOrAdd(c.key);
        // FillValue supplies the default for the row's kind, and ValueText formats it the way the
        // editor's rows show it.
        EXPECT_EQ(ValueText(item, FillValue(item)), c.shown) << c.key;
    }
    EXPECT_EQ(CFontSetting(DefaultFontText()).face, "ＭＳ　Ｐゴシック");
}

TEST(StyleTable, RangeCheckReadsTheLeadingInteger) {
    // A range check reads only the leading integer. "7px" counts as 7, and "abc" counts as 0,
    // which fails 1..10 but passes 0..300. Both bounds are inclusive, a null value fails, and the
    // double 300.0 passes at the maximum.
    const CConfigItem width("WD_MA_Short", "移動平均(短期)の太さ", kConfigNumber, 1, 10);
    const CConfigItem days("MA_Day_Short", "x", kConfigNumber, 0, 300);
    struct Case {
        const CConfigItem& item;
        CVariant value;
        bool passes;
    } cases[] = {
        {width, CVariant("0"), false},  {width, CVariant("1"), true},
        {width, CVariant("10"), true},  {width, CVariant("11"), false},
        {width, CVariant("7px"), true}, {width, CVariant(), false},
        {days, CVariant("abc"), true},  {days, CVariant("-1"), false},
        {days, CVariant(300.0), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInRange(c.item, c.value), c.passes) << c.value.ToString();
    // Other kinds have no range.
    EXPECT_TRUE(IsInRange(CConfigItem("SITE_URL1", "x", kConfigText, 0, 0), CVariant("-5")));
    // This is the same message the editor shows when a range check fails.
    EXPECT_EQ(RangeMessage(width), "「移動平均(短期)の太さ」の値の範囲は1～10でなければなりませ"
                                   "ん。再入力してください。");
}

TEST(StyleTable, ColourValueTexts) {
    EXPECT_EQ(ColourValueText(255), "[COLOR]255");
    // Parsing needs the prefix at the very start. A prefix with no digits gives 0, and bare digits
    // give nullopt.
    EXPECT_EQ(ParseColourValueText("[COLOR]16777215"), 16777215);
    EXPECT_EQ(ParseColourValueText("[COLOR]"), 0);
    EXPECT_EQ(ParseColourValueText("x[COLOR]255"), std::nullopt);
    EXPECT_EQ(ParseColourValueText("255"), std::nullopt);
}

TEST(StyleTable, StandardValuesPassTheirOwnChecks) {
    CConfigItemList items;
    items.AddTable();
    // The standard style has exactly one value per table row, each within its own range, and every
    // font in it has size 100, which the rows show as 10.
    const CVariantMap style = MakeStandardStyle();
    ASSERT_EQ(style.size(), items.size());
    for (const CConfigItem& item : items) {
        const CVariant value = style.Get(item.key);
        EXPECT_TRUE(IsInRange(item, value)) << item.key;
        if (item.kind == kConfigFont) {
            EXPECT_EQ(CFontSetting(value.ToString()).size, 100) << item.key;
        }
    }
}

// The default profile ships the standard style, and the first user setting
// holds the same values, so that OK on a fresh start keeps the program's look.
TEST(StyleTable, ShippedStyleFilesHoldTheStandardValues) {
    const String profile = String(TESSARO_SOURCE_DIR) + "/resources/profile";
    for (const char* file : {"標準.qf7", "0.qf1"}) {
        CVariantMap shipped;
        ASSERT_TRUE(shipped.LoadFile(profile + "/" + file, false)) << file;
        CVariantMap expected;
        // Both sides are compared through ToString, so a number in the standard style matches the
        // same digits read back as text from a file.
        for (const auto& [key, value] : MakeStandardStyle())
            expected.Set(key, CVariant().SetText(value.ToString()));
        EXPECT_EQ(shipped.size(), expected.size()) << file;
        for (const auto& [key, value] : expected)
            EXPECT_EQ(shipped.Get(key).ToString(), value.ToString()) << file << " " << key;
    }
}

} // namespace
