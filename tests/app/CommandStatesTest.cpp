// The main frame's command rules without a window: which commands can be
// chosen in which state, and which home-page addresses are handed on.
#include "app/CommandStates.h"

#include <gtest/gtest.h>

namespace {

struct EnableCase {
    const char* name;
    int command;
    FrameCommandState state;
    bool enabled;
};

const EnableCase kEnableCases[] = {
    {"CsvWithListAndRows", kCmdCsvExport, {kCmdTopList, false, true}, true},
    {"CsvInLeftNavi", kCmdCsvExport, {kCmdLeftNavi, false, true}, true},
    {"CsvChartOnly", kCmdCsvExport, {kCmdChartOnly, false, true}, false},
    {"CsvNoRows", kCmdCsvExport, {kCmdBottomList, false, false}, false},
    {"LayoutNormally", kCmdChartOnly, {kCmdTopList, false, false}, true},
    {"LayoutDuringPreview", kCmdBottomList, {kCmdTopList, true, true}, false},
    {"CurrentLayoutDuringPreview", kCmdTopList, {kCmdTopList, true, true}, false},
    {"PrintDuringPreview", kCmdPrint, {kCmdChartOnly, true, false}, true},
    {"PreviewDuringPreview", kCmdPrintPreview, {kCmdChartOnly, true, false}, true},
    {"BrowserBackWithChart", kCmdBrowserBack, {kCmdTopList, false, false}, true},
};

TEST(CommandStatesTest, EnableRules) {
    for (const EnableCase& c : kEnableCases)
        EXPECT_EQ(IsCommandEnabledIn(c.command, c.state), c.enabled) << c.name;
}

TEST(CommandStatesTest, OnlyThePreviewTakesItsCheckFromTheState) {
    for (bool shown : {false, true}) {
        const FrameCommandState state{kCmdChartOnly, shown, false};
        EXPECT_EQ(CommandCheckIn(kCmdPrintPreview, state), shown);
        // The others' checks record requests the state does not hold.
        for (int command : {int(kCmdChartOnly), int(kCmdTraining), int(kCmdCursorWindow), 32832})
            EXPECT_FALSE(CommandCheckIn(command, state)) << command;
    }
}

TEST(CommandStatesTest, HomePageIsHandedOnOnlyAsAWebAddress) {
    const struct {
        const char* value;  // null: the key is missing
        const char* opened; // null: nothing is opened
    } cases[] = {
        {"http://example.jp/", "http://example.jp/"},
        {"HTTPS://example.jp/a?b=c", "HTTPS://example.jp/a?b=c"},
        {"file:///etc/passwd", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"about:blank", nullptr},
        {"ABOUT:blank", nullptr},
        {"javascript:alert(1)", nullptr},
        {" https://example.jp/", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        CVariantMap config;
        config.Set("HomePage", c.value);
        const std::optional<String> address = HomePageAddress(config);
        if (c.opened) {
            EXPECT_EQ(address.value_or("(none)"), c.opened) << c.value;
        } else {
            EXPECT_FALSE(address) << c.value;
        }
    }
    // The default is a web page of its own.
    const std::optional<String> fallback = HomePageAddress(CVariantMap());
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->rfind("https://", 0), 0u);
}

} // namespace
