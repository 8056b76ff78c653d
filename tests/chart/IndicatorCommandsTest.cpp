// The indicator command table: each chart-menu command reaches the one
// instance of its plug-in, and the instances keep the family's orders.
#include "chart/CandlePlugin.h"
#include "chart/IndicatorCommands.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The rows are checked in step with the table, so the table's order matters as well as its
// contents: a moved or missing entry fails at the first command that does not match.
TEST(IndicatorCommands, EachCommandSwitchesItsOwnPlugin) {
    struct Row {
        int command;
        const char* name;
        int drawOrder, cursorOrder, extraBars;
    } rows[] = {
        {32828, "高値安値", 15, 0, 0},
        {32829, "出来高", 4, 0, 0},
        {32835, "ボリンジャーバンド", 0, 3, 0},
        {32830, "信用残", 5, 1, 0},
        {32837, "ウィリアムズ%R", 11, 10, 0},
        {32838, "ボリュームレシオ", 13, 12, 0},
        {32839, "サイコロジカルライン", 12, 11, 0},
        {32831, "移動平均", 2, 2, 0},
        {32833, "RSI", 8, 7, 0},
        {32834, "RCI", 9, 8, 0},
        {32840, "乖離率", 6, 5, 0},
        {32832, "MACD", 7, 6, 0},
        {32836, "ストキャスティクス", 10, 9, 0},
        {32841, "パラボリック", 3, 13, 0},
        {32842, "DMI", 14, 14, 0},
        {32843, "一目均衡表", 1, 4, 25},
        {32944, "トレンドライン", 2, 2, 0},
    };
    // The table is read as an array ended by an entry with command 0 and a null plug-in; entry
    // moves one row forward per expected row.
    const IndicatorCommand* entry = IndicatorCommandTable();
    std::set<const CCandlePlugin*> plugins;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        ASSERT_EQ(row.command, entry->command);
        ASSERT_NE(nullptr, entry->plugin);
        EXPECT_STREQ(row.name, entry->plugin->GetName());
        EXPECT_EQ(row.drawOrder, entry->plugin->GetDrawOrder());
        EXPECT_EQ(row.cursorOrder, entry->plugin->GetCursorOrder());
        EXPECT_EQ(row.extraBars, entry->plugin->GetExtraBars());
        plugins.insert(entry->plugin);
        ++entry;
    }
    // After the seventeen expected entries the terminator must come next, so an extra command
    // fails here.
    EXPECT_EQ(0, entry->command);
    EXPECT_EQ(nullptr, entry->plugin);
    // Seventeen distinct pointers for seventeen commands means no two commands share one plug-in
    // object, even where draw and cursor orders coincide.
    EXPECT_EQ(17u, plugins.size());
}

} // namespace
