// The browser panes' address rules without a window: the brand code put into
// the configured address, the schemes that may load, and which brand change
// loads what.
#include "app/BrowserNavigation.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Each %d takes the code percent-encoded byte by byte of its UTF-8, leaving only letters, digits
// and -._~ as they are: "^N225" gives "%5EN225". A "%" before a placeholder stays, so "%%d" with
// "1" gives "%1"; a pattern without %d is returned whole, and an empty pattern stays empty.
TEST(BrowserAddressTest, PutsThePercentEncodedCodeForEachPlaceholder) {
    struct Case {
        const char* pattern;
        const char* code;
        const char* address;
    } const cases[] = {
        {"http://q.example/quote?code=%d", "7203", "http://q.example/quote?code=7203"},
        {"http://q.example/%d/chart?c=%d", "6758", "http://q.example/6758/chart?c=6758"},
        {"http://q.example/news", "7203", "http://q.example/news"},
        {"http://q.example/?c=%d", "^N225", "http://q.example/?c=%5EN225"},
        {"http://q.example/?c=%d", "a&b=c/d?e#f g%",
         "http://q.example/?c=a%26b%3Dc%2Fd%3Fe%23f%20g%25"},
        {"http://q.example/?c=%d", "Az-09._~", "http://q.example/?c=Az-09._~"},
        // A code cannot make its own scheme or host.
        {"%d", "javascript:alert(1)", "javascript%3Aalert%281%29"},
        {"http://q.example/?c=%d", "日経", "http://q.example/?c=%E6%97%A5%E7%B5%8C"},
        {"http://q.example/%%d", "1", "http://q.example/%1"},
        {"", "7203", ""},
    };
    // The pattern and code follow a failure, so the message names the case that broke.
    for (const Case& c : cases)
        EXPECT_EQ(c.address, BuildBrowserAddress(c.pattern, c.code)) << c.pattern << " " << c.code;
}

// The scheme test ignores case but takes no leading blank, no "http:" without "//", no near-miss
// such as "httpx", and no empty address.
TEST(BrowserAddressTest, LoadsOnlyHttpHttpsAndAbout) {
    struct Case {
        const char* address;
        bool loadable;
    } const cases[] = {
        {"http://q.example/", true},
        {"HTTPS://q.example/", true},
        {"about:blank", true},
        {"About:Blank", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,x", false},
        {"ftp://q.example/", false},
        {"", false},
        {" http://q.example/", false},
        {"http:q.example", false},
        {"httpx://q.example/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.loadable, IsLoadableAddress(c.address)) << c.address;
}

// One step of a pane's life: a brand change seen while visible or hidden,
// or the pane being shown; and the address it hands to the browser, if any.
struct Step {
    // A null brand makes the step call Show instead of ChangeBrand.
    const char* brand; // null: the pane is shown
    bool visible;
    // none: the step must hand no address to the browser.
    std::optional<const char*> load;
};

struct Scenario {
    const char* name;
    // none leaves SITE_URL1 unset, which the missing-key scenario needs to reach about:blank.
    std::optional<const char*> pattern; // "SITE_URL1"; none when absent
    std::vector<Step> steps;
};

// A pane that is visible loads at once; a hidden one keeps only the newest brand and loads it on
// its first Show. The same brand twice, or a second Show, loads nothing.
TEST(BrowserNavigationTest, LoadsWhatEachBrandChangeAndShowAsk) {
    const std::optional<const char*> none;
    const Scenario scenarios[] = {
        {"visible: every new brand, the first one included",
         "http://q.example/%d",
         {{"7203", true, "http://q.example/7203"},
          {"7203", true, none},
          {"6758", true, "http://q.example/6758"}}},
        {"hidden: only the newest brand, once shown",
         "http://q.example/%d",
         {{"1301", false, none},
          {"1332", false, none},
          {"7203", false, none},
          {nullptr, true, "http://q.example/7203"},
          {nullptr, true, none}}},
        {"hidden then visible: the pending brand is dropped for the new one",
         "http://q.example/%d",
         {{"1301", false, none}, {"7203", true, "http://q.example/7203"}, {nullptr, true, none}}},
        {"an address without the code loads once",
         "http://q.example/news",
         {{"7203", true, "http://q.example/news"},
          {"6758", true, none},
          {"1301", false, none},
          {nullptr, true, none}}},
        {"a missing key shows about:blank", none, {{"7203", true, "about:blank"}}},
        {"an empty address loads nothing", "", {{"7203", true, none}, {"6758", true, none}}},
        {"a refused address shows about:blank",
         "file:///quotes/%d.html",
         {{"7203", true, "about:blank"}, {"7203", true, none}}},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // A fresh section and navigation per scenario, so no pending brand or last address carries
        // over.
        CVariantMap section;
        if (scenario.pattern) section.Set("SITE_URL1", *scenario.pattern);
        // SITE_URL2 is always present, so a wrong tab lookup would load other.example and fail the
        // comparison.
        section.Set("SITE_URL2", "http://other.example/%d");
        CBrowserNavigation navigation;
        navigation.SetTabNumber(1);
        for (size_t i = 0; i < scenario.steps.size(); ++i) {
            const Step& step = scenario.steps[i];
            const std::optional<String> load =
                step.brand ? navigation.ChangeBrand(step.brand, step.visible, section)
                           : navigation.Show(section);
            // Presence is compared first: an extra or a missing load fails even where there is no
            // value to compare.
            EXPECT_EQ(step.load.has_value(), load.has_value()) << "step " << i;
            if (step.load && load) {
                EXPECT_EQ(*step.load, *load) << "step " << i;
            }
        }
    }
}

// Hidden changes replace the brand at once but only mark it pending; nothing is handed over and
// the last address stays empty until Show loads the newest brand and clears the pending mark.
TEST(BrowserNavigationTest, KeepsTheBrandOfAHiddenPaneUntilItIsShown) {
    CVariantMap section;
    section.Set("SITE_URL2", "http://q.example/%d");
    CBrowserNavigation navigation;
    navigation.SetTabNumber(2);
    // A new navigation starts with an empty brand.
    EXPECT_EQ("", navigation.GetBrand());
    navigation.ChangeBrand("1301", false, section);
    navigation.ChangeBrand("7203", false, section);
    EXPECT_EQ("7203", navigation.GetBrand());
    EXPECT_TRUE(navigation.IsPending());
    EXPECT_EQ("", navigation.GetLastAddress());
    navigation.Show(section);
    EXPECT_FALSE(navigation.IsPending());
    EXPECT_EQ("http://q.example/7203", navigation.GetLastAddress());
}

} // namespace
