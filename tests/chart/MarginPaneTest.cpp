// The margin pane: which brands get it, the weekly balance each bar takes
// by time frame, the lines that leave out a missing balance each on its own,
// the range of at least 1000, and the cursor values.
#include "PaneFixture.h"

#include "chart/CandleMargin.h"

namespace {

// Weekly balances as the margin files hold them; the second week has no
// buying and the third no selling.
CMargin Balances() {
    // Each entry is date, buying balance, selling balance, read as buy and sell by the cases
    // below; a zero stands for a balance the file lacks that week.
    CMargin margin;
    margin.push_back({CDate(20240112), 800, 300});
    margin.push_back({CDate(20240119), 0, 500});
    margin.push_back({CDate(20240126), 900, 0});
    margin.push_back({CDate(20240202), 700, 400});
    return margin;
}

class MarginPaneTest : public PaneTest {
protected:
    // The base setup runs first; the pool then reads margin files from the scratch folder's margin
    // directory.
    void SetUp() override {
        PaneTest::SetUp();
        platform::fs::MakeDirectory(m_folder.File("margin"));
        m_pool.marginFolder = m_folder.File("margin");
    }
    // The base teardown runs first, then the shared pool's margin folder is emptied so no later
    // test reads this scratch folder.
    void TearDown() override {
        PaneTest::TearDown();
        m_pool.marginFolder.clear();
    }

    // An empty CMargin writes an empty file. ClearMargin drops the pool's copy for the code, so
    // the next lookup reads the new file.
    void WriteMargins(const String& code, const CMargin& margin) {
        std::string data;
        for (const CMarginRecord& entry : margin)
            AppendMarginRecord(data, entry);
        ASSERT_TRUE(
            platform::fs::WriteFileAtomic(m_folder.File("margin/mg" + code + ".dat"), data));
        m_pool.ClearMargin(code);
    }

    // index starts at -1 and FindIndex looks for an exact date; the cases assert the result is not
    // negative.
    int IndexOf(int date) const {
        int index = -1;
        m_chart->GetSeries()->FindIndex(date, index, kFindExact);
        return index;
    }

    CCandleMargin& m_margin = CCandleMargin::GetInstance();
};

// HasOwnPane is asked again without another Show, after each write has cleared the pool's copy; an
// empty file counts like no file.
TEST_F(MarginPaneTest, OnlyBrandsWithMarginBalancesGetThePane) {
    Show(ZigzagBars(20240104, 30), {&m_margin});
    EXPECT_FALSE(m_margin.HasOwnPane()); // no file
    WriteMargins("1301", CMargin());
    EXPECT_FALSE(m_margin.HasOwnPane());
    WriteMargins("1301", Balances());
    EXPECT_TRUE(m_margin.HasOwnPane());
}

TEST_F(MarginPaneTest, DailyBarsTakeTheLatestBalanceAndEachLineSkipsItsOwnZeros) {
    WriteMargins("1301", Balances());
    Show(ZigzagBars(20240104, 30), {&m_margin});
    EXPECT_EQ((std::vector<String>{"信用買残", "信用売残"}), LegendTexts(m_margin));
    ASSERT_EQ(30u, m_margin.GetRows().size());

    struct Case {
        int date;
        double buy, sell; // 0: not drawn, not listed
    } cases[] = {
        {20240111, 0, 0}, // before the first balance
        {20240112, 800, 300},
        {20240118, 800, 300},
        {20240119, 0, 500}, // the sell line still runs
                            // through this week
        {20240125, 0, 500},
        {20240126, 900, 0},
        {20240201, 900, 0},
        {20240202, 700, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        const int index = IndexOf(c.date);
        ASSERT_GE(index, 0);
        const CCandleMargin::Row& row = m_margin.GetRows()[index];
        EXPECT_EQ(c.date, row.date.ToInt());
        EXPECT_EQ(c.buy, row.buy);
        EXPECT_EQ(c.sell, row.sell);
        EXPECT_EQ(c.buy != 0, std::isfinite(m_margin.GetLines()[0].values[index]));
        EXPECT_EQ(c.sell != 0, std::isfinite(m_margin.GetLines()[1].values[index]));
        const auto cursor = CursorAt(index);
        EXPECT_EQ(c.buy != 0 ? std::optional(c.buy) : std::nullopt, Find(cursor, "信用買残"));
        EXPECT_EQ(c.sell != 0 ? std::optional(c.sell) : std::nullopt, Find(cursor, "信用売残"));
    }
}

// A largest balance of 900 still gets a maximum of 1000; 12345 rounds up to 15000.
TEST_F(MarginPaneTest, RangeStartsAtZeroAndSpansAtLeast1000) {
    struct Case {
        double largest;
        double roundedMax;
    } cases[] = {{900, 1000}, {12345, 15000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.largest);
        CMargin margin = Balances();
        margin[3].sell = c.largest;
        WriteMargins("1301", margin);
        Show(ZigzagBars(20240104, 30), {&m_margin});
        EXPECT_EQ(0, m_margin.GetRoundedMin());
        EXPECT_EQ(c.roundedMax, m_margin.GetRoundedMax());
    }
}

TEST_F(MarginPaneTest, WeeklyAndMonthlyBarsLookAWeekOrAMonthAhead) {
    struct Case {
        const char* frame;
        int barDate;
        double buy; // of the entry found; 0 when none
    } cases[] = {
        {"Day", 20240111, 0},     {"Day", 20240112, 800},
        {"Week", 20240101, 0},    {"Week", 20240108, 800}, // up to January 15
        {"Week", 20240115, 0},    {"Week", 20240122, 900},
        {"Month", 20231201, 0},   {"Month", 20231212, 800}, // up to January 12
        {"Month", 20240104, 700},
    };
    // These empty series only select the time frame; RowFor takes the bar's date separately.
    const CChart daily;
    const CWeekChart weekly;
    const CMonthChart monthly;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " " << c.barDate);
        const CChart* series = c.frame[0] == 'D'   ? &daily
                               : c.frame[0] == 'W' ? static_cast<const CChart*>(&weekly)
                                                   : &monthly;
        // The balances are passed directly, not through a file. A week bar of 20240108 takes the
        // Jan 12 entry (800); a month bar of 20240104 takes Feb 2 (700).
        const CCandleMargin::Row row = CCandleMargin::RowFor(Balances(), *series, CDate(c.barDate));
        EXPECT_EQ(c.barDate, row.date.ToInt());
        EXPECT_EQ(c.buy, row.buy);
    }
}

} // namespace
