// Synthetic brands, prices, splits and margin balances: seeded random walks on
// the exchange calendar, stored through the same writers as the database tool.
#include "tools/samplegen/SampleData.h"

#include "core/Brand.h"
#include "core/Chart.h"
#include "core/ChartLoader.h"
#include "core/DBRows.h"
#include "core/FilePath.h"
#include "core/Divide.h"
#include "core/Margin.h"
#include "core/PrivateBrand.h"
#include "core/QuickDB.h"
#include "core/Ranzel3.h"
#include "dbtool/ChartSaverFile.h"
#include "dbtool/MarginSaverFile.h"
#include "platform/fs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// splitmix64: tiny, and the same sequence on every platform, unlike the
// standard distributions.
class Random {
public:
    // The seed becomes the whole state, so equal seeds give equal sequences.
    explicit Random(uint64_t seed) : m_state(seed) {}

    // Each call advances the state by a fixed odd constant and then scrambles it with two
    // xor-shift-multiply rounds.
    uint64_t Next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // The top 53 bits are scaled by 2 to the power -53, which fills a double's mantissa exactly
    // and never reaches 1.
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; } // [0, 1)
    double Between(double low, double high) { return low + (high - low) * Uniform(); }
    // This is uniform in the logarithm. From 150 to 8000, half the draws fall below the geometric
    // mean of about 1095.
    double LogBetween(double low, double high) {
        return std::exp(Between(std::log(low), std::log(high)));
    }
    // Taken modulo n, so the result lies from 0 to n-1. An n of 0 or below gives 0 without
    // consuming a draw.
    int Below(int n) { return n > 0 ? static_cast<int>(Next() % static_cast<uint64_t>(n)) : 0; }
    bool Chance(double p) { return Uniform() < p; }
    // Box-Muller with two draws per call. Using 1 - Uniform keeps the logarithm's argument above
    // 0.
    double Normal() {
        const double u = 1.0 - Uniform(); // (0, 1]
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * Uniform());
    }

private:
    uint64_t m_state;
};

// Folds two values into one well-spread seed, using a single step of the generator.
uint64_t Mix(uint64_t a, uint64_t b) {
    return Random(a * 0x100000001B3ULL ^ b).Next();
}

// Hashing the code lets a brand's seed depend only on the options seed and its own code, not on
// which other brands are planned.
uint64_t CodeHash(const String& code) {
    uint64_t h = 0xCBF29CE484222325ULL; // FNV-1a
    for (unsigned char c : code)
        h = (h ^ c) * 0x100000001B3ULL;
    return h;
}

// Everything a brand's series are drawn from.
struct BrandPlan {
    CBrandRecord record;
    uint64_t seed = 0;
    int firstDay = 0;    // index into the trading days of the first bar
    double level = 1000; // split-adjusted price at the first bar
    double sigma = 0.02; // daily volatility of the close
    double step = 0;     // fixed price step; 0 means the exchange's steps for stocks
    double volume = 0;   // typical split-adjusted daily volume; 0 trades none
    // Volumes are rounded to a multiple of this and are never less than one unit on a traded day.
    double volumeUnit = 1;
    double zeroBarChance = 0; // days without a trade, stored as all-zero bars
    int missingDays = 0;      // business days left out of the file
    // Only brands with this set get a margin file and an entry in quickmg2.dat.
    bool margin = false;
    double buyDays = 0; // margin balances in days of typical volume
    double sellDays = 0;
    CDivide splits; // ascending; raw prices before a split are higher by its ratio
};

struct Business {
    const char* name;
    const char* const stems[3];
};

// PlanStock picks the last entry only for the rare brand without a business. The draw for all
// others excludes it.
const Business kBusinesses[] = {
    {"水産・農林業", {"水産", "漁業", "農産"}},
    {"鉱業", {"鉱業", "資源", "石油開発"}},
    {"建設業", {"建設", "工務店", "住建"}},
    {"食料品", {"食品", "製菓", "乳業"}},
    {"繊維製品", {"紡績", "繊維", "織物"}},
    {"パルプ・紙", {"製紙", "紙業", "パルプ"}},
    {"化学", {"化学", "化成", "化学工業"}},
    {"医薬品", {"製薬", "薬品", "ファーマ"}},
    {"石油・石炭製品", {"石油", "石油精製", "燃料"}},
    {"ゴム製品", {"ゴム", "ゴム工業", "タイヤ"}},
    {"ガラス・土石製品", {"窯業", "硝子", "セメント"}},
    {"鉄鋼", {"製鉄", "鋼業", "製鋼"}},
    {"非鉄金属", {"金属鉱業", "電線", "軽金属"}},
    {"金属製品", {"金属", "製作所", "工機"}},
    {"機械", {"機械", "機工", "精機"}},
    {"電気機器", {"電機", "電子", "電気"}},
    {"輸送用機器", {"自動車", "重工", "車体"}},
    {"精密機器", {"光学", "計器", "精密"}},
    {"その他製品", {"製作所", "楽器", "工芸"}},
    {"電気・ガス業", {"電力", "ガス", "エネルギー"}},
    {"陸運業", {"運輸", "鉄道", "急行"}},
    {"海運業", {"海運", "汽船", "船舶"}},
    {"空運業", {"航空", "エアライン", "航空サービス"}},
    {"倉庫・運輸関連業", {"倉庫", "物流", "運輸倉庫"}},
    {"情報・通信業", {"システム", "ソフト", "通信"}},
    {"卸売業", {"商事", "物産", "通商"}},
    {"小売業", {"百貨店", "ストア", "商店"}},
    {"銀行業", {"銀行", "信託銀行", "フィナンシャルグループ"}},
    {"証券、商品先物取引業", {"証券", "証券ホールディングス", "先物"}},
    {"保険業", {"生命", "損害保険", "保険"}},
    {"その他金融業", {"リース", "ファイナンス", "クレジット"}},
    {"不動産業", {"不動産", "地所", "住宅"}},
    {"サービス業", {"サービス", "コンサルティング", "企画"}},
    {"業種なし", {"ホールディングス", "産業", "グループ"}},
};
constexpr int kBusinessCount = static_cast<int>(std::size(kBusinesses));

const char* const kNamePrefixes[] = {
    "日本", "東洋",   "大和",   "三協",   "北海",       "中央",     "富士",       "昭和",
    "平和", "東邦",   "関西",   "新日本", "太平洋",     "大成",     "共栄",       "明治",
    "大正", "朝日",   "旭",     "光",     "丸和",       "山陽",     "九州",       "東北",
    "中部", "北陸",   "四国",   "千代田", "横浜",       "神戸",     "京都",       "大阪",
    "札幌", "さくら", "みらい", "あおば", "グローバル", "ネクスト", "サンライズ", "名古屋",
};

const char* const kEtfIssuers[] = {"上場インデックスファンド", "ネクストファンズ", "ダイワ上場投信",
                                   "ＭＡＸＩＳ", "ｉシェアーズ"};
const char* const kEtfIndexes[] = {"日経225",    "TOPIX",      "JPX日経400",   "米国S&P500",
                                   "全世界株式", "金価格連動", "米国債7-10年", "高配当50",
                                   "銀行業",     "不動産"};
const char* const kReitPrefixes[] = {"日本", "東京",   "ジャパン",     "グローバル", "大和",
                                     "三協", "さくら", "ユナイテッド", "インベスコ", "サンライズ"};
const char* const kReitKinds[] = {"リート投資法人", "不動産投資法人", "ホテルリート投資法人",
                                  "ロジスティクス投資法人", "レジデンシャル投資法人"};

// The weights of kMarkets add up to 1.0. capLow and capHigh bound a log-uniform market
// capitalisation.
struct Market {
    const char* name;
    double weight;
    double capLow, capHigh; // market capitalisation in yen
};
// Index 2 must stay the growth market, because kGrowthMarket refers to it by position.
const Market kMarkets[] = {
    {"東証プライム", 0.45, 5e10, 5e12}, {"東証スタンダード", 0.35, 3e9, 1e11},
    {"東証グロース", 0.14, 2e9, 5e10},  {"名証メイン", 0.03, 2e9, 5e10},
    {"札証", 0.015, 1e9, 2e10},         {"福証", 0.015, 1e9, 2e10},
};

// The two new-style codes of recent listings.
const char* const kLetterCodes[] = {"130A", "285A"};

// Values for specific pseudo-brand codes. A pseudo-brand not listed here keeps level 1000, step
// 0.01, sigma 0.01 and no volume.
struct PseudoLevel {
    int code;
    double level, step, sigma, volume;
};
const PseudoLevel kPseudoLevels[] = {
    {1001, 38000, 0.01, 0.012, 1.5e9}, {1002, 2700, 0.01, 0.011, 1.8e9},
    {1003, 160, 0.01, 0.010, 8e7},     {1004, 42000, 0.01, 0.010, 3e8},
    {1051, 38000, 10, 0.013, 4e4},     {1101, 150, 0.001, 0.005, 0},
    {1102, 162, 0.001, 0.005, 0},      {1103, 190, 0.001, 0.006, 0},
    {1104, 98, 0.001, 0.006, 0},       {1105, 90, 0.001, 0.006, 0},
    {1106, 110, 0.001, 0.005, 0},      {1107, 8.3, 0.001, 0.008, 0},
    {1108, 170, 0.001, 0.005, 0},      {1109, 19.2, 0.001, 0.004, 0},
};

// To a multiple of the unit; a unit below 1 is taken as its reciprocal
// count, so that 0.1 steps give the double nearest to the decimal value.
double RoundTo(double value, double unit) {
    // For example, RoundTo(123.456, 0.1) gives perOne 10 and round(1234.56) / 10 = 123.5.
    // RoundTo(56789, 1000) gives 57000.
    if (unit >= 1) return std::round(value / unit) * unit;
    const double perOne = std::round(1 / unit);
    return std::round(value * perOne) / perOne;
}

// Never below one step: a traded price is never 0.
double RoundPrice(double price, double step) {
    // A price of 0.3 with step 1 rounds to 0 and is lifted to 1.
    return std::max(step, RoundTo(price, step));
}

// The trading days from `years` years before the last business day on or
// before `lastDate`, up to it.
std::vector<CDate> TradingDays(int lastDate, int years) {
    CDate last(lastDate);
    // Weekends and holidays are moved back, so the range always ends on a trading day.
    if (!last.IsBusinessDay()) last.PrevBusinessDay();
    CDate first;
    first.year = last.year - years;
    first.month = last.month;
    // The day is clamped to the earlier month's length: 29 February minus one year becomes 28
    // February.
    first.day = std::min(last.day, CDate::DaysInMonth(last.month, first.year));
    if (!first.IsBusinessDay()) first.NextBusinessDay();
    std::vector<CDate> days;
    // Both ends are included. The loop steps by business day, so the vector holds only trading
    // days, in ascending order.
    for (CDate d = first; d.ToInt() <= last.ToInt(); d.NextBusinessDay())
        days.push_back(d);
    return days;
}

// Indexes of the days that close a Sunday-to-Saturday week, the dates of the
// weekly margin balances. A week still open on the last day has none.
std::vector<int> WeekCloseDays(const std::vector<CDate>& days) {
    std::vector<int> result;
    // A day closes its week when its weekday number plus the gap to the next trading day passes 6.
    // With Sunday as 0, a Friday followed by a Monday gives 5 + 3 = 8.
    for (size_t i = 0; i < days.size(); ++i) {
        CDate next = days[i];
        if (i + 1 < days.size())
            next = days[i + 1];
        else
            next.NextBusinessDay();
        if (days[i].GetWeekday() + next.DiffDays(days[i]) > 6)
            result.push_back(static_cast<int>(i));
    }
    return result;
}

// The product of the ratios of the splits dated after a day, for days asked
// in ascending order: what turns an adjusted value into the stored one.
class SplitFactor {
public:
    // The factor starts as the product of every ratio, which is the multiplier for days before the
    // first split. Splits 2 and 3 give 6.
    explicit SplitFactor(const CDivide& splits) : m_splits(splits) {
        for (const CDivideRecord& split : splits)
            m_factor *= split.ratio;
    }
    // Splits dated on or before the day are divided out and never revisited, so the days asked
    // must not go backwards. With splits 2 then 3, days before, between and after them give 6, 3
    // and 1.
    double At(const CDate& day) {
        while (m_next < m_splits.size() && m_splits[m_next].date.ToInt() <= day.ToInt())
            m_factor /= m_splits[m_next++].ratio;
        return m_factor;
    }

private:
    // A reference: the CDivide must outlive this object. Both callers pass the plan's splits.
    const CDivide& m_splits;
    size_t m_next = 0;
    double m_factor = 1;
};

// Decides every brand: codes, master data, listing day, splits and the
// parameters of its series.
class Planner {
public:
    // The planner's own stream comes from the options seed mixed with a constant, apart from the
    // per-brand seeds used for the series.
    Planner(const SampleDataOptions& options, const std::vector<CDate>& days)
        : m_options(options), m_days(days), m_random(Mix(options.seed, 0x5EED)) {}

    // Pseudo-brands and listed brands in code order.
    std::vector<BrandPlan> Plan() {
        std::vector<BrandPlan> plans;
        PlanPseudoBrands(plans);
        const int n = m_options.brands;
        const bool mixed = n >= 8;
        // With 100 brands: 6 ETFs, 4 REITs and 2 letter codes leave 88 stocks. With 8 brands: 1, 1
        // and 2 leave 4. Below 8 brands, all are stocks. Pseudo-brands come on top of n.
        const int etfs = mixed ? std::max(1, n / 16) : 0;
        const int reits = mixed ? std::max(1, n / 24) : 0;
        const int letters = mixed ? static_cast<int>(std::size(kLetterCodes)) : 0;
        const int stocks = n - etfs - reits - letters;

        for (int k = 0; k < etfs; ++k)
            plans.push_back(PlanEtf(FormatText("%d", kEtfFirst + k * (kEtfCodes / etfs)), k));
        for (int k = 0; k < reits; ++k)
            plans.push_back(PlanReit(FormatText("%d", ReitNumber(k))));
        const std::vector<int> numbers = FreeStockNumbers(reits);
        for (int k = 0; k < stocks; ++k) {
            // An index proportional to k spreads the stocks over the whole free range instead of
            // packing them at 1301.
            const size_t pick =
                static_cast<size_t>(k) * numbers.size() / static_cast<size_t>(stocks);
            plans.push_back(PlanStock(FormatText("%d", numbers[pick]), k, false));
        }
        for (int k = 0; k < letters; ++k)
            plans.push_back(PlanStock(kLetterCodes[k], stocks + k, true));
        // Sorted as strings. The numeric codes all have four digits, so among them this is numeric
        // order.
        std::sort(plans.begin(), plans.end(), [](const BrandPlan& a, const BrandPlan& b) {
            return a.record.code < b.record.code;
        });
        return plans;
    }

private:
    // ETFs take 1305 to 1699; REITs 8951 to 8999 and then 3400 upwards.
    static constexpr int kEtfFirst = 1305;
    static constexpr int kEtfCodes = 395;
    static constexpr int kReitFirst = 8951;
    static constexpr int kReitCodes = 49;
    static constexpr int kReitOverflowFirst = 3400;

    // With k = 48 this gives 8999; with k = 49 it overflows to 3400.
    static int ReitNumber(int k) {
        return k < kReitCodes ? kReitFirst + k : kReitOverflowFirst + k - kReitCodes;
    }

    // Four-digit numbers left for ordinary stocks, in ascending order.
    static std::vector<int> FreeStockNumbers(int reits) {
        std::vector<int> numbers;
        for (int number = 1301; number <= 9999; ++number) {
            if (number >= kEtfFirst && number < kEtfFirst + kEtfCodes) continue;
            if (number >= kReitFirst && number < kReitFirst + std::min(reits, kReitCodes)) continue;
            if (number >= kReitOverflowFirst && number < kReitOverflowFirst + reits - kReitCodes)
                continue;
            numbers.push_back(number);
        }
        return numbers;
    }

    // Pseudo-brands take their codes and names from the CPrivateBrand registry. They trade in
    // single units and get no margin file, because Listed is not used for them.
    void PlanPseudoBrands(std::vector<BrandPlan>& plans) {
        std::map<int, CPrivateBrandEntry> entries;
        CPrivateBrand::GetInstance().GetAll(entries);
        for (const auto& [code, entry] : entries) {
            BrandPlan plan;
            plan.record.code = FormatText("%d", code);
            plan.record.category = entry.category;
            plan.record.name = entry.name;
            plan.record.tradeUnit = 1;
            plan.seed = Mix(m_options.seed, CodeHash(plan.record.code));
            plan.step = 0.01;
            plan.sigma = 0.01;
            // The loop does not stop at a match. Any listed code replaces the defaults set just
            // above.
            for (const PseudoLevel& known : kPseudoLevels) {
                if (known.code != code) continue;
                plan.level = known.level;
                plan.step = known.step;
                plan.sigma = known.sigma;
                plan.volume = known.volume;
            }
            plans.push_back(plan);
        }
    }

    // These parts are common to ETFs, REITs and stocks. It makes exactly two draws from the
    // planner stream, for the margin balances.
    BrandPlan Listed(const String& code) {
        BrandPlan plan;
        plan.record.code = code;
        plan.seed = Mix(m_options.seed, CodeHash(code));
        plan.record.lending = 2;
        plan.margin = true;
        // The balances are a number of days of typical volume. For example, 4 buy days on a volume
        // of 100000 gives a buy balance of about 400000.
        plan.buyDays = m_random.Between(1, 8);
        plan.sellDays = m_random.Between(0.2, 2);
        return plan;
    }

    String UniqueName(const String& name) {
        String unique = name;
        // A repeated name becomes "name(2)", then "name(3)", and so on, until the set accepts it.
        for (int n = 2; !m_names.insert(unique).second; ++n)
            unique = FormatText("%s(%d)", name.c_str(), n);
        return unique;
    }

    template <size_t N> const char* Pick(const char* const (&texts)[N]) {
        return texts[m_random.Below(static_cast<int>(N))];
    }

    BrandPlan PlanEtf(const String& code, int k) {
        BrandPlan plan = Listed(code);
        plan.record.category = 2;
        plan.record.market = "東証ETF";
        plan.record.name = UniqueName(FormatText("%s %s", Pick(kEtfIssuers), Pick(kEtfIndexes)));
        // The trade unit cycles 1, 10, 100 by ETF index, and volumes are rounded to it.
        plan.record.tradeUnit = k % 3 == 0 ? 1 : (k % 3 == 1 ? 10 : 100);
        plan.volumeUnit = plan.record.tradeUnit;
        plan.level = m_random.LogBetween(1000, 30000);
        plan.sigma = m_random.Between(0.008, 0.015);
        plan.volume = m_random.LogBetween(2e3, 1e6);
        plan.record.sharesIssued = RoundTo(m_random.LogBetween(1e6, 1e8), 1000);
        plan.record.dividend = RoundTo(plan.level * m_random.Between(0.005, 0.025), 0.1);
        return plan;
    }

    BrandPlan PlanReit(const String& code) {
        BrandPlan plan = Listed(code);
        plan.record.category = 6;
        plan.record.market = "東証REIT";
        plan.record.name = UniqueName(FormatText("%s%s", Pick(kReitPrefixes), Pick(kReitKinds)));
        plan.record.tradeUnit = 1;
        plan.level = m_random.LogBetween(80000, 600000);
        plan.sigma = m_random.Between(0.008, 0.014);
        plan.volume = m_random.LogBetween(500, 2e4);
        plan.record.sharesIssued = RoundTo(m_random.LogBetween(1e5, 5e6), 1);
        plan.record.dividend = RoundTo(plan.level * m_random.Between(0.03, 0.05), 1);
        return plan;
    }

    const Market& PickMarket() {
        // One uniform draw is walked down the weights. Should rounding leave r past the last
        // weight, the first market is used.
        double r = m_random.Uniform();
        for (const Market& market : kMarkets) {
            if (r < market.weight) return market;
            r -= market.weight;
        }
        return kMarkets[0];
    }

    BrandPlan PlanStock(const String& code, int k, bool recent) {
        BrandPlan plan = Listed(code);
        plan.record.category = 1;
        // Market identity is tested by address, so the market must be taken from kMarkets itself,
        // not copied.
        const Market& market = recent ? kMarkets[kGrowthMarket] : PickMarket();
        const bool growth = &market == &kMarkets[kGrowthMarket];
        plan.record.market = market.name;
        // Now and then a brand whose page gave no usable business.
        const Business& business = m_random.Chance(0.025)
                                       ? kBusinesses[kBusinessCount - 1]
                                       : kBusinesses[m_random.Below(kBusinessCount - 1)];
        plan.record.business = business.name;
        plan.record.name =
            UniqueName(FormatText("%s%s%s", Pick(kNamePrefixes), Pick(business.stems),
                                  m_random.Chance(0.25) ? "ホールディングス" : ""));
        plan.record.tradeUnit = 100;
        plan.volumeUnit = 100;
        // Growth stocks are capped at a lower starting price and get a higher volatility below.
        plan.level = m_random.LogBetween(150, growth ? 3000 : 8000);
        plan.sigma = growth ? m_random.Between(0.025, 0.045) : m_random.Between(0.012, 0.025);
        plan.volume = RoundTo(m_random.LogBetween(5e3, 5e6), 100);
        // Thin brands, below 30000 shares a day, get days without trades.
        if (plan.volume < 3e4) plan.zeroBarChance = 0.03;
        const double lending = m_random.Uniform();
        // About 70% get lending 2, 20% get 1 and 10% get 0. Lending 0 means no margin file.
        plan.record.lending = lending < 0.7 ? 2 : (lending < 0.9 ? 1 : 0);
        plan.margin = plan.record.lending != 0;
        if (plan.record.lending == 1) plan.sellDays = 0; // no stock to borrow

        const double cap = m_random.LogBetween(market.capLow, market.capHigh);
        // For example, a capitalisation of 1e11 at a level of 2000 gives 5e7 shares.
        plan.record.sharesIssued = RoundTo(cap / plan.level, 1000);
        if (!growth && m_random.Chance(0.75))
            plan.record.dividend = RoundTo(plan.level * m_random.Between(0.005, 0.04), 0.5);
        plan.record.eps = RoundTo(plan.level / m_random.Between(6, 40), 0.01);
        plan.record.bps = RoundTo(plan.level / m_random.Between(0.4, 5), 0.01);

        const int dayCount = static_cast<int>(m_days.size());
        if (recent)
            plan.firstDay = std::max(0, dayCount - 40 - m_random.Below(200));
        else if (m_random.Chance(1.0 / 12))
            plan.firstDay = m_random.Below(std::max(1, dayCount - 60));
        // A few brands have gaps, few enough for the quick file's tolerance.
        if (k % 29 == 7 && k / 29 < kGappedBrands) plan.missingDays = 1 + m_random.Below(3);
        // The second stock always splits, so that every folder holds a split.
        if (k == 1 || m_random.Chance(1.0 / 6)) PlanSplits(plan, m_random.Chance(0.1) ? 2 : 1);
        return plan;
    }

    void PlanSplits(BrandPlan& plan, int count) {
        static const double kRatios[] = {2, 2, 2, 3, 3, 5, 10, 1.5};
        // Splits stay at least 20 days after listing and 5 days before the end. A brand listed too
        // late gets none.
        const int from = plan.firstDay + 20;
        const int to = static_cast<int>(m_days.size()) - 5;
        if (to <= from) return;
        // The set merges equal days, so two draws can yield a single split. It also keeps the
        // splits in ascending order, as SplitFactor requires.
        std::set<int> dayIndexes;
        for (int i = 0; i < count; ++i)
            dayIndexes.insert(from + m_random.Below(to - from));
        for (int day : dayIndexes) {
            const double ratio = kRatios[m_random.Below(static_cast<int>(std::size(kRatios)))];
            plan.splits.push_back({m_days[static_cast<size_t>(day)], ratio});
        }
    }

    static constexpr int kGrowthMarket = 2;
    static constexpr int kGappedBrands = 5;

    const SampleDataOptions& m_options;
    const std::vector<CDate>& m_days;
    Random m_random;
    std::set<String> m_names;
};

// The stored (unadjusted) daily bars of a brand.
CChart MakeBars(const BrandPlan& plan, const std::vector<CDate>& days) {
    // Bars come only from the plan and its seed, so a brand's prices do not change when other
    // brands are added.
    Random random(plan.seed);
    const int count = static_cast<int>(days.size());
    std::set<int> missing;
    for (int i = 0; i < plan.missingDays && count - plan.firstDay > 2; ++i)
        missing.insert(plan.firstDay + 1 + random.Below(count - plan.firstDay - 2));
    SplitFactor factor(plan.splits);
    CChart chart;
    chart.reserve(static_cast<size_t>(count - plan.firstDay));
    const double base = std::log(plan.level);
    double logClose = base;
    double previousClose = plan.level;
    for (int i = plan.firstDay; i < count; ++i) {
        // Every draw is made on every day, so a gap or a quiet day leaves the
        // rest of the series as it was.
        const double z = random.Normal();
        // A random walk in the logarithm, pulled back toward the starting level by 0.2% of the gap
        // each day.
        logClose += plan.sigma * z - 0.002 * (logClose - base);
        const double close = std::exp(logClose);
        // The open follows the previous close, including across skipped days, so the gaps look
        // like ordinary overnight moves.
        const double open = previousClose * std::exp(0.3 * plan.sigma * random.Normal());
        const double high =
            std::max(open, close) * std::exp(0.4 * plan.sigma * std::abs(random.Normal()));
        const double low =
            std::min(open, close) * std::exp(-0.4 * plan.sigma * std::abs(random.Normal()));
        const double volume =
            plan.volume * std::exp(0.35 * random.Normal()) * (1 + 0.5 * std::abs(z));
        // The first bar always trades.
        const bool noTrade = random.Chance(plan.zeroBarChance) && i > plan.firstDay;
        previousClose = close;
        // The factor is advanced on every day, missing ones included, so that At is asked about
        // ascending days.
        const double f = factor.At(days[static_cast<size_t>(i)]);
        if (missing.count(i)) continue;

        CDayRecord bar;
        bar.date = days[static_cast<size_t>(i)];
        if (!noTrade) {
            const double step =
                plan.step > 0 ? plan.step : GetTickSize(static_cast<int>(close * f));
            bar.open = RoundPrice(open * f, step);
            bar.close = RoundPrice(close * f, step);
            bar.high = std::max({RoundPrice(high * f, step), bar.open, bar.close});
            bar.low = std::min({RoundPrice(low * f, step), bar.open, bar.close});
            if (plan.volume > 0)
                bar.volume = std::max(plan.volumeUnit, RoundTo(volume / f, plan.volumeUnit));
        }
        // A day without trades is stored with all prices and the volume at zero, including
        // rawClose.
        bar.rawClose = bar.close;
        chart.push_back(bar);
    }
    return chart;
}

// The stored (unadjusted) weekly margin balances of a brand, from its second
// week of trading on.
CMargin MakeMargin(const BrandPlan& plan, const std::vector<CDate>& days,
                   const std::vector<int>& weekCloses) {
    // A separate stream for the balances, so that margin draws never shift the price series.
    Random random(Mix(plan.seed, 0x4D415247));
    SplitFactor factor(plan.splits);
    CMargin margin;
    double buyLog = 0;
    double sellLog = 0;
    for (int i : weekCloses) {
        // Balances start only from the first week that closes at least five days after listing.
        if (i < plan.firstDay + 5) continue;
        // Each log balance drifts back toward 0, which means toward volume times the plan's days.
        buyLog += 0.12 * random.Normal() - 0.05 * buyLog;
        sellLog += 0.15 * random.Normal() - 0.05 * sellLog;
        const CDate& day = days[static_cast<size_t>(i)];
        const double f = factor.At(day);
        CMarginRecord entry;
        entry.date = day;
        // For example, a volume of 100000, 4 buy days, buyLog 0 and factor 1 give 400000. A factor
        // of 2 before a split halves it.
        entry.buy = RoundTo(plan.volume * plan.buyDays * std::exp(buyLog) / f, 100);
        entry.sell = RoundTo(plan.volume * plan.sellDays * std::exp(sellLog) / f, 100);
        margin.push_back(entry);
    }
    return margin;
}

bool Fail(String* error, const String& text) {
    if (error) *error = text;
    return false;
}

bool FailWithDatabase(String* error, const char* what, const CRanzel3& db) {
    String diagnostic;
    db.GetLastError(&diagnostic);
    return Fail(error, FormatText("%s: %s", what, diagnostic.c_str()));
}

// The stock database as the database tool creates it: empty tables, the
// pseudo-brands, then the downloaded brands and splits.
bool WriteDatabase(const String& path, const std::vector<BrandPlan>& plans, String* error) {
    // The file is created first, then opened and given its tables. Each failure returns at once
    // with the database's own diagnostic.
    if (!CDBControl::CreateDatabase(path)) return Fail(error, "cannot create " + path);
    CRanzel3 db;
    if (!db.OpenDatabase(path)) return FailWithDatabase(error, "cannot open the database", db);
    if (!db.CreateTables()) return FailWithDatabase(error, "cannot create the tables", db);
    // Batched commits, as the tool's own bulk writes: one transaction per
    // row would cost a disk sync each. A failure keeps the batches before it.
    CDBBatch batch(db);
    // Add is called after every row. The batch decides when to commit, and Finish commits the
    // rest.
    if (!db.InsertPrivateBrands() || !batch.Add())
        return FailWithDatabase(error, "cannot store the pseudo-brands", db);
    for (const BrandPlan& plan : plans) {
        // Pseudo-brands were stored by InsertPrivateBrands, so storing them again through PutBrand
        // is skipped.
        if (IsPrivateCode(plan.record.code)) continue; // stored above
        if (!db.PutBrand(plan.record) || !batch.Add())
            return FailWithDatabase(
                error, FormatText("cannot store brand %s", plan.record.code.c_str()).c_str(), db);
        for (const CDivideRecord& split : plan.splits)
            if (!db.PutDivide({plan.record.code, split.date, split.ratio}) || !batch.Add())
                return FailWithDatabase(error, "cannot store a split", db);
    }
    if (!batch.Finish()) return FailWithDatabase(error, "cannot commit the brands", db);
    return true;
}

// Both quick files from the per-brand files, the way the database tool's
// builders make them: listed brands only, the last days read back from disk.
bool WriteQuickFiles(const String& daily, const String& marginFolder,
                     const std::vector<BrandPlan>& plans, const SampleDataOptions& options,
                     String* error) {
    // The database tool's default tolerance of fragmented series.
    constexpr int kFragmentTolerance = 20;
    // The per-brand files must already be on disk. Only the last quickDays bars and quickWeeks
    // balances are loaded.
    std::map<String, CChart> charts;
    std::map<String, CMargin> margins;
    for (const BrandPlan& plan : plans) {
        const String& code = plan.record.code;
        if (IsPrivateCode(code)) continue;
        if (!charts[code].Load(std::make_unique<CChartLoaderFile>(daily, code, options.quickDays)))
            return Fail(error, "cannot read back the price file of " + code);
        // Only brands with a margin file appear in the margin map.
        if (plan.margin && !margins[code].Load(std::make_unique<CMarginLoaderFile>(
                               marginFolder, code, options.quickWeeks)))
            return Fail(error, "cannot read back the margin file of " + code);
    }
    String text;
    int result = CQuickDB2::Create(daily + "/quick2.dat", charts, options.quickDays,
                                   kFragmentTolerance, &text);
    // A negative result is a failure; the text holds any detail.
    if (result < 0)
        return Fail(error, FormatText("cannot create quick2.dat (%d) %s", result, text.c_str()));
    result = CQuickMarginDB2::Create(marginFolder + "/quickmg2.dat", margins, options.quickWeeks);
    if (result < 0) return Fail(error, FormatText("cannot create quickmg2.dat (%d)", result));
    return true;
}

String CheckOptions(const SampleDataOptions& options) {
    if (options.brands < 1 || options.brands > SampleDataOptions::kMaxBrands)
        return FormatText("the number of brands must lie from 1 to %d",
                          SampleDataOptions::kMaxBrands);
    // The first year must be 1970 or later. CheckOptions also tests this below with last.year
    // against 1970 + years.
    if (options.years < 1 || options.years > 50) return "the number of years must lie from 1 to 50";
    if (options.quickDays < 10 || options.quickWeeks < 10)
        return "the quick files need at least 10 days and 10 weeks";
    const CDate last(options.lastDate);
    if (last.IsEmpty() || last.year < 1970 + options.years || last.year > 9000 ||
        last.day > last.GetDaysInMonth())
        return FormatText("%d is not a usable last date", options.lastDate);
    return {};
}

} // namespace

bool WriteSampleDataFolder(const String& folderText, const SampleDataOptions& options,
                           String* error) {
    // The options are checked before anything touches the disk.
    if (String problem = CheckOptions(options); !problem.empty()) return Fail(error, problem);
    const String folder = RemoveTrailingBackslashes(folderText);
    if (folder.empty()) return Fail(error, "no data folder given");
    const String database = folder + "/stock.mdb";
    const String daily = folder + "/daily";
    const String marginFolder = folder + "/margin";
    // Data already in any of the three places stops the writer, rather than mixing with it.
    if (platform::fs::Exists(database) || !platform::fs::ListDirectory(daily).empty() ||
        !platform::fs::ListDirectory(marginFolder).empty())
        return Fail(error, folder + " already holds data; give an empty folder");
    // MakeDirectories creates the folder and daily together, so margin needs only one new
    // directory inside an existing folder.
    if (!platform::fs::MakeDirectories(daily) || !platform::fs::MakeDirectory(marginFolder))
        return Fail(error, "cannot create the folders of " + folder);

    // The same day list drives the planner, the bars and the week closes, so split dates and
    // margin dates are always trading days.
    const std::vector<CDate> days = TradingDays(options.lastDate, options.years);
    const std::vector<int> weekCloses = WeekCloseDays(days);
    const std::vector<BrandPlan> plans = Planner(options, days).Plan();
    if (!WriteDatabase(database, plans, error)) return false;

    // Each brand's price file is written, then its margin file. The quick files are built last,
    // because they read these files back.
    for (const BrandPlan& plan : plans) {
        const String& code = plan.record.code;
        if (!MakeBars(plan, days).Save(std::make_unique<CChartSaverFile>(daily, code, false)))
            return Fail(error, "cannot write the price file of " + code);
        if (plan.margin && !MakeMargin(plan, days, weekCloses)
                                .Save(std::make_unique<CMarginSaverFile>(marginFolder, code)))
            return Fail(error, "cannot write the margin file of " + code);
    }
    return WriteQuickFiles(daily, marginFolder, plans, options, error);
}
