// The training simulator's rules: the cut-off date of the stock pool moves one
// trading day per step, trades fill at the close of the last day the views
// show, and exit orders fill on the next day's bar.
#include "app/TrainingSimulator.h"

#include "core/MessageBus.h"
#include "core/SettingsDocument.h"
#include "core/StockPool.h"
#include "core/TextUtil.h"

#include <algorithm>
#include <cmath>

namespace {

// Shown in a box when the brand has no daily bars under the cut-off date; Step, OpenPosition and
// ClosePosition all use it.
constexpr const char* kNoChartData = "チャートデータのある銘柄を選択してください";
constexpr const char* kNoPastStart =
    "トレーニング開始日を過去の日付で入力してから＞ボタンを押してください";

constexpr int kRed = 255;       // 0x00BBGGRR
constexpr int kBlue = 16711680; // 0x00BBGGRR

// An outcome that asks the dialog to refresh every field and put `message` on the message line,
// with no box and no end.
TrainingOutcome Refresh(String message) {
    TrainingOutcome outcome;
    outcome.refresh = true;
    outcome.message = std::move(message);
    return outcome;
}

// An outcome that only shows a box: `refresh` stays false, so the fields keep their values.
TrainingOutcome Box(String text) {
    TrainingOutcome outcome;
    outcome.box = std::move(text);
    return outcome;
}

} // namespace

CDate ConfiguredCutOffDate() {
    const CVariantMap& config = CSettingsDocument::GetInstance().GetSection("Config");
    return CDate(config.Get("MaxDate", 99991231).ToString().c_str());
}

CTrainingSimulator::CTrainingSimulator(const void* sender, std::function<String()> chartBrand)
    : CTrainingSimulator(sender, std::move(chartBrand), CStockPool::GetInstance(),
                         CMessageBus::GetInstance()) {}

CTrainingSimulator::CTrainingSimulator(const void* sender, std::function<String()> chartBrand,
                                       CStockPool& pool, CMessageBus& bus)
    : m_sender(sender), m_chartBrand(std::move(chartBrand)), m_pool(pool), m_bus(bus) {}

void CTrainingSimulator::Reset() {
    m_state = kTrainingNotStarted;
    m_capital = kStartCapital;
    m_units = 0;
    m_averagePrice = 0;
    m_brand = m_chartBrand();
}

double CTrainingSimulator::GetPrice() const {
    // A null or empty chart gives 0, and every caller treats a price of 0 or less as no price
    // data.
    const ChartPtr chart = m_pool.GetDailyChart(m_brand, 0);
    return chart && !chart->empty() ? chart->back().close : 0;
}

TrainingOutcome CTrainingSimulator::Step(const CDate& pickerDate, const String& limitText,
                                         const String& stopText) {
    const ChartPtr chart = m_pool.GetDailyChart(m_brand, 0);
    // Checked first, so a brand without bars leaves the state, the brand and the cut-off date as
    // they were.
    if (!chart || chart->empty()) return Box(kNoChartData);
    const double price = chart->back().close;
    const double limit = ParseDouble(limitText);
    const double stop = ParseDouble(stopText);
    // Exit orders on the wrong side of the close would fill at once.
    if (price > 0 && IsHolding()) {
        const bool isLong = m_state == kTrainingLong;
        // For a long, the limit must lie above the close and the stop below it; a short needs the
        // reverse. A limit or stop of 0 or less counts as no order and is not checked.
        if (limit > 0 && (isLong ? price >= limit : limit >= price))
            return Box(isLong ? "イグジット指値は現在価格よりも大きくしてください"
                              : "イグジット指値は現在価格よりも小さくしてください");
        if (stop > 0 && (isLong ? stop >= price : price >= stop))
            return Box(isLong ? "イグジット逆指値は現在価格よりも小さくしてください"
                              : "イグジット逆指値は現在価格よりも大きくしてください");
    }

    // A date box whose text names no day has no day to start after: the
    // brand's first bar would be taken in its place.
    if (m_state == kTrainingNotStarted && pickerDate.IsEmpty()) return Box(kNoPastStart);
    CDate date = pickerDate;
    // The training starts on, or moves to, the day after the date passed in. For example, a Friday
    // becomes Saturday, and the lookup below lands on the next day that has a bar.
    date.NextDay();
    // Before the start, the brand is taken from the chart so that the lookup runs on the brand the
    // user is looking at.
    if (m_state == kTrainingNotStarted) m_brand = m_chartBrand();
    const ChartPtr whole = m_pool.GetDailyChart(m_brand, 0, true);
    int index = 0;
    if (!whole || !whole->FindIndex(date.ToInt(), index, kFindAtOrAfter)) {
        // With no bar found, a training that has not started gets the start box again, while a
        // running one has reached its newest data and ends.
        if (m_state == kTrainingNotStarted) return Box(kNoPastStart);
        TrainingOutcome outcome = Box("最新日のデータに達したのでトレーニング終了です");
        outcome.end = true;
        return outcome;
    }
    date = (*whole)[index].date;
    // The cut-off moves and the views refresh before the charted brand is read and the orders are
    // filled, so both see the new day.
    m_pool.SetCutOffDate(date);
    SendRefresh();

    TrainingOutcome outcome = Refresh(String());
    outcome.steppedTo = date;
    // This is read after the refresh, so a chart that changed brand shows up here.
    const String charted = m_chartBrand();
    switch (m_state) {
    case kTrainingNotStarted:
        m_capital = kStartCapital;
        m_brand = charted;
        m_units = 0;
        m_averagePrice = 0;
        // The first step only sets up a flat account and fills no orders.
        m_state = kTrainingFlat;
        outcome.message = "トレーニングモードを開始しました";
        break;
    case kTrainingFlat:
        if (charted != m_brand) {
            m_brand = charted;
            outcome.message = "取引銘柄を変更しました";
        }
        break;
    case kTrainingLong:
    case kTrainingShort:
        // A held brand stays charted.
        if (charted != m_brand)
            m_bus.Send("CandleChangeBrand", m_sender, CVariantMap("Brand", m_brand));
        // The exit orders are filled on the bar of the day just stepped to, for the held brand and
        // not the charted one.
        outcome.message = FillExitOrders(limit, stop);
        break;
    }
    return outcome;
}

String CTrainingSimulator::FillExitOrders(double limit, double stop) {
    const ChartPtr chart = m_pool.GetDailyChart(m_brand, 0);
    if (!chart || chart->empty()) return String();
    const CDayRecord& bar = chart->back();
    const bool hasLimit = limit > 0;
    const bool hasStop = stop > 0;
    // The first order the bar reaches fills: at the open when the bar opens
    // beyond it, else at the order's own price.
    struct Fill {
        double price = 0;
        bool byStop = false;
    } fill;
    // Order of checks for a long: a gap open through the stop, then a gap open through the limit,
    // then a stop touched by the low, then a limit touched by the high. For example, with stop 95,
    // limit 110 and a bar of open 100, low 94, high 105, the first two checks fail and the stop
    // fills at 95. When a bar reaches both orders, the stop wins.
    if (m_state == kTrainingLong) {
        if (hasStop && stop >= bar.open)
            fill = {bar.open, true};
        else if (hasLimit && bar.open >= limit)
            fill = {bar.open, false};
        else if (hasStop && stop >= bar.low)
            fill = {stop, true};
        else if (hasLimit && bar.high >= limit)
            fill = {limit, false};
    } else {
        // The mirror image for a short: the stop lies above the price, and the limit lies below
        // it.
        if (hasStop && bar.open >= stop)
            fill = {bar.open, true};
        else if (hasLimit && limit >= bar.open)
            fill = {bar.open, false};
        else if (hasStop && bar.high >= stop)
            fill = {stop, true};
        else if (hasLimit && limit >= bar.low)
            fill = {limit, false};
    }
    // A price of 0 means no order was reached; this relies on the orders being positive, which the
    // `> 0` flags above ensure.
    if (fill.price == 0) return String();
    const double profit = Settle(fill.price);
    return "価格 " + FormatNumber(fill.price, true) + " で" + (fill.byStop ? "逆指値" : "指値") +
           "にかかり損益は " + FormatDoubleThousands(profit) + " でした";
}

TrainingOutcome CTrainingSimulator::OpenPosition(bool isLong, const String& unitsText) {
    const TrainingState state = isLong ? kTrainingLong : kTrainingShort;
    // Adding to the opposite side, or trading before the start, returns an empty outcome: no
    // refresh, no box.
    if (m_state != kTrainingFlat && m_state != state) return TrainingOutcome();
    const int n = ParseInt(unitsText);
    if (n < 1) return Refresh("取引枚数が正しくセットされていません");
    if (m_units + n > kMaxUnits) return Refresh("総建玉が10,000,000枚を超える取引はできません");
    const double price = GetPrice();
    if (price <= 0) return Box(kNoChartData);
    // The weighted average of the held and new units. For example, 100 units at 200 plus 300 at
    // 220 gives (20000 + 66000) / 400 = 215.
    m_averagePrice = (m_units * m_averagePrice + n * price) / (m_units + n);
    m_units += n;
    m_state = state;
    return Refresh("価格 " + FormatNumber(price, true) + " で " + IntToString(n) + " 枚" +
                   (isLong ? "ロング" : "ショート") + "しました");
}

TrainingOutcome CTrainingSimulator::ClosePosition() {
    if (!IsHolding()) return TrainingOutcome();
    const double price = GetPrice();
    if (price <= 0) return Box(kNoChartData);
    const double profit = Settle(price);
    TrainingOutcome outcome;
    if (profit > 0)
        outcome = Refresh(FormatDoubleThousands(profit) + " の利益確定しました");
    else if (profit < 0)
        outcome = Refresh(FormatDoubleThousands(-profit) + " の損切しました");
    else
        outcome = Refresh("同値撤退しました");
    // Bankruptcy is judged after the profit is booked. The outcome then carries the refresh, the
    // box and the end together.
    if (m_capital <= 0) {
        outcome.box = "破産したのでトレーニング終了です";
        outcome.end = true;
    }
    return outcome;
}

bool CTrainingSimulator::ChangeBrand(const String& code) {
    // While a position is open, the traded brand is kept, so the profit is always taken on the
    // brand that was bought.
    if (IsHolding()) return false;
    m_brand = code;
    return true;
}

void CTrainingSimulator::PickDate(const CDate& date) {
    m_pool.SetCutOffDate(date);
    SendRefresh();
}

void CTrainingSimulator::End(bool refreshViews) {
    // Whatever date the training reached, the pool goes back to the date from the settings.
    m_pool.SetCutOffDate(ConfiguredCutOffDate());
    if (refreshViews) SendRefresh();
}

double CTrainingSimulator::ProfitAt(double price) const {
    // The product is floored before a short's sign is flipped. For example, 100 units long from
    // 250.5 to 260 gives floor(950) = 950, and a short product of -12.3 floors to -13 and books
    // +13.
    const double profit = std::floor((price - m_averagePrice) * m_units);
    return m_state == kTrainingShort ? -profit : profit;
}

double CTrainingSimulator::Settle(double price) {
    const double profit = ProfitAt(price);
    m_capital += profit;
    m_state = kTrainingFlat;
    m_units = 0;
    // The state is left flat, not not-started, so the next step goes on from the current day.
    m_averagePrice = 0;
    return profit;
}

TrainingFields CTrainingSimulator::GetFields(int pct, int lev) const {
    TrainingFields fields;
    const double price = GetPrice();
    double unrealised = 0;
    if (IsHolding()) {
        // This is kept unrounded here and floored only for display below.
        unrealised = (price - m_averagePrice) * m_units;
        if (m_state == kTrainingShort) unrealised = -unrealised;
    }
    if (pct != 0 && price > 0) {
        // Held within 1 and the position limit before it becomes an int.
        const double units =
            std::clamp(std::floor(pct * m_capital / 100 * lev / price), 1.0, double(kMaxUnits));
        fields.unitsToTrade = FormatIntThousands(static_cast<int>(units));
    }
    fields.resetLeverage = pct == 0;
    if (const CBrandRecord* record = m_pool.GetBrandRecord(m_brand))
        fields.brandName = record->name;
    fields.capital = FormatDoubleThousands(std::floor(m_capital));
    fields.unrealised = FormatDoubleThousands(std::floor(unrealised));
    fields.position = FormatDoubleThousands(m_units);
    if (m_averagePrice > 0) fields.averagePrice = FormatNumber(m_averagePrice, true);
    // The colour follows the displayed, already floored text, so it matches what the field shows.
    fields.unrealisedColour = UnrealisedColour(fields.unrealised);
    fields.unitsEnabled = pct == 0;
    fields.leverageEnabled = pct != 0;
    fields.exitEnabled = IsHolding();
    fields.longEnabled = m_state == kTrainingFlat || m_state == kTrainingLong;
    fields.shortEnabled = m_state == kTrainingFlat || m_state == kTrainingShort;
    return fields;
}

String CTrainingSimulator::CheckQuantity(const String& text) {
    const double units = ParseDouble(text);
    // Fractions such as 2.5 and any value below 1 are refused.
    if (units < 1 || units != std::floor(units)) return "取引数量は1以上の整数を入力してください";
    return String();
}

String CTrainingSimulator::CheckExitLimit(const String& text) {
    // Zero passes, and Step and FillExitOrders read it as no limit.
    if (ParseDouble(text) < 0) return "イグジット指値は未入力か正の実数を入力してください";
    return String();
}

String CTrainingSimulator::CheckExitStop(const String& text) {
    if (ParseDouble(text) < 0) return "イグジット逆指値は未入力か正の実数を入力してください";
    return String();
}

int CTrainingSimulator::UnrealisedColour(const String& text) {
    const int value = ParseInt(text);
    return value > 0 ? kRed : value < 0 ? kBlue : 0;
}

void CTrainingSimulator::SendRefresh() const {
    m_bus.Send("RefreshViews", m_sender);
}
