// The training simulator's rules: starting and stepping through history,
// trades and their averaging, exit orders filled on the next bar, the sizing
// from a fund share, and every message, box and end of a training.
#include "BrandFolder.h"
#include "app/TrainingSimulator.h"
#include "core/SettingsDocument.h"
#include "core/TextUtil.h"

#include <gtest/gtest.h>

namespace {

// Both brands in the no-data test get this box: 9984 has no price file, and 6758's only bar comes
// after the cut-off date.
constexpr const char* kNoData = "チャートデータのある銘柄を選択してください";

// Closes on consecutive March 2025 business days from the 3rd (a Monday);
// the 7th is a Friday, the 10th the Monday after it.
CChart MarchBars(std::initializer_list<double> closes) {
    // Each close becomes a flat bar, with open, high, low and close all equal to it, dated by its
    // position here. The table holds eight days, so a call passes at most eight closes.
    static const int kDays[] = {20250303, 20250304, 20250305, 20250306,
                                20250307, 20250310, 20250311, 20250312};
    CChart chart;
    int i = 0;
    for (double close : closes) {
        chart.push_back(Ohlc(kDays[i++], close, close, close, close));
    }
    return chart;
}

// Each test gets a folder of three brands. 7203 has six bars from the 3rd to the 10th, 6758 has
// one bar on the 5th, and 9984 has none.
class TrainingTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_data.AddBrand("7203", "トヨタ自動車", MarchBars({1000, 1100, 1100, 1000, 1000, 1000}));
        // Begins after the first days of the others.
        m_data.AddBrand("6758", "ソニー", CChart{Ohlc(20250305, 2000, 2000, 2000, 2000)});
        m_data.AddBrand("9984", "ソフトバンク");
        m_sim.Reset();
        // The Config section is copied so TearDown can put it back. Tests set and erase "MaxDate"
        // in it.
        m_config = CSettingsDocument::GetInstance().GetSection("Config");
    }
    void TearDown() override { CSettingsDocument::GetInstance().GetSection("Config") = m_config; }

    // ">" with the date picker on `picker`.
    TrainingOutcome StepFrom(int picker, const char* limit = "", const char* stop = "") {
        // An empty limit or stop means no exit order goes with the step.
        return m_sim.Step(CDate(picker), limit, stop);
    }
    // A running training whose first day is `first`.
    void StartOn(int first) {
        // The first step starts on the first bar after the picked day, so picking the previous
        // calendar day lands on `first`. For example, StartOn(20250303) picks the 2nd, and
        // StartOn(20250310) picks Sunday the 9th. The asserts fail if `first` has no bar or the
        // training did not start flat.
        const TrainingOutcome outcome = StepFrom(CDate(first).PrevDay().ToInt());
        ASSERT_EQ(outcome.steppedTo.ToInt(), first);
        ASSERT_EQ(m_sim.GetState(), kTrainingFlat);
    }
    int CutOff() const { return m_data.pool.GetCutOffDate().ToInt(); }

    BrandFolder m_data;
    CMessageBus m_bus;
    BusRecorder m_recorder{m_bus, {"CandleChangeBrand", "RefreshViews"}};
    const int m_dialog = 0; // stands for the dialog as sender
    String m_charted = "7203";
    // Declared after every member its constructor reads, so those are built first. The lambda
    // reads m_charted on each call, which lets a test move the chart without a bus message.
    CTrainingSimulator m_sim{&m_dialog, [this] { return m_charted; }, m_data.pool, m_bus};
    CVariantMap m_config;
};

TEST_F(TrainingTest, TheFirstStepStartsOnTheFirstBarAfterThePickedDay) {
    // A picked Friday starts on the Monday after it.
    const TrainingOutcome outcome = StepFrom(20250307);
    // The 8th and 9th have no bars, so the 10th is the first bar after the picked Friday.
    EXPECT_EQ(outcome.steppedTo.ToInt(), 20250310);
    EXPECT_TRUE(outcome.refresh);
    EXPECT_EQ(outcome.message, "トレーニングモードを開始しました");
    EXPECT_TRUE(outcome.box.empty());
    EXPECT_EQ(CutOff(), 20250310);
    EXPECT_EQ(m_sim.GetState(), kTrainingFlat);
    EXPECT_EQ(m_sim.GetCapital(), 1000000);
    // The traded brand is taken from the charted-brand callback, which returns "7203".
    EXPECT_EQ(m_sim.GetBrand(), "7203");
    // The one RefreshViews carries the dialog as sender and an empty payload.
    EXPECT_EQ(m_recorder.messages,
              (std::vector<BusRecorder::Message>{{"RefreshViews", &m_dialog, ""}}));
}

TEST_F(TrainingTest, AStepThatFindsNoBarIsRefusedOrEndsTheTraining) {
    // Today's date: nothing after it.
    TrainingOutcome outcome = m_sim.Step(CDate::Today(), "", "");
    // Nothing lies after today, so the step is refused. No bus message is sent and the state stays
    // not started.
    EXPECT_EQ(outcome.box, "トレーニング開始日を過去の日付で入力してから＞ボタンを押してください");
    EXPECT_FALSE(outcome.refresh);
    EXPECT_FALSE(outcome.end);
    EXPECT_EQ(m_sim.GetState(), kTrainingNotStarted);
    EXPECT_TRUE(m_recorder.messages.empty());

    // The newest bar reached while holding: the position stays open.
    StartOn(20250310);
    m_sim.OpenPosition(true, "100");
    // The 10th is 7203's last bar, so the step ends the training. The held position and the
    // cut-off date stay as they were.
    outcome = StepFrom(20250310);
    EXPECT_EQ(outcome.box, "最新日のデータに達したのでトレーニング終了です");
    EXPECT_TRUE(outcome.end);
    EXPECT_EQ(m_sim.GetState(), kTrainingLong);
    EXPECT_EQ(m_sim.GetUnits(), 100);
    EXPECT_EQ(CutOff(), 20250310);
}

TEST_F(TrainingTest, ABrandWithoutPriceDataCannotBeSteppedOrTraded) {
    StartOn(20250303);
    // No price file at all, and bars only after the cut-off date.
    for (const char* code : {"9984", "6758"}) {
        SCOPED_TRACE(code);
        // Changing brand is allowed while flat even when the new brand has no prices. The refusal
        // comes only on trading or stepping.
        ASSERT_TRUE(m_sim.ChangeBrand(code));
        for (const TrainingOutcome& outcome :
             {m_sim.OpenPosition(true, "100"), m_sim.OpenPosition(false, "100"),
              StepFrom(20250303)}) {
            EXPECT_EQ(outcome.box, kNoData);
            EXPECT_FALSE(outcome.refresh);
        }
        EXPECT_EQ(m_sim.GetState(), kTrainingFlat);
        EXPECT_EQ(m_sim.GetUnits(), 0);
        EXPECT_EQ(CutOff(), 20250303);
    }
}

TEST_F(TrainingTest, AddingAveragesTheEntryAndClosingBooksTheLoss) {
    StartOn(20250303);
    // The bars from the 3rd close at 1000, 1100, 1100, 1000, 1000 and 1000.
    EXPECT_EQ(m_sim.OpenPosition(true, "100").message, "価格 1,000 で 100 枚ロングしました");
    StepFrom(20250303);
    EXPECT_EQ(m_sim.OpenPosition(true, "100").message, "価格 1,100 で 100 枚ロングしました");
    EXPECT_EQ(m_sim.GetUnits(), 200);
    // (100 × 1000 + 100 × 1100) / 200 = 1050.
    EXPECT_EQ(m_sim.GetAveragePrice(), 1050);
    TrainingFields fields = m_sim.GetFields(0, 0);
    EXPECT_EQ(fields.position, "200");
    EXPECT_EQ(fields.averagePrice, "1,050");
    // At the 4th's close of 1100, (1100 − 1050) × 200 = 10,000. The colour of 255 follows the
    // positive sign, as in UnrealisedColour.
    EXPECT_EQ(fields.unrealised, "10,000");
    EXPECT_EQ(fields.unrealisedColour, 255);

    StepFrom(20250304);
    StepFrom(20250305);
    // The two steps reach the 6th at 1000, so (1000 − 1050) × 200 = −10,000 is booked and capital
    // falls to 990,000.
    const TrainingOutcome outcome = m_sim.ClosePosition();
    EXPECT_EQ(outcome.message, "10,000 の損切しました");
    EXPECT_TRUE(outcome.box.empty());
    EXPECT_EQ(m_sim.GetCapital(), 990000);
    EXPECT_EQ(m_sim.GetState(), kTrainingFlat);
    fields = m_sim.GetFields(0, 0);
    EXPECT_EQ(fields.capital, "990,000");
    EXPECT_EQ(fields.position, "0");
    // With no position the average price field is empty, not zero.
    EXPECT_EQ(fields.averagePrice, "");
    EXPECT_EQ(fields.unrealised, "0");
}

TEST_F(TrainingTest, ClosingReportsProfitLossOrEven) {
    // 1000, 1100, 1100, 1000 from the 3rd on.
    const struct {
        int entry;
        bool isLong;
        const char* message;
        double capital;
    } cases[] = {
        {20250303, true, "10,000 の利益確定しました", 1010000},
        {20250303, false, "10,000 の損切しました", 990000},
        {20250304, true, "同値撤退しました", 1000000},
        {20250305, false, "10,000 の利益確定しました", 1010000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        m_sim.Reset();
        StartOn(c.entry);
        m_sim.OpenPosition(c.isLong, "100");
        EXPECT_EQ(m_sim.GetState(), c.isLong ? kTrainingLong : kTrainingShort);
        StepFrom(c.entry);
        EXPECT_EQ(m_sim.ClosePosition().message, c.message);
        EXPECT_EQ(m_sim.GetCapital(), c.capital);
    }
}

TEST_F(TrainingTest, UnitsOutsideOneToTheLimitAreRefusedInTheMessageLine) {
    StartOn(20250303);
    for (const char* units : {"0", "", "abc", "-5"}) {
        SCOPED_TRACE(units);
        const TrainingOutcome outcome = m_sim.OpenPosition(true, units);
        EXPECT_EQ(outcome.message, "取引枚数が正しくセットされていません");
        // A refused units entry still sets refresh, because the message line changes. The state
        // stays flat.
        EXPECT_TRUE(outcome.refresh);
        EXPECT_EQ(m_sim.GetState(), kTrainingFlat);
    }
    // The comma is accepted, and 10,000,000 is exactly the limit. Adding one more unit would pass
    // it, so that trade is refused and the units stay unchanged.
    EXPECT_EQ(m_sim.OpenPosition(false, "10,000,000").message,
              "価格 1,000 で 10000000 枚ショートしました");
    const TrainingOutcome outcome = m_sim.OpenPosition(false, "1");
    EXPECT_EQ(outcome.message, "総建玉が10,000,000枚を超える取引はできません");
    EXPECT_EQ(m_sim.GetUnits(), 10000000);
}

TEST_F(TrainingTest, AnEmptiedCapitalEndsTheTraining) {
    StartOn(20250304); // 1100, then 1100, 1000
    // 10,000 units bought at 1100 on the 4th, closed on the 6th at 1000, lose 100 × 10,000 =
    // 1,000,000. That is the whole capital, so the box and the end follow.
    m_sim.OpenPosition(true, "10000");
    StepFrom(20250304);
    StepFrom(20250305);
    const TrainingOutcome outcome = m_sim.ClosePosition();
    EXPECT_EQ(outcome.message, "1,000,000 の損切しました");
    EXPECT_EQ(outcome.box, "破産したのでトレーニング終了です");
    EXPECT_TRUE(outcome.end);
    EXPECT_EQ(m_sim.GetCapital(), 0);
}

// entry is the close of the first bar, which the position is opened at. open, high and low
// describe the next bar, and its close is set equal to its open.
struct FillCase {
    bool isLong;
    const char* units;
    double entry;
    double open, high, low;
    const char* limit;
    const char* stop;
    const char* message; // "" when nothing fills
    double capital;
};

// Example from the first case: long 100 at 1000, and the next bar opens at 940, below the stop of
// 950, so it fills at 940 and (940 − 1000) × 100 = −6,000. In the last case the short's raw result
// (489.75 − 500) × 3 = −30.75 floors to −31 and is then negated to 31. The long case before it
// floors 30.75 to 30.
const FillCase kFillCases[] = {
    // The stop below an open that gaps down fills at the open.
    {true, "100", 1000, 940, 960, 930, "", "950", "価格 940 で逆指値にかかり損益は -6,000 でした",
     994000},
    {true, "100", 1000, 1060, 1070, 1055, "1050", "",
     "価格 1,060 で指値にかかり損益は 6,000 でした", 1006000},
    {true, "100", 1000, 990, 1000, 940, "", "950", "価格 950 で逆指値にかかり損益は -5,000 でした",
     995000},
    {true, "100", 1000, 1000, 1060, 990, "1,050", "",
     "価格 1,050 で指値にかかり損益は 5,000 でした", 1005000},
    // A bar that reaches both: the stop is tested first.
    {true, "100", 1000, 1000, 1060, 940, "1050", "950",
     "価格 950 で逆指値にかかり損益は -5,000 でした", 995000},
    {true, "100", 1000, 1000, 1040, 960, "1050", "950", "", 1000000},
    // Orders that are not positive are not orders.
    {true, "100", 1000, 900, 950, 880, "0", "-5", "", 1000000},
    {false, "100", 500, 490, 495, 470, "480", "", "価格 480 で指値にかかり損益は 2,000 でした",
     1002000},
    {false, "100", 500, 530, 535, 525, "", "520", "価格 530 で逆指値にかかり損益は -3,000 でした",
     997000},
    {false, "100", 500, 505, 525, 500, "", "520", "価格 520 で逆指値にかかり損益は -2,000 でした",
     998000},
    {false, "100", 500, 470, 475, 465, "480", "", "価格 470 で指値にかかり損益は 3,000 でした",
     1003000},
    // Whole yen: floored, and for a short negated after the floor.
    {true, "3", 1000, 1005, 1011, 1000, "1010.25", "",
     "価格 1,010.25 で指値にかかり損益は 30 でした", 1000030},
    {false, "3", 500, 495, 496, 489, "489.75", "", "価格 489.75 で指値にかかり損益は 31 でした",
     1000031},
};

TEST_F(TrainingTest, ExitOrdersFillOnTheNextBarAtTheirPriceOrTheOpen) {
    for (const FillCase& c : kFillCases) {
        SCOPED_TRACE(testing::Message() << (c.isLong ? "long " : "short ") << c.limit << "/"
                                        << c.stop << " open " << c.open);
        // Replacing 7203's bars leaves only the 4th after the start, so the one step tests that
        // bar alone.
        m_data.SetBars("7203", CChart{Ohlc(20250303, c.entry, c.entry, c.entry, c.entry),
                                      Ohlc(20250304, c.open, c.high, c.low, c.open)});
        m_sim.Reset();
        StartOn(20250303);
        m_sim.OpenPosition(c.isLong, c.units);
        const TrainingOutcome outcome = StepFrom(20250303, c.limit, c.stop);
        EXPECT_TRUE(outcome.box.empty()) << outcome.box;
        EXPECT_EQ(outcome.steppedTo.ToInt(), 20250304);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(m_sim.GetCapital(), c.capital);
        // A non-empty expected message means the case fills, which leaves the state flat and the
        // units zero.
        const bool filled = *c.message != 0;
        EXPECT_EQ(m_sim.GetState(), filled     ? kTrainingFlat
                                    : c.isLong ? kTrainingLong
                                               : kTrainingShort);
        EXPECT_EQ(m_sim.GetUnits(), filled ? 0 : ParseInt(c.units));
    }
}

TEST_F(TrainingTest, ExitOrdersOnTheWrongSideOfTheCloseStopTheStep) {
    const struct {
        bool isLong;
        const char* limit;
        const char* stop;
        const char* box;
    } cases[] = {
        {true, "1000", "", "イグジット指値は現在価格よりも大きくしてください"},
        {true, "900", "", "イグジット指値は現在価格よりも大きくしてください"},
        {true, "", "1000", "イグジット逆指値は現在価格よりも小さくしてください"},
        {false, "1000", "", "イグジット指値は現在価格よりも小さくしてください"},
        {false, "", "1,000", "イグジット逆指値は現在価格よりも大きくしてください"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        m_sim.Reset();
        StartOn(20250303);
        m_sim.OpenPosition(c.isLong, "100");
        m_recorder.messages.clear();
        const TrainingOutcome outcome = StepFrom(20250303, c.limit, c.stop);
        EXPECT_EQ(outcome.box, c.box);
        EXPECT_FALSE(outcome.refresh);
        // A refused step yields no date, leaves the cut-off on the 3rd and sends nothing on the
        // bus, so the position keeps its 100 units.
        EXPECT_TRUE(outcome.steppedTo.IsEmpty());
        EXPECT_EQ(CutOff(), 20250303);
        EXPECT_TRUE(m_recorder.messages.empty());
        EXPECT_EQ(m_sim.GetUnits(), 100);
    }
}

TEST_F(TrainingTest, TheTradedBrandFollowsTheChartOnlyWhileNothingIsHeld) {
    // Not started counts as holding nothing, so the change is accepted.
    EXPECT_TRUE(m_sim.ChangeBrand("6758")); // not started
    EXPECT_EQ(m_sim.GetBrand(), "6758");
    m_sim.ChangeBrand("7203");
    StartOn(20250303);

    // The chart moved on without a message: the step takes its brand.
    m_charted = "6758";
    EXPECT_EQ(StepFrom(20250303).message, "取引銘柄を変更しました");
    EXPECT_EQ(m_sim.GetBrand(), "6758");

    m_charted = "7203";
    EXPECT_TRUE(m_sim.ChangeBrand("7203"));
    m_sim.OpenPosition(false, "100");
    // While a position is held the change returns false and the traded brand stays.
    EXPECT_FALSE(m_sim.ChangeBrand("6758"));
    EXPECT_EQ(m_sim.GetBrand(), "7203");

    // Holding, the step brings the chart back to the traded brand.
    m_charted = "6758";
    m_recorder.messages.clear();
    StepFrom(20250304);
    // RefreshViews is sent first, then CandleChangeBrand with the traded brand, both with the
    // dialog as sender.
    EXPECT_EQ(m_recorder.messages, (std::vector<BusRecorder::Message>{
                                       {"RefreshViews", &m_dialog, ""},
                                       {"CandleChangeBrand", &m_dialog, "7203"},
                                   }));
}

TEST_F(TrainingTest, AFundShareSizesTheUnitsWithinOneAndTheLimit) {
    m_data.AddBrand("8001", "一円商事", CChart{Ohlc(20250303, 1, 1, 1, 1)});
    const struct {
        const char* code;
        int pct, lev;
        const char* units;
    } cases[] = {
        {"6758", 50, 2, "500"}, // 2,000 a unit
        {"6758", 1, 1, "5"},
        {"6758", 50, 0, "1"}, // no leverage: at least one unit
        {"6758", 0, 5, ""},   // fixed units: the edit stays
        {"8001", 100, 100, "10,000,000"},
        {"9984", 50, 2, ""}, // no price
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.pct << "% x" << c.lev);
        m_sim.ChangeBrand(c.code);
        const TrainingFields fields = m_sim.GetFields(c.pct, c.lev);
        EXPECT_EQ(fields.unitsToTrade, c.units);
        EXPECT_EQ(fields.resetLeverage, c.pct == 0);
        EXPECT_EQ(fields.unitsEnabled, c.pct == 0);
        // A share of 0 means fixed units: the units edit is enabled, the leverage is disabled and
        // it is reset.
        EXPECT_EQ(fields.leverageEnabled, c.pct != 0);
    }
}

TEST_F(TrainingTest, TheButtonsFollowTheState) {
    auto buttons = [this] {
        const TrainingFields f = m_sim.GetFields(0, 0);
        return std::vector<bool>{f.longEnabled, f.shortEnabled, f.exitEnabled};
    };
    // The buttons are long, short and exit. None is enabled before the start.
    EXPECT_EQ(buttons(), (std::vector<bool>{false, false, false}));
    StartOn(20250303);
    EXPECT_EQ(buttons(), (std::vector<bool>{true, true, false}));
    m_sim.OpenPosition(true, "1");
    // Holding long allows adding to the long and exiting, but not going short.
    EXPECT_EQ(buttons(), (std::vector<bool>{true, false, true}));
    // The disabled side does nothing when called all the same.
    EXPECT_FALSE(m_sim.OpenPosition(false, "1").refresh);
    m_sim.ClosePosition();
    m_sim.OpenPosition(false, "1");
    EXPECT_EQ(buttons(), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(m_sim.GetFields(0, 0).brandName, "トヨタ自動車");
}

TEST_F(TrainingTest, PickingADateAndEndingMoveTheCutOffAndRefreshTheViews) {
    // Picking a date moves the cut-off and the current price without starting a training. 1100 is
    // 7203's close on the 4th.
    m_sim.PickDate(CDate(20250304));
    EXPECT_EQ(CutOff(), 20250304);
    EXPECT_EQ(m_sim.GetPrice(), 1100);

    // Ending brings back "MaxDate", not an empty date.
    CSettingsDocument::GetInstance().GetSection("Config").Set("MaxDate", 20250305);
    m_sim.End(true);
    EXPECT_EQ(CutOff(), 20250305);
    // Without the key the default cuts nothing.
    CSettingsDocument::GetInstance().GetSection("Config").erase("MaxDate");
    m_sim.End(false);
    // Without "MaxDate" nothing is cut, so the chart reaches its last bar on the 10th. Two
    // RefreshViews are counted over the pick and both ends.
    EXPECT_EQ(m_data.pool.GetDailyChart("7203", 0)->GetLastDate().ToInt(), 20250310);
    EXPECT_EQ(m_recorder.Count("RefreshViews"), 2);
}

TEST(TrainingChecks, EditEntriesAreCheckedWhenTheyLoseTheFocus) {
    const char* kUnits = "取引数量は1以上の整数を入力してください";
    const char* kLimit = "イグジット指値は未入力か正の実数を入力してください";
    const char* kStop = "イグジット逆指値は未入力か正の実数を入力してください";
    const struct {
        const char* text;
        const char* units;
        const char* exit; // "" when fine, else "x" for the box
    } cases[] = {
        {"", kUnits, ""},    {"0", kUnits, ""}, {"1.5", kUnits, ""}, {"abc", kUnits, ""},
        {"-1", kUnits, "x"}, {"1", "", ""},     {"1,000", "", ""},   {"12.5", kUnits, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CTrainingSimulator::CheckQuantity(c.text), c.units);
        EXPECT_EQ(CTrainingSimulator::CheckExitLimit(c.text), *c.exit ? kLimit : "");
        EXPECT_EQ(CTrainingSimulator::CheckExitStop(c.text), *c.exit ? kStop : "");
    }
    // The colour code is chosen by the sign of the figure: one value for positive, another for
    // negative, and 0 for zero.
    EXPECT_EQ(CTrainingSimulator::UnrealisedColour("1,234"), 255);
    EXPECT_EQ(CTrainingSimulator::UnrealisedColour("-1"), 16711680);
    EXPECT_EQ(CTrainingSimulator::UnrealisedColour("0"), 0);
}

} // namespace
