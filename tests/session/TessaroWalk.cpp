// The chart program walked as a user walks it: menus by their mnemonics,
// toolbar buttons, the code box, tree, list and chart by the mouse, the print
// dialog, the settings dialog, the name edits of new screenings and
// bookmarks and the training simulator, each next action chosen from the
// seed. The panes are found on the screen by the unusual background colours
// the session's style gives them; a small model of what the chart shows says
// when its pixels must change.
#include "TessaroWalk.h"
#include "CandleShift.h"
#include "RanzelFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/stat.h>

namespace session {

namespace {

// Background colours as the screen shows them (0xRRGGBB) and as the style
// keys take them (0x00BBGGRR).
constexpr uint32_t kChartBack = 0xFAF0DC, kListBack = 0xF0FFF0, kTreeBack = 0xF0F0FF;
constexpr uint32_t kUpBody = 0xFF0000, kDownBody = 0x0000FF; // CR_Yosen, CR_Insen
// The up-candle colour chosen in 各種設定: nothing else in the chart has it.
constexpr uint32_t kChosenUpBody = 0xC81EA0;

// The session's own screening, read from its file in the profile folder and
// shown by a node of the tree's screening group: the brands whose latest
// close is at least a price the test picks from the sample's price files so
// that this many brands pass.
constexpr int kHitsWanted = 4;
constexpr const char* kHitsNode = "hits";
constexpr const char* kHitsFilter = "sessionhits";
// The training simulator's day typed by the walk.
constexpr int kTrainingDay = 20250602;
// A code the sample has no brand for: the chart shows its message, the scroll
// bar hides.
constexpr const char* kUnknownCode = "9999";

std::string ColourText(uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", rgb);
    return text;
}

uint32_t StyleValue(uint32_t rgb) {
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16);
}

// Toolbar buttons from the frame's client corner (the theme and fonts of the
// Debian machines the test runs on).
constexpr int kToolY = 48;
constexpr int kToolPrint = 26, kToolWider = 267, kToolNarrower = 311, kToolCodeBox = 560;
constexpr int kToolFrame[3] = {352, 396, 439}; // 日, 週, 月
// ファイル on the menu bar, from the client area's corner.
constexpr int kMenuFileX = 40, kMenuY = 13;
// An item of the ファイル menu, from the menu's corner: 印刷プレビュー.
constexpr int kMenuItemX = 60, kMenuPreviewY = 71;

// Controls of the training simulator from its client corner, and of the
// settings dialog from its client's bottom right corner.
constexpr int kTrainingDate[2] = {74, 54}, kTrainingStep[2] = {186, 54},
              kTrainingCapital[2] = {155, 319};
constexpr int kSettingsOk[2] = {-211, -33}, kSettingsCancel[2] = {-49, -33};
// The row of 陽線の色 in the settings dialog's list (the style table's order).
constexpr int kUpBodyRow = 22;

struct Indicator {
    const char* name;
    std::vector<std::string> keys; // after alt+c
    // Switching it changes the chart's pixels whatever the brand: the volume,
    // margin and volume-ratio panes show only for brands with such data, the
    // lines over the candles need bars enough (a new listing has one), and
    // the two high and low labels may both sit under other windows. Panes of
    // their own and the ichimoku's future columns always change the layout.
    bool drawsAlways;
};

// The chart menu's items; "V" marks two of them, so GTK only selects on it.
const std::vector<Indicator> kIndicators = {
    {"高値と安値の表示", {"h"}, false},
    {"出来高", {"v", "Return"}, false},
    {"信用残", {"m"}, false},
    {"移動平均", {"a"}, false},
    {"乖離率", {"k"}, true},
    {"MACD", {"d"}, true},
    {"RSI", {"s"}, true},
    {"RCI", {"c"}, true},
    {"ボリンジャーバンド", {"b"}, false},
    {"ストキャスティクス", {"t"}, true},
    {"ウィリアムズ%R", {"w"}, true},
    {"ボリュームレシオ", {"v", "v", "Return"}, false},
    {"サイコロジカルライン", {"p"}, true},
    {"パラボリック", {"r"}, false},
    {"DMI", {"i"}, true},
    {"一目均衡表", {"o"}, true},
    {"自動トレンドライン", {"l"}, false},
};

constexpr int kIchimokuAhead = 26;
// The empty bars the chart scrolls past the last one while the ichimoku is on.
constexpr int kIchimokuScrollsPast = 25;

const char* const kLayouts[4][2] = {
    {"c", "チャートオンリー"}, {"l", "レフトナビ"}, {"p", "トップリスト"}, {"b", "ボトムリスト"}};
constexpr int kLeftNavi = 1, kTopList = 2;
const char* const kFrameNames[3] = {"日足", "週足", "月足"};

// Rows of a pane: runs of screen lines that hold anything but the pane's
// background between x0 and x1.
std::vector<std::pair<int, int>> Bands(const Image& image, const Rect& box, uint32_t back, int x0,
                                       int x1) {
    std::vector<std::pair<int, int>> bands;
    int start = -1;
    for (int y = box.y; y <= box.Bottom(); ++y) {
        bool ink = false;
        if (y < box.Bottom())
            for (int x = std::max(x0, 0); x < std::min(x1, image.w) && !ink; ++x)
                ink = image.At(x, y) != back;
        if (ink && start < 0) start = y;
        if (!ink && start >= 0) {
            if (y - start >= 6) bands.push_back({start, y});
            start = -1;
        }
    }
    return bands;
}

bool Covered(const std::vector<Rect>& rects, int x, int y) {
    for (const Rect& r : rects)
        if (r.Contains(x, y)) return true;
    return false;
}

} // namespace

// The tree as every start shows it: the categories open, the other groups
// closed.
std::vector<TessaroWalk::Node> TessaroWalk::StartNodes() {
    return {{"銘柄カテゴリ", View::kNothing, true},
            {"指数", View::kBrands, false},
            {"為替", View::kBrands, false},
            {"先物", View::kBrands, false},
            {"ETF", View::kBrands, false},
            {"REIT", View::kBrands, false},
            {"株式", View::kNothing, true},
            {"市場別", View::kGroups, true},
            {"業種別", View::kGroups, true},
            {"株式ランキング", View::kNothing, true},
            {"株式スクリーニング", View::kNothing, true},
            {"お気に入り", View::kNothing, true}};
}

TessaroWalk::TessaroWalk(const Options& options)
    : Walk(options), m_upBody(kUpBody), m_nodes(StartNodes()) {}

// ---- start ----------------------------------------------------------------

namespace {

// A price file's 24-byte records: date, open, high, low, close, volume.
struct Bar {
    int32_t date = 0;
    float open = 0, high = 0, low = 0, close = 0, volume = 0;
};

Bar BarAt(const std::string& file, size_t index) {
    Bar bar;
    std::memcpy(&bar, file.data() + index * sizeof(Bar), sizeof(Bar));
    return bar;
}

} // namespace

// The codes to type, the first day of every brand's bars, and the price that
// lets exactly kHitsWanted brands through the session's screening.
bool TessaroWalk::ReadSampleData() {
    namespace fs = std::filesystem;
    static_assert(sizeof(Bar) == 24);
    std::error_code error;
    std::vector<std::pair<double, std::string>> closes; // latest close, code
    std::vector<double> unclear;                        // closes a screening may or may not count
    for (const auto& entry : fs::directory_iterator(Folder("data/daily"), error)) {
        const std::string code = entry.path().stem().string();
        if (entry.path().extension() != ".dat") continue;
        const std::string file = ReadFile(entry.path().string());
        const size_t bars = file.size() / sizeof(Bar);
        if (bars == 0) continue;
        m_firstDates[code] = BarAt(file, 0).date;
        std::vector<int>& traded = m_tradedDays[code];
        for (size_t i = 0; i < bars; ++i)
            if (BarAt(file, i).close != 0) traded.push_back(BarAt(file, i).date);
        // A typed code charts at its fourth digit; a code with a letter does not.
        if (code.size() == 4 && code.find_first_not_of("0123456789") == std::string::npos)
            m_codes.push_back(code);
        const Bar last = BarAt(file, bars - 1);
        // A day without trades shows the close before it, or nothing; the
        // pseudo-brands (indexes, futures, rates) may not be screened.
        const bool pseudo = code.size() == 4 && code >= "1000" && code < "1200";
        if (last.close == 0 && bars > 1)
            unclear.push_back(BarAt(file, bars - 2).close);
        else if (pseudo)
            unclear.push_back(last.close);
        else if (last.close > 0)
            closes.push_back({last.close, code});
    }
    std::sort(m_codes.begin(), m_codes.end());
    if (m_codes.empty()) return Fail("the sample data folder holds no brands");
    std::sort(closes.rbegin(), closes.rend());
    if (static_cast<int>(closes.size()) > kHitsWanted) {
        const double in = closes[kHitsWanted - 1].first, out = closes[kHitsWanted].first;
        const long long least = static_cast<long long>(std::floor(out)) + 1;
        if (least <= in &&
            std::none_of(unclear.begin(), unclear.end(), [&](double c) { return c >= least; })) {
            m_hits = kHitsWanted;
            m_hitsExpression = "PRICE() >= " + std::to_string(least);
        }
    }
    return true;
}

bool TessaroWalk::WriteUserFolder() {
    namespace fs = std::filesystem;
    const std::string user = Folder("xdg/Nuvolo/Tessaro");
    std::error_code error;
    fs::create_directories(user + "/profile", error);
    for (const auto& entry : fs::directory_iterator(m_options.profile, error))
        fs::copy_file(entry.path(), user + "/profile/" + entry.path().filename().string(),
                      fs::copy_options::overwrite_existing, error);
    // The user style: the three panes in colours nothing else on the screen has.
    const std::string stylePath = user + "/profile/0.qf1";
    std::string style = ReadFile(stylePath);
    if (style.empty()) return Fail("no user style in " + m_options.profile);
    const std::vector<std::pair<std::string, uint32_t>> colours = {{"CR_Chart_Back", kChartBack},
                                                                   {"CR_List_Back", kListBack},
                                                                   {"CR_List_Back2", kListBack},
                                                                   {"CR_Tree_Back", kTreeBack}};
    for (const auto& [key, rgb] : colours) {
        const size_t at = style.find(key + "=");
        const std::string line = key + "=" + std::to_string(StyleValue(rgb));
        if (at == std::string::npos)
            style += line + "\r\n";
        else
            style.replace(at, style.find_first_of("\r\n", at) - at, line);
    }
    std::ofstream(stylePath, std::ios::binary) << style;

    // The settings document: CSV rows, CR LF, the folder quoted.
    m_iniPath = user + "/Tessaro.ini";
    std::ofstream(m_iniPath, std::ios::binary)
        << "[Config]\r\nDBFolder,\"" << Folder("data") << "\"\r\n[CandleChart]\r\nCR_Chart_Back,"
        << StyleValue(kChartBack) << "\r\n<Screening>\r\n"
        << kHitsNode << "," << kHitsFilter << ",0\r\n";
    // The screening the node shows, in the list's columns of the style "0".
    std::ofstream(user + "/profile/" + kHitsFilter + ".qf4", std::ios::binary)
        << "[Config]\r\nCondExpr,\"" << (m_hitsExpression.empty() ? "0" : m_hitsExpression)
        << "\"\r\nName," << kHitsFilter << "\r\n";
    struct stat info {};
    ::stat(m_iniPath.c_str(), &info);
    m_iniWritten = info.st_mtime;

    for (const char* name : {"home", "print", "run"})
        fs::create_directories(Folder(name), error);
    fs::permissions(Folder("run"), fs::perms::owner_all, error);
    return true;
}

bool TessaroWalk::Prepare() {
    namespace fs = std::filesystem;
    const std::string data = Folder("data");
    if (!fs::exists(data + "/stock.mdb") &&
        RunCommand({m_options.samplegen, data, std::to_string(m_options.brands)},
                   Folder("samplegen.out")) != 0)
        return Fail("the sample data generator failed");
    if (!ReadSampleData() || !WriteUserFolder()) return false;

    m_errorPath = Folder("tessaro.err");
    std::error_code error;
    std::filesystem::remove(m_errorPath, error);
    Begin("start Tessaro (LANG=" + m_options.lang + ", screen " + std::to_string(m_options.width) +
          "x" + std::to_string(m_options.height) + ")");
    return StartProgram();
}

bool TessaroWalk::StartProgram() {
    const bool started = m_program.Start({m_options.tessaro}, ProgramEnvironment(), Folder("print"),
                                         Folder("tessaro.out"), m_errorPath);
    if (!started) return Fail("Tessaro does not start");
    ::time(&m_startTime);
    m_frame = {};

    const long long end = NowMs() + 90000;
    while (!FindFrame()) {
        if (!CheckAlive()) return false;
        if (NowMs() > end) return Fail("no main window within 90 s");
        Sleep(100);
    }
    // The update tool is absent: every start tells so in a box owned by the frame.
    const long long boxEnd = NowMs() + 20000;
    while (!ModalOpen() && NowMs() < boxEnd && CheckAlive())
        Sleep(100);
    if (!ModalOpen()) Note("no start-up box");
    m_after = Settled();
    return CheckAll();
}

bool TessaroWalk::FindFrame() {
    for (const Client& c : m_desktop.Clients())
        if (c.name == "Tessaro" && !c.owner && c.type == "NORMAL") {
            m_frame = c;
            return true;
        }
    return false;
}

bool TessaroWalk::ModalOpen(std::string* name) {
    for (const Client& c : m_desktop.Clients())
        if (c.modal) {
            if (name) *name = c.name;
            return true;
        }
    return false;
}

bool TessaroWalk::WaitModal(bool open, int milliseconds) {
    const long long end = NowMs() + milliseconds;
    while (ModalOpen() != open) {
        if (!m_program.Running() || NowMs() > end) return false;
        Sleep(50);
    }
    return true;
}

std::optional<Client> TessaroWalk::FindClientNamed(const std::string& name) {
    for (const Client& c : m_desktop.Clients())
        if (c.name == name) return c;
    return std::nullopt;
}

// ---- the screen ------------------------------------------------------------

void TessaroWalk::Locate(const Image& screen) {
    FindFrame();
    m_chart = screen.PaneOf(kChartBack);
    m_list = screen.PaneOf(kListBack);
    m_tree = screen.PaneOf(kTreeBack);
    // The chart counts as shown when most of its box is its own background.
    if (!m_chart.Empty() && screen.Count(kChartBack, m_chart) < m_chart.w * m_chart.h / 20)
        m_chart = {};
    // Where the chart was last seen whole: a chart missing later must be
    // covered there.
    if (m_chart.w >= 200 && m_chart.h >= 150 && !m_preview) m_chartShown = m_chart;
    if (m_list.w < 60 || m_list.h < 20) m_list = {};
    if (m_tree.w < 60 || m_tree.h < 20) m_tree = {};
}

// The list's left part, which holds the number, code and name of each row.
Rect TessaroWalk::ListStrip() const {
    return {m_list.x, m_list.y, std::min(m_list.w, 260), m_list.h};
}

// Whether the list's left part is in view, uncovered by other windows: only
// then are its rows and its selection read from the screen.
bool TessaroWalk::ListReadable() {
    if (m_list.Empty()) return false;
    for (const Rect& r : m_desktop.OtherTopLevels(m_frame.id))
        if (!r.Intersect(ListStrip()).Empty()) return false;
    return true;
}

std::vector<std::pair<int, int>> TessaroWalk::ListRows(const Image& screen) const {
    const Rect strip = ListStrip();
    return Bands(screen, strip, kListBack, strip.x + 2, strip.Right() - 2);
}

SelectedRow TessaroWalk::ListSelection(const Image& screen) const {
    if (m_list.Empty()) return {};
    return ReadSelectedRow(screen, ListStrip(), ListRows(screen), kListBack);
}

bool TessaroWalk::ChartChanged(const Image& a, const Image& b, const Rect& chart,
                               const std::vector<Rect>& masks, int* compared) const {
    // The chart's own child controls (time-frame box, trackbars, scroll bar)
    // repaint by themselves: only what the chart draws counts.
    std::vector<Rect> skip = masks;
    skip.push_back({chart.Right() - 215, chart.y, 170, 26});
    skip.push_back({chart.x, chart.Bottom() - 22, chart.w, 22});
    int differ = 0, n = 0;
    for (int y = chart.y; y < chart.Bottom(); ++y)
        for (int x = chart.x; x < chart.Right(); ++x) {
            if (Covered(skip, x, y)) continue;
            ++n;
            differ += a.At(x, y) != b.At(x, y);
        }
    if (compared) *compared = n;
    return differ >= 10;
}

// Waits a while for the chart to change before it calls the repaint missing.
bool TessaroWalk::ExpectChartChange(const std::string& why, std::vector<Rect>& seen) {
    if (!Checking("repaint") || m_before.Empty()) return true;
    Need("repaint");
    const Rect chart = m_before.PaneOf(kChartBack);
    if (chart.w < 100 || chart.h < 100) return true;
    int compared = 0;
    const long long start = NowMs(), end = start + 5000;
    for (;;) {
        if (ChartChanged(m_before, m_after, chart, seen, &compared)) {
            Ran("repaint");
            if (NowMs() - start >= 1000)
                Note("the chart changed " + std::to_string(NowMs() - start) +
                     " ms after the screen first stood still");
            return true;
        }
        if (NowMs() > end || compared < 2000) break;
        Sleep(250);
        for (const Rect& r : m_desktop.OtherTopLevels(m_frame.id))
            seen.push_back(r);
        m_after = m_desktop.Grab();
    }
    if (compared < 2000) return true; // hidden behind other windows
    // A chart that shows a message instead of bars (no data for the brand,
    // or none before the simulator's day) draws no cursor, line or plug-in.
    if (CandleColumns(m_before, seen) == 0 && CandleColumns(m_after, seen) == 0) return true;
    Ran("repaint");
    return Fail("the chart's pixels did not change after " + why + " (" + std::to_string(compared) +
                " pixels compared in " + chart.Text() + ")");
}

// How many candles of either colour stand side by side in the chart: a new
// listing with a bar or two may look the same in every time frame, and a
// chart showing a message instead of bars has none. What the windows over the
// chart show (the cursor window's signed figures) does not count.
int TessaroWalk::CandleColumns(const Image& screen, const std::vector<Rect>& over) const {
    const Rect chart = screen.PaneOf(kChartBack);
    return static_cast<int>(BodyRuns(screen, chart.x, chart.Right(), over).size());
}

std::vector<std::pair<int, int>> TessaroWalk::BodyRuns(const Image& screen, int left, int right,
                                                       const std::vector<Rect>& over) const {
    const Rect chart = screen.PaneOf(kChartBack);
    std::vector<std::pair<int, int>> runs;
    int start = -1;
    for (int x = left; x <= right; ++x) {
        bool body = false;
        for (int y = chart.y; x < right && y < chart.Bottom() && !body; ++y)
            body = (screen.At(x, y) == m_upBody || screen.At(x, y) == kDownBody) &&
                   !Covered(over, x, y);
        if (body && start < 0) start = x;
        if (!body && start >= 0) {
            runs.push_back({start, x});
            start = -1;
        }
    }
    return runs;
}

bool TessaroWalk::ChartHasBars(const Image& screen) {
    return CandleColumns(screen, m_desktop.OtherTopLevels(m_frame.id)) > 0;
}

bool TessaroWalk::ChartShouldHaveBars() const {
    if (m_chartCode == kUnknownCode || (m_chartCode.empty() && m_unknownCharted)) return false;
    // Every brand of the sample has bars; before the simulator's day only
    // those listed by then.
    if (!m_trainingDate) return true;
    const auto first = m_firstDates.find(m_chartCode);
    return first != m_firstDates.end() && first->second <= kTrainingDay;
}

// A brand with bars on the screen shows candle bodies wherever the chart is
// not covered by other windows, as long as bars are a few pixels apart. What
// is missing is read again for a while: a layout change remakes the chart's
// window, and its first paint can come after the screen has been still for
// the settling time.
bool TessaroWalk::CheckCandlesShown() {
    if (!Checking("candles") || m_preview || !ChartShouldHaveBars()) return true;
    const long long end = NowMs() + 3000;
    bool needed = false, ran = false;
    for (;;) {
        Locate(m_after);
        const bool found = m_chart.w >= 200 && m_chart.h >= 150;
        // Bodies too narrow to be filled; the ichimoku's 26 future columns
        // fill all but a bar or two of the narrowest zoom's 25 slots, and
        // those may lie under another window.
        const Rect& place = found ? m_chart : m_chartShown;
        if (!place.Empty() && !BodiesFilledIn(place)) return true;
        if (IchimokuOn() && 25 * m_zoom < kIchimokuAhead + 4) return true;
        if (!needed) Need("candles");
        needed = true;
        auto others = m_desktop.OtherTopLevels(m_frame.id);
        std::string missing;
        if (!found) {
            // Only another window over the chart's place may hide it.
            if (ChartCovered()) return true;
            missing =
                "the chart is not in view (its background " +
                (m_chart.Empty() ? std::string("shows nowhere") : "fills only " + m_chart.Text()) +
                ") though no other window covers its place " + m_chartShown.Text();
        } else {
            // Only where candles stand: the ichimoku's days ahead show its
            // cloud alone, and a short history fills the left slots only.
            const Rect candles = CandlesOf(m_chart);
            if (!MostlyOpen(candles, others)) return true;
            if (!ran) Ran("candles");
            ran = true;
            if (CandleColumns(m_after, others) > 0) return true;
            missing = "the chart shows no candle bodies where no other window covers it (brand " +
                      (m_chartCode.empty() ? std::string("not known") : m_chartCode) + ", " +
                      kFrameNames[m_timeFrame] + ", zoom " + std::to_string(m_zoom) + ", " +
                      IndicatorsText() + ", chart at " + m_chart.Text() + ", its candles within " +
                      candles.Text() + ")";
        }
        if (NowMs() > end) return Fail(missing);
        Sleep(250);
        m_after = m_desktop.Grab();
    }
}

namespace {

// The price and indicator panes of the chart's window, whose inside is `chart`.
Rect PlotOf(const Rect& chart) {
    return {chart.x + 20, chart.y + 25, chart.w - 70, chart.h - 50};
}

} // namespace

Rect TessaroWalk::CandlesOf(const Rect& chart) const {
    return CandleArea(PlotOf(chart), 25 * m_zoom, IchimokuOn() ? kIchimokuScrollsPast : 0,
                      BarsAtLeast());
}

bool TessaroWalk::BodiesFilledIn(const Rect& chart) const {
    return BodiesFilled(PlotOf(chart).w, 25 * m_zoom, IchimokuOn() ? kIchimokuScrollsPast : 0,
                        BarsAtLeast());
}

// Whether other windows cover a quarter or more of where the chart was last
// seen whole, or of the main window while it has not been seen so.
bool TessaroWalk::ChartCovered() {
    FindFrame();
    const Rect place = m_chartShown.Empty() ? m_frame.rect : m_chartShown;
    const auto others = m_desktop.OtherTopLevels(m_frame.id);
    int covered = 0, all = 0;
    for (int y = place.y; y < place.Bottom(); y += 4)
        for (int x = place.x; x < place.Right(); x += 4) {
            ++all;
            covered += Covered(others, x, y);
        }
    return all > 0 && covered * 4 >= all;
}

// The sample file's traded days of the charted brand (before the
// simulator's day while it cuts the history: its steps only add), or the
// Sunday-to-Saturday weeks or the months that hold them.
int TessaroWalk::BarsAtLeast() const {
    const auto days = m_tradedDays.find(m_chartCode);
    if (m_chartCode.empty() || days == m_tradedDays.end()) return -1;
    std::set<int> units;
    for (int date : days->second) {
        if (m_trainingDate && date > kTrainingDay) break;
        // A week by its Sunday.
        units.insert(m_timeFrame == 0   ? date
                     : m_timeFrame == 1 ? AddDays(date, -Weekday(date))
                                        : date / 100);
    }
    return static_cast<int>(units.size());
}

bool TessaroWalk::ScrollBarMustShow() const {
    return !m_preview && ChartShouldHaveBars() && BarsAtLeast() > 25 * m_zoom;
}

// The scroll bar lies under the plot (from 20 pixels right of the chart's
// left edge to 50 left of its right edge), 20 to 5 pixels above its bottom.
std::optional<TessaroWalk::ScrollBar> TessaroWalk::ReadScrollBar(const Image& screen) {
    const Rect chart = screen.PaneOf(kChartBack);
    if (chart.w < 200 || chart.h < 150) return std::nullopt;
    ScrollBar bar;
    bar.left = chart.x + 20;
    bar.right = chart.Right() - 50;
    bar.y = chart.Bottom() - 13;
    // The arrow buttons at both ends are drawn as the trough, with a glyph
    // too small to pass for the thumb.
    constexpr int kArrowWidth = 16;
    bar.troughLeft = bar.left + kArrowWidth;
    bar.troughRight = bar.right - kArrowWidth;
    const Rect box{bar.left - 2, chart.Bottom() - 21, bar.right - bar.left + 4, 17};
    for (const Rect& r : m_desktop.OtherTopLevels(m_frame.id))
        if (!r.Intersect(box).Empty()) return std::nullopt;
    int painted = 0, runStart = -1, bestLeft = 0, bestRight = 0;
    for (int x = bar.left; x <= bar.right; ++x) {
        const uint32_t p = x < bar.right ? screen.At(x, bar.y) : kChartBack;
        painted += p != kChartBack;
        // The thumb is drawn darker than the trough.
        const bool dark = (p >> 16) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0xB0;
        if (dark && runStart < 0) runStart = x;
        if (!dark && runStart >= 0) {
            if (x - runStart > bestRight - bestLeft) bestLeft = runStart, bestRight = x;
            runStart = -1;
        }
    }
    bar.shown = painted * 10 > (bar.right - bar.left) * 9;
    const std::string where = " on the row y " + std::to_string(bar.y) + " from x " +
                              std::to_string(bar.left) + " to " + std::to_string(bar.right);
    if (!bar.shown) {
        if (ScrollBarMustShow())
            bar.problem = "the scroll bar is hidden" + where + ", though brand " + m_chartCode +
                          " has at least " + std::to_string(BarsAtLeast()) + " bars (" +
                          kFrameNames[m_timeFrame] + ") and the view holds " +
                          std::to_string(25 * m_zoom);
        return bar;
    }
    if (bestRight - bestLeft < 6)
        bar.problem = "the scroll bar shows no thumb (no dark run)" + where;
    else if (bestLeft < bar.troughLeft - 3 || bestRight > bar.troughRight + 3)
        bar.problem = "the scroll bar's row reads dark from x " + std::to_string(bestLeft) +
                      " to " + std::to_string(bestRight) +
                      ", over its arrow buttons: no light trough beside a darker thumb" + where;
    bar.thumbLeft = bestLeft;
    bar.thumbRight = bestRight;
    return bar;
}

bool TessaroWalk::ReadScrollBarNow(std::optional<ScrollBar>& bar) {
    const long long end = NowMs() + 2000;
    for (;;) {
        bar = ReadScrollBar(m_after);
        if (!bar || bar->problem.empty()) return true;
        if (!Checking("scroll")) {
            bar.reset();
            return true;
        }
        if (NowMs() > end) return Fail(bar->problem);
        Sleep(250);
        m_after = m_desktop.Grab();
    }
}

// Every update shows the newest bars: the thumb at the trough's right end.
bool TessaroWalk::CheckThumbAtEnd() {
    if (!Checking("scroll") || m_scrolled || m_preview) return true;
    if (ScrollBarMustShow()) Need("scroll.end");
    const long long end = NowMs() + 2000;
    for (;;) {
        std::optional<ScrollBar> bar;
        if (!ReadScrollBarNow(bar)) return false;
        if (!bar || !bar->shown) return true;
        if (bar->troughRight - bar->thumbRight <= 6) {
            Ran("scroll.end");
            return true;
        }
        if (NowMs() > end)
            return Fail("the scroll bar's thumb is at x " + std::to_string(bar->thumbLeft) +
                        " to " + std::to_string(bar->thumbRight) + " of its trough " +
                        std::to_string(bar->troughLeft) + " to " +
                        std::to_string(bar->troughRight) +
                        ", not at the right end, though the chart was updated to its newest bars");
        Sleep(250);
        m_after = m_desktop.Grab();
    }
}

// The chart lays the view's bars in the columns left of the end date, which
// stands at the plot's right, and the column-0 date at the plot's left. A
// weekly or monthly view lists the column-0 date twice (the lookup of the day
// after it finds that date's own week or month), so it lays one column more
// than a daily view: how many is read from where the bodies stand.
std::vector<int> TessaroWalk::BarColumns(const Image& screen, const ScrollBar& bar,
                                         const std::vector<Rect>& over) const {
    const int bars = 25 * m_zoom, width = bar.right - bar.left;
    // As the chart places a column, from its own plot left of 20.
    auto columnX = [&](int k, int columns) {
        const double pitch = static_cast<double>(width) / columns;
        return bar.left - 20 + static_cast<int>(std::floor(k * pitch + 20 + 0.5));
    };
    // A body's fill runs from its column less half its width plus one to its
    // column plus half less two: the border is drawn in black.
    std::vector<int> centres;
    for (const auto& [start, end] : BodyRuns(screen, bar.left, bar.right, over))
        centres.push_back((start + end) / 2);
    auto fits = [&](int columns) {
        int hits = 0;
        for (int c : centres) {
            const int k = static_cast<int>(
                std::lround((c - bar.left) * columns / static_cast<double>(width)));
            hits += std::abs(columnX(k, columns) - c) <= 1;
        }
        return hits;
    };
    const int columns = fits(bars + 2) > fits(bars + 1) ? bars + 2 : bars + 1;
    std::vector<int> xs;
    for (int k = columns - bars; k < columns; ++k)
        xs.push_back(columnX(k, columns));
    return xs;
}

std::string TessaroWalk::CandleSlots(const Image& screen, const ScrollBar& bar,
                                     const std::vector<Rect>& over) const {
    const Rect chart = screen.PaneOf(kChartBack);
    std::string marks;
    for (int x : BarColumns(screen, bar, over)) {
        char mark = '?';
        for (int y = chart.y + 25; y < chart.Bottom() - 25 && mark == '?'; ++y) {
            const uint32_t p = screen.At(x, y);
            if ((p == m_upBody || p == kDownBody) && !Covered(over, x, y))
                mark = p == m_upBody ? 'U' : 'D';
        }
        marks += mark;
    }
    return marks;
}

int TessaroWalk::SlotsOpen(const Image& screen, const ScrollBar& bar,
                           const std::vector<Rect>& over) const {
    const Rect chart = screen.PaneOf(kChartBack);
    return OpenSlots(BarColumns(screen, bar, over), chart.y + 25, chart.Bottom() - 25, over,
                     IchimokuOn() ? kIchimokuScrollsPast : 0);
}

namespace {

int Known(const std::string& marks) {
    return static_cast<int>(marks.size() - std::count(marks.begin(), marks.end(), '?'));
}

// The candles a trough click's readings must show to be compared.
constexpr int kSlotsToFollow = 20;

} // namespace

// A point inside the price pane that no other window covers.
bool TessaroWalk::PricePanePoint(int& x, int& y) {
    if (m_chart.w < 200 || m_chart.h < 150) return false;
    const auto others = m_desktop.OtherTopLevels(m_frame.id);
    const int top = m_chart.y + 40, bottom = m_chart.y + m_chart.h * 38 / 100;
    for (int i = 0; i < 20; ++i) {
        x = m_chart.x + 30 + Random(std::max(1, m_chart.w - 120));
        y = top + Random(std::max(1, bottom - top));
        if (!Covered(others, x, y)) return true;
    }
    return false;
}

bool TessaroWalk::InPricePane(int x, int y) const {
    return m_chart.w >= 200 && x >= m_chart.x + 30 && x < m_chart.Right() - 90 &&
           y >= m_chart.y + 40 && y < m_chart.y + m_chart.h * 38 / 100;
}

// The keyboard to the main window, as a user gets it there: a click on its
// title bar. Keys go only once the window manager has handed the keyboard
// over: a loaded one can take seconds, and keys sent meanwhile reach the
// window that still has it (the print dialog's frame on its way out).
void TessaroWalk::FocusFrame() {
    FindFrame();
    const auto inFrame = [&] { return m_desktop.IsWithin(m_desktop.FocusWindow(), m_frame.id); };
    if (inFrame()) return;
    if (!ClickTitleBar(m_frame)) {
        Note("no point of the main window's title bar is free: not clicked");
        return;
    }
    Note("the main window's title bar clicked for the keyboard");
    m_listFocused = false;
    AwaitKeyboard(m_frame.id);
    Settled();
}

bool TessaroWalk::AwaitKeyboard(Window window) {
    const auto within = [&] { return m_desktop.IsWithin(m_desktop.FocusWindow(), window); };
    const long long start = NowMs();
    while (!within() && NowMs() - start < 20000 && m_program.Running())
        Sleep(40);
    const bool came = within();
    if (NowMs() - start >= 1000)
        Note(came ? "the keyboard came " + std::to_string(NowMs() - start) + " ms after the click"
                  : "the keyboard did not come within 20 s");
    return came;
}

bool TessaroWalk::ClickTitleBar(const Client& window) {
    const int y = window.rect.y >= 12 ? window.rect.y - 8 : window.rect.Bottom() - 8;
    // Left of the window's buttons; another window may lie over any part.
    for (const int sixths : {2, 3, 1, 4, 0}) {
        const int x = window.rect.x + 6 + (window.rect.w - 12) * sixths / 6;
        if (m_desktop.Reaches(window.id, x, y)) {
            m_desktop.Click(x, y);
            return true;
        }
    }
    return false;
}

void TessaroWalk::Menu(const std::string& menuKey, const std::vector<std::string>& keys) {
    FocusFrame();
    const std::vector<Rect> before = m_desktop.Menus();
    m_desktop.Key("alt+" + menuKey);
    if (!MenuShown(before, "alt+" + menuKey)) return;
    for (const std::string& key : keys) {
        m_desktop.Key(key);
        Sleep(80);
    }
    m_listFocused = false;
}

void TessaroWalk::FileMenuByMouse(int item) {
    FocusFrame();
    const int x = m_frame.rect.x + kMenuFileX, y = m_frame.rect.y + kMenuY;
    if (!m_desktop.Reaches(m_frame.id, x, y)) {
        Fail("the menu bar's ファイル is covered by another window");
        return;
    }
    const std::vector<Rect> before = m_desktop.Menus();
    m_desktop.Click(x, y);
    if (!MenuShown(before, "a click on ファイル")) return;
    // GTK sends the keys of a menu opened by the mouse to the menu bar
    // until one of its items is chosen: its items are clicked too.
    if (const std::optional<Rect> menu = NewMenu(before))
        m_desktop.Click(menu->x + kMenuItemX, menu->y + item);
    m_listFocused = false;
}

std::optional<Rect> TessaroWalk::NewMenu(const std::vector<Rect>& before) {
    for (const Rect& r : m_desktop.Menus())
        if (std::none_of(before.begin(), before.end(), [&](const Rect& b) {
                return b.x == r.x && b.y == r.y && b.w == r.w && b.h == r.h;
            }))
            return r;
    return std::nullopt;
}

bool TessaroWalk::MenuShown(const std::vector<Rect>& before, const std::string& how) {
    // The item's key goes only once the menu is on the screen: a loaded
    // program may open it late, and the key would then reach the frame.
    // A menu that was not there before: a tooltip showing meanwhile (the
    // pointer left on a toolbar button) is none.
    const auto shown = [&] { return NewMenu(before).has_value(); };
    const long long end = NowMs() + 20000;
    while (!shown() && NowMs() < end && m_program.Running())
        Sleep(40);
    // An item key sent blind would reach the frame, and the run would fail
    // later at what the item did not do: a menu that never shows fails here.
    if (shown()) return true;
    if (m_program.Running())
        Fail(how + " showed no menu within 20 s (the keyboard in " + KeyboardHolder() + ")");
    return false;
}

// A toolbar button clicked, unless another window lies over it.
bool TessaroWalk::Tool(int x) {
    FindFrame();
    const int px = m_frame.rect.x + x, py = m_frame.rect.y + kToolY;
    if (!m_desktop.Reaches(m_frame.id, px, py)) {
        Note("the toolbar button is covered by another window: not clicked");
        return false;
    }
    m_desktop.Click(px, py);
    m_listFocused = false;
    return true;
}

// ---- the walk --------------------------------------------------------------

bool TessaroWalk::Step() {
    const bool done = Act();
    if (!done || m_failed || m_after.Empty()) return done;
    return CheckCandlesShown() && CheckThumbAtEnd();
}

bool TessaroWalk::Act() {
    if (!m_after.Empty()) Locate(m_after);
    std::string box;
    if (ModalOpen(&box)) return CloseBox(box);
    if (m_preview) {
        const std::vector<Action> actions = {
            {"preview", 8, [this] { return PreviewToggle(); }},
            {"code_box", 1, [this] { return CodeBox(); }},
            {"timeframe", 1, [this] { return TimeFrame(); }},
            {"indicator", 1, [this] { return ToggleIndicator(); }}};
        const Action* action = Choose(actions);
        return action ? action->run() : PreviewToggle();
    }
    const bool chart = m_chart.w >= 200 && m_chart.h >= 150, list = !m_list.Empty(),
               tree = !m_tree.Empty();
    const std::vector<Action> actions = {
        {"list_click", list && ListReadable() ? 14 : 0, [this] { return ListClick(); }},
        {"list_key", list && m_listFocused ? 8 : 0, [this] { return ListKey(); }},
        {"tree_click", tree ? 5 : 0, [this] { return TreeClick(); }},
        {"code_box", 6, [this] { return CodeBox(); }},
        {"timeframe", 6, [this] { return TimeFrame(); }},
        {"zoom", 3, [this] { return Zoom(); }},
        {"chart_move", chart ? 10 : 0, [this] { return ChartMove(); }},
        {"chart_click", chart ? 8 : 0, [this] { return ChartClick(); }},
        {"chart_drag", chart ? 6 : 0, [this] { return ChartDrag(); }},
        {"date_click", chart ? 3 : 0, [this] { return DateClick(); }},
        {"right_click", chart ? 3 : 0, [this] { return RightClick(); }},
        {"indicator", 7, [this] { return ToggleIndicator(); }},
        {"print", 3, [this] { return PrintToFile(); }},
        {"print_cancel", 2, [this] { return PrintCancel(); }},
        {"print_preview", 2, [this] { return PrintDialogPreview(); }},
        {"preview", 2, [this] { return PreviewToggle(); }},
        // Only when named by --only: the two steps above as one round.
        {"preview_round", m_options.only.count("preview_round") ? 2 : 0,
         [this] { return PreviewRound(); }},
        {"settings", 3, [this] { return Settings(); }},
        // The names are typed into the tree, so only while it is shown.
        {"new_screening", tree && m_screenings.size() < 3 ? 2 : 0,
         [this] { return NewNode(true); }},
        {"new_bookmark", tree && m_bookmarks.size() < 3 ? 2 : 0, [this] { return NewNode(false); }},
        {"layout", 2, [this] { return Layout(); }},
        {"training", !m_training ? 3 : 0, [this] { return TrainingOpen(); }},
        {"training_date", m_training && !m_trainingDate ? 5 : 0, [this] { return TrainingDate(); }},
        {"training_step", m_training && m_steps < 25 ? 6 : 0, [this] { return TrainingStep(); }},
        {"training_close", m_training ? 2 : 0, [this] { return TrainingClose(); }},
        {"scroll_trough", chart ? 5 : 0, [this] { return ScrollTrough(); }},
        {"scroll_drag", chart ? 3 : 0, [this] { return ScrollDrag(); }},
        {"print_elsewhere", 3, [this] { return PrintFromOtherWindow(); }},
        // The simulator's day cuts the data the screening reads.
        {"screening", m_hits > 0 && !m_training ? 4 : 0, [this] { return Screening(); }},
        {"settings_colour", m_upBody == kUpBody ? 3 : 0, [this] { return SettingsColour(); }},
        // Once a run, after the colour changed, to see it come back.
        {"restart", m_upBody != kUpBody && !m_restarted ? 3 : 0, [this] { return Restart(); }},
    };
    const Action* action = Choose(actions);
    return action ? action->run() : Idle("no action allowed");
}

bool TessaroWalk::Idle(const std::string& why) {
    Begin("wait (" + why + ")");
    m_after = Settled();
    return CheckAll();
}

bool TessaroWalk::CloseBox(const std::string& name) {
    Begin("close the box \"" + name + "\" with Return");
    m_before = m_desktop.Grab();
    m_desktop.Key("Return");
    if (!WaitModal(false, 10000) && m_program.Running()) {
        m_after = m_desktop.Grab();
        return Fail("the box \"" + name + "\" did not close with Return");
    }
    m_after = Settled();
    return CheckAll();
}

bool TessaroWalk::ListClick() {
    const auto rows = ListRows(m_after);
    const int count = static_cast<int>(rows.size());
    // Now and then the empty space under the rows.
    const int pick = Random(count + 1);
    int y = pick < count
                ? (rows[pick].first + rows[pick].second) / 2
                : std::min(m_list.Bottom() - 4, (count ? rows.back().second : m_list.y) + 8);
    const Rect strip = ListStrip();
    const int x = strip.x + 60 + Random(std::max(1, strip.w - 70));
    if (!m_desktop.Reaches(m_frame.id, x, y)) return Idle("the list row covered by another window");
    Begin("list: click " +
          (pick < count ? "row " + std::to_string(pick + 1) : std::string("below the rows")) +
          " at " + std::to_string(x) + "," + std::to_string(y));
    std::vector<Rect> seen;
    m_desktop.Move(x, y);
    m_before = Settled(&seen);
    const SelectedRow was = ListSelection(m_before);
    m_desktop.Button(1, true);
    Sleep(40);
    m_desktop.Button(1, false);
    m_after = Settled(&seen);
    if (!CheckAll()) return false;
    m_listFocused = true;
    return AfterListMove(was, seen);
}

bool TessaroWalk::ListKey() {
    static const char* const keys[] = {"Down", "Up", "Down", "Page_Down", "Home", "End"};
    const std::string key = keys[Random(6)];
    Begin("list: key " + key);
    std::vector<Rect> seen;
    m_before = Settled(&seen);
    const SelectedRow was = ListSelection(m_before);
    m_desktop.Key(key);
    m_after = Settled(&seen);
    if (!CheckAll()) return false;
    return AfterListMove(was, seen);
}

// A list action whose outcome the screen does not show (the list's left part
// covered): what the chart shows is not known any more.
bool TessaroWalk::ListUnread() {
    Note("the list is covered: its selection is not read");
    m_chartFollowsList = false;
    m_chartCode.clear();
    return true;
}

// Another row of a list of brands selected while the chart showed the row
// selected before: the chart must show the new brand.
bool TessaroWalk::AfterListMove(const SelectedRow& was, std::vector<Rect>& seen) {
    if (!ListReadable()) return ListUnread();
    // A click or key may have charted a row though the screen shows no move.
    m_chartCode.clear();
    const SelectedRow now = ListSelection(m_after);
    if (now.row < 0 || now == was) return true;
    Note("selection moved");
    if (m_nodes[m_treeSelected].view != View::kBrands) return true;
    const bool expect = m_chartFollowsList && was.row >= 0;
    m_chartFollowsList = true;
    m_scrolled = false;
    m_unknownCharted = false;
    m_chartCode.clear();
    return !expect || ExpectChartChange("another brand was selected in the list", seen);
}

bool TessaroWalk::TreeClick() {
    const auto rows = TreeRows(m_after);
    if (rows.size() != m_nodes.size()) {
        Begin("tree: click (skipped: " + std::to_string(rows.size()) + " rows seen, " +
              std::to_string(m_nodes.size()) + " expected)");
        m_after = Settled();
        return CheckAll();
    }
    const int pick = Random(static_cast<int>(rows.size()));
    const int x = m_tree.x + 78, y = (rows[pick].first + rows[pick].second) / 2;
    if (!m_desktop.Reaches(m_frame.id, x, y)) return Idle("the tree row covered by another window");
    Begin("tree: click \"" + m_nodes[pick].label + "\" at " + std::to_string(x) + "," +
          std::to_string(y));
    m_desktop.Click(x, y);
    m_after = Settled();
    m_treeSelected = pick;
    m_chartFollowsList = false;
    m_listFocused = false;
    return CheckAll();
}

bool TessaroWalk::CodeBox() {
    // Now and then a code the sample has no brand for.
    const std::string code =
        Random(8) == 0 ? kUnknownCode : m_codes[Random(static_cast<int>(m_codes.size()))];
    Begin("code box: type " + code + " and Return");
    std::vector<Rect> seen;
    if (!Tool(kToolCodeBox)) {
        m_after = Settled();
        return CheckAll();
    }
    m_before = Settled(&seen);
    m_desktop.Key("ctrl+a");
    m_desktop.Type(code);
    m_desktop.Key("Return");
    m_after = Settled(&seen);
    if (!CheckAll()) return false;
    const bool expect = !m_chartCode.empty() && m_chartCode != code && !m_preview;
    m_chartCode = code;
    m_unknownCharted = code == kUnknownCode;
    m_chartFollowsList = false;
    m_scrolled = false;
    if (expect && !ExpectChartChange("the code box chose another brand", seen)) return false;
    return Random(3) != 0 || CodeBoxKeys(m_frame.rect.x + kToolCodeBox, m_frame.rect.y + kToolY);
}

// The frame's keys reach it from the code box too: cut, copy and paste there
// are frame commands that do nothing, so the box's text stays as it was.
bool TessaroWalk::CodeBoxKeys(int x, int y) {
    std::vector<std::string> keys = {"ctrl+c", "ctrl+v", "ctrl+x"};
    for (size_t i = keys.size(); i > 1; --i)
        std::swap(keys[i - 1], keys[Random(static_cast<int>(i))]);
    Note("then Ctrl+A and " + keys[0] + ", " + keys[1] + ", " + keys[2]);
    m_desktop.Key("ctrl+a");
    m_before = Settled();
    for (const std::string& key : keys)
        m_desktop.Key(key);
    m_after = Settled();
    if (!CheckAll() || !Checking("keys")) return !m_failed;
    Checked("keys.code_box");
    // The box's text from a little left of where it was clicked.
    const Rect box = Rect{x - 80, y - 8, 280, 17}.Intersect(m_frame.rect);
    const auto others = m_desktop.OtherTopLevels(m_frame.id);
    int differ = 0;
    for (int py = box.y; py < box.Bottom(); ++py)
        for (int px = box.x; px < box.Right(); ++px)
            differ += !Covered(others, px, py) && m_before.At(px, py) != m_after.At(px, py);
    if (differ >= 5)
        return Fail(keys[0] + ", " + keys[1] + " and " + keys[2] +
                    " in the brand-code box changed what it shows (" + std::to_string(differ) +
                    " pixels of " + box.Text() + "): they must do nothing there");
    return true;
}

bool TessaroWalk::TimeFrame() {
    const int frame = Random(3);
    Begin(std::string("toolbar: ") + kFrameNames[frame]);
    std::vector<Rect> seen;
    FindFrame();
    m_desktop.Move(m_frame.rect.x + kToolFrame[frame], m_frame.rect.y + kToolY);
    m_before = Settled(&seen);
    if (!Tool(kToolFrame[frame])) {
        m_after = Settled();
        return CheckAll();
    }
    m_after = Settled(&seen);
    if (!CheckAll()) return false;
    const bool expect = frame != m_timeFrame && !m_preview && CandleColumns(m_before, seen) >= 8;
    m_timeFrame = frame;
    m_scrolled = false;
    return !expect ||
           ExpectChartChange(std::string("the time frame became ") + kFrameNames[frame], seen);
}

bool TessaroWalk::Zoom() {
    const bool wider = Random(2) == 0;
    Begin(std::string("toolbar: ") + (wider ? "ローソク足を広く" : "ローソク足を狭く"));
    if (Tool(wider ? kToolWider : kToolNarrower)) {
        m_zoom = std::clamp(m_zoom + (wider ? -1 : 1), 1, 15);
        m_scrolled = false;
    }
    m_after = Settled();
    return CheckAll();
}

bool TessaroWalk::ChartMove() {
    int x = 0, y = 0;
    if (!PricePanePoint(x, y)) return Idle("no free point in the price pane");
    const int fromX = m_desktop.PointerX(), fromY = m_desktop.PointerY();
    Begin("chart: move the mouse to " + std::to_string(x) + "," + std::to_string(y));
    std::vector<Rect> seen;
    m_before = Settled(&seen);
    m_desktop.Move(x, y);
    m_after = Settled(&seen);
    if (!CheckAll()) return false;
    // The cursor cross follows the mouse: its horizontal line moved.
    // The cursor window grows with what it shows: a point it covered at any
    // time of the move may have been out of the chart's reach.
    const bool expect = InPricePane(fromX, fromY) && std::abs(y - fromY) >= 8 &&
                        !Covered(seen, fromX, fromY) && !Covered(seen, x, y);
    return !expect || ExpectChartChange("the mouse moved over the price pane", seen);
}

bool TessaroWalk::ChartClick() {
    int x = 0, y = 0;
    if (!PricePanePoint(x, y)) return Idle("no free point in the price pane");
    Begin("chart: left click in the price pane at " + std::to_string(x) + "," + std::to_string(y));
    m_desktop.Move(x, y);
    Settled();
    m_desktop.Click(x, y);
    m_listFocused = false;
    m_after = Settled();
    return CheckAll();
}

bool TessaroWalk::ChartDrag() {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!PricePanePoint(x0, y0) || !PricePanePoint(x1, y1))
        return Idle("no free point in the price pane");
    if (std::abs(x1 - x0) + std::abs(y1 - y0) < 30)
        x1 = x0 + (x0 < m_chart.x + m_chart.w / 2 ? 60 : -60);
    Begin("chart: drag a line from " + std::to_string(x0) + "," + std::to_string(y0) + " to " +
          std::to_string(x1) + "," + std::to_string(y1));
    std::vector<Rect> seen;
    m_desktop.Move(x0, y0);
    m_before = Settled(&seen);
    m_desktop.Button(1, true);
    for (int i = 1; i <= 8; ++i) {
        Sleep(25);
        m_desktop.Move(x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8);
    }
    Settled(&seen);
    m_desktop.Button(1, false);
    m_listFocused = false;
    m_after = Settled(&seen);
    if (!CheckAll()) return false;
    if (Covered(seen, x0, y0) || Covered(seen, x1, y1)) return true;
    return ExpectChartChange("a line was dragged in the price pane", seen);
}

// Whether the scroll bar read after a scroll action can be followed: a bar
// under another window cannot; one that a scroll action hid fails the run.
bool TessaroWalk::AfterScroll(const std::optional<ScrollBar>& now) {
    if (!Checking("scroll")) return false;
    if (!now) {
        Note("the scroll bar is covered now: not followed");
        return false;
    }
    if (!now->shown) return Fail("the scroll bar hid after a scroll action");
    return true;
}

// How long a loaded program may take to draw what an action changed.
constexpr long long kDrawnWithin = 10000;

// A click in the trough beside the thumb pages 10 bars toward the click:
// the candles move that many places, or less where the view meets the end.
bool TessaroWalk::ScrollTrough() {
    std::optional<ScrollBar> bar;
    if (!m_preview && !ReadScrollBarNow(bar)) return false;
    if (!bar || !bar->shown) return Idle("no scroll bar in view");
    if (bar->right - bar->left < 5 * (25 * m_zoom + 1))
        return Idle("the bars are too narrow to follow");
    const bool roomLeft = bar->thumbLeft - bar->troughLeft >= 40;
    const bool roomRight = bar->troughRight - bar->thumbRight >= 40;
    if (!roomLeft && !roomRight) return Idle("no trough beside the thumb");
    const bool left = roomLeft && (!roomRight || Random(3) != 0);
    // Well away from the thumb, so that a jump to the click shows.
    const int x = left ? bar->troughLeft + 4 + Random(bar->thumbLeft - bar->troughLeft - 30)
                       : bar->thumbRight + 26 + Random(bar->troughRight - bar->thumbRight - 30);
    Begin(std::string("scroll bar: click the trough ") + (left ? "left" : "right") +
          " of the thumb at " + std::to_string(x) + "," + std::to_string(bar->y));
    std::vector<Rect> seen;
    m_desktop.Move(x, bar->y);
    m_before = Settled(&seen);
    // What was is read at the bar this picture shows, as what is at the bar
    // of the picture after: each at its own picture's bar spacing.
    if (const std::optional<ScrollBar> shown = ReadScrollBar(m_before); shown && shown->shown)
        bar = shown;
    m_desktop.Button(1, true);
    Sleep(30);
    m_desktop.Button(1, false);
    m_after = Settled(&seen);
    // A loaded program can draw the paged view after the screen has stood
    // still for a while: its thumb or candles moving are waited for.
    const long long clicked = NowMs();
    const auto unmoved = [&] {
        const std::optional<ScrollBar> now = ReadScrollBar(m_after);
        return now && now->shown && now->thumbLeft == bar->thumbLeft &&
               CandleSlots(m_after, *now, seen) == CandleSlots(m_before, *bar, seen);
    };
    bool waited = false;
    while (unmoved() && NowMs() - clicked < kDrawnWithin) {
        waited = true;
        Sleep(100);
        m_after = Settled(&seen);
    }
    if (waited && !unmoved())
        Note("the view moved " + std::to_string(NowMs() - clicked) +
             " ms after the screen first stood still");
    if (!CheckAll()) return false;
    m_scrolled = true;
    m_listFocused = false;
    std::optional<ScrollBar> now;
    if (!ReadScrollBarNow(now)) return false;
    if (!AfterScroll(now)) return !m_failed;
    const std::string was = CandleSlots(m_before, *bar, seen),
                      is = CandleSlots(m_after, *now, seen);
    // Needed where the view leaves enough slots open to read, whatever the
    // bodies: not under other windows nor among the ichimoku's empty days,
    // with a fifth more for bodies too thin to show their fill.
    const int open = std::min(SlotsOpen(m_before, *bar, seen), SlotsOpen(m_after, *now, seen));
    if (open >= kSlotsToFollow * 5 / 4) Need("scroll.page");
    if (Known(was) < kSlotsToFollow || Known(is) < kSlotsToFollow) {
        Note("too few candles in view to follow");
        return true;
    }
    Ran("scroll.page");
    // Back in time the candles move right.
    const int want = left ? 10 : -10;
    const auto shift = CandleShift(was, is, want);
    if (shift && shift->bars == want) return true;
    // Less than a page is left before the end: the thumb meets it.
    const bool atEnd =
        left ? now->thumbLeft - now->troughLeft <= 6 : now->troughRight - now->thumbRight <= 6;
    if (shift && atEnd && shift->bars * want >= 0 && std::abs(shift->bars) < 10) return true;
    return Fail("one click in the scroll bar's trough " + std::string(left ? "left" : "right") +
                " of the thumb moved the view by " +
                (shift
                     ? std::to_string(std::abs(shift->bars)) + " bars " +
                           (shift->bars > 0 ? "back" : "on") + " (" + std::to_string(shift->agree) +
                           " candles agree, " + std::to_string(shift->disagree) + " differ)"
                     : std::string("more than the bars in view (no shift matches)")) +
                ", not 10 bars " + (left ? "back" : "on") + "; thumb now at x " +
                std::to_string(now->thumbLeft) + " to " + std::to_string(now->thumbRight) +
                " in the trough " + std::to_string(now->troughLeft) + " to " +
                std::to_string(now->troughRight) + "; candle colours by slot before " + was +
                ", after " + is);
}

// GTK's thumb is the trough's length over the positions, or longer (its
// least size), so one position is at most a thumb's length along the
// trough; with the fewest bars the chart can have, at most the trough less
// the thumb over the fewest positions past the first.
int TessaroWalk::PositionWidthAtMost(const ScrollBar& bar) const {
    const int thumb = bar.thumbRight - bar.thumbLeft;
    int most = thumb;
    const int bars = BarsAtLeast();
    if (bars > 0) {
        const int positions =
            std::min(bars + (IchimokuOn() ? kIchimokuScrollsPast : 0) - 25 * m_zoom, bars - 1);
        if (positions > 0)
            most = std::min(most, (bar.troughRight - bar.troughLeft - thumb) / positions + 1);
    }
    return most + 1; // the pixels of the thumb's two ends as read
}

// The thumb dragged along the trough by a position or more: it stays under
// the pointer, within the half position to the one it is let go at, and the
// view moves with it. (A shorter drag may rightly move nothing: the thumb
// goes back to where it was.)
bool TessaroWalk::ScrollDrag() {
    std::optional<ScrollBar> bar;
    if (!m_preview && !ReadScrollBarNow(bar)) return false;
    if (!bar || !bar->shown) return Idle("no scroll bar in view");
    const int half = (bar->thumbRight - bar->thumbLeft) / 2;
    const int from = bar->Middle(), least = bar->troughLeft + half, most = bar->troughRight - half;
    const int position = PositionWidthAtMost(*bar);
    int dx = std::max(20 + Random(120), position) * (Random(3) == 0 ? 1 : -1);
    if (from + dx < least || from + dx > most) dx = -dx;
    if (from + dx < least || from + dx > most) return Idle("no room to drag the thumb");
    Begin("scroll bar: drag the thumb from " + std::to_string(from) + "," + std::to_string(bar->y) +
          " by " + std::to_string(dx) + " pixels");
    std::vector<Rect> seen;
    m_desktop.Move(from, bar->y);
    m_before = Settled(&seen);
    m_desktop.Button(1, true);
    for (int i = 1; i <= 6; ++i) {
        Sleep(30);
        m_desktop.Move(from + dx * i / 6, bar->y);
    }
    Settled(&seen);
    m_desktop.Button(1, false);
    m_after = Settled(&seen);
    if (!CheckAll()) return false;
    m_scrolled = true;
    m_listFocused = false;
    Need("scroll.drag");
    std::optional<ScrollBar> now;
    if (!ReadScrollBarNow(now)) return false;
    if (!AfterScroll(now)) return !m_failed;
    Ran("scroll.drag");
    if (std::abs(now->Middle() - (from + dx)) > std::max(4, position / 2 + 1))
        return Fail("the scroll bar's thumb did not stay under the pointer: dragged from x " +
                    std::to_string(from) + " to " + std::to_string(from + dx) +
                    ", its middle is now at x " + std::to_string(now->Middle()) +
                    " (a position takes at most " + std::to_string(position) + " pixels)");
    return ExpectChartChange("the scroll bar's thumb was dragged", seen);
}

bool TessaroWalk::DateClick() {
    if (m_chart.w < 200) return Idle("no chart");
    const int x = m_chart.x + 30 + Random(m_chart.w - 120), y = m_chart.Bottom() - 28;
    if (Covered(m_desktop.OtherTopLevels(m_frame.id), x, y)) return Idle("date labels covered");
    Begin("chart: left click on the date labels at " + std::to_string(x) + "," + std::to_string(y));
    m_desktop.Click(x, y);
    m_listFocused = false;
    m_after = Settled();
    return CheckAll();
}

bool TessaroWalk::RightClick() {
    int x = 0, y = 0;
    if (!PricePanePoint(x, y)) return Idle("no free point in the price pane");
    Begin("chart: right click at " + std::to_string(x) + "," + std::to_string(y));
    m_desktop.Click(x, y, 3);
    m_listFocused = false;
    m_after = Settled();
    return CheckAll();
}

bool TessaroWalk::ToggleIndicator() {
    const int i = Random(static_cast<int>(kIndicators.size()));
    const Indicator& ind = kIndicators[i];
    const bool on = !m_indicators.count(i);
    Begin(std::string("menu: チャート → ") + ind.name + (on ? " (on)" : " (off)"));
    std::vector<Rect> seen;
    m_before = Settled(&seen);
    Menu("c", ind.keys);
    m_after = Settled(&seen);
    if (!CheckAll()) return false;
    if (on)
        m_indicators.insert(i);
    else
        m_indicators.erase(i);
    m_scrolled = false;
    return !ind.drawsAlways || m_preview ||
           ExpectChartChange(
               std::string(ind.name) + (on ? " was switched on" : " was switched off"), seen);
}

// ---- printing --------------------------------------------------------------

bool TessaroWalk::OpenPrintDialog() {
    const int way = Random(3);
    if (way == 0) {
        FocusFrame();
        Note("Ctrl+P");
        m_desktop.Key("ctrl+p");
    } else if (way == 1) {
        Note("toolbar 印刷");
        if (!Tool(kToolPrint)) {
            FocusFrame();
            Note("Ctrl+P");
            m_desktop.Key("ctrl+p");
        }
    } else {
        Note("menu ファイル → 印刷");
        Menu("f", {"p"});
    }
    if (!WaitModal(true, 20000)) {
        m_after = m_desktop.Grab();
        if (!CheckAlive()) return false;
        return Fail("the print dialog did not open");
    }
    m_after = Settled();
    return CheckAll();
}

bool TessaroWalk::IchimokuOn() const {
    for (int i : m_indicators)
        if (std::string(kIndicators[i].name) == "一目均衡表") return true;
    return false;
}

std::string TessaroWalk::IndicatorsText() const {
    std::string text;
    for (int i : m_indicators)
        text += (text.empty() ? "" : ", ") + std::string(kIndicators[i].name);
    return text.empty() ? "no indicator on" : "on: " + text;
}

bool TessaroWalk::PrintToFile() {
    Begin("print to a PDF file (" + IndicatorsText() + ")");
    namespace fs = std::filesystem;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(Folder("print"), error))
        fs::remove(entry.path(), error);
    const bool bars = ChartHasBars(Settled());
    if (!OpenPrintDialog()) return false;
    // The one printer there is, "ファイルに出力する", then 印刷.
    m_desktop.Key("Down");
    Settled();
    m_desktop.Key("alt+p");
    if (!WaitModal(false, 20000)) {
        m_after = m_desktop.Grab();
        if (!CheckAlive()) return false;
        return Fail("the print dialog did not close with 印刷");
    }
    std::string pdf;
    long long size = -1;
    const long long end = NowMs() + 60000;
    while (NowMs() < end) {
        for (const auto& entry : fs::directory_iterator(Folder("print"), error))
            if (entry.path().extension() == ".pdf") pdf = entry.path().string();
        if (!pdf.empty()) {
            const long long now = static_cast<long long>(fs::file_size(pdf, error));
            if (now > 0 && now == size) break;
            size = now;
        }
        if (!m_program.Running()) break;
        Sleep(300);
    }
    m_after = Settled();
    if (!CheckAll()) return false;
    if (pdf.empty()) return Fail("no PDF file was printed into " + Folder("print"));
    Note(fs::path(pdf).filename().string());
    if (!Checking("print")) return true;
    Checked("print.pdf");
    const std::string text = Folder("page.txt");
    if (RunCommand({"pdftotext", "-layout", pdf, text}) != 0)
        return Fail("pdftotext cannot read " + pdf);
    const std::string words = ReadFile(text);
    // A chart that shows a message instead of bars prints that message.
    if (!bars && (words.find("のデータはありません") != std::string::npos ||
                  words.find("銘柄が指定されていません") != std::string::npos))
        return true;
    const std::string title = m_chartCode.empty() ? "" : m_chartCode + " ";
    const bool titled = title.empty() ? std::regex_search(words, std::regex("(^|\\s)[0-9]{4} \\S"))
                                      : words.find(title) != std::string::npos;
    const std::string page = Folder("page");
    if (RunCommand({"pdftoppm", "-r", "150", "-singlefile", pdf, page}) != 0)
        return Fail("pdftoppm cannot render " + pdf);
    const Image picture = ReadPpm(page + ".ppm");
    const Rect all{0, 0, picture.w, picture.h};
    const int up = picture.Count(m_upBody, all), down = picture.Count(kDownBody, all);
    std::filesystem::copy_file(pdf, Folder("last-print.pdf"), fs::copy_options::overwrite_existing,
                               error);
    if (!titled)
        return Fail("the printed page has no chart title (" +
                    (title.empty() ? std::string("a code and a name") : "\"" + title + "...\"") +
                    ") in its text; " + IndicatorsText() + "; page kept as " +
                    Folder("last-print.pdf"));
    // Both colours are not always there: a new listing may have one bar.
    if (up + down < 100 && CandlesShowColours(150))
        return Fail("the printed page has no candles: " + std::to_string(up) + " up-body and " +
                    std::to_string(down) + " down-body pixels at 150 dpi; " + IndicatorsText() +
                    "; page kept as " + Folder("last-print.pdf"));
    return true;
}

bool TessaroWalk::PrintCancel() {
    Begin("print dialog opened and cancelled");
    if (!OpenPrintDialog()) return false;
    const bool escape = Random(2) == 0;
    Note(escape ? "Escape" : "キャンセル");
    m_desktop.Key(escape ? "Escape" : "alt+c");
    if (!WaitModal(false, 10000)) {
        m_after = m_desktop.Grab();
        return CheckAlive() && Fail("the print dialog did not close");
    }
    m_after = Settled();
    return CheckAll();
}

// Ctrl+P prints from whichever window of the program is active.
bool TessaroWalk::PrintFromOtherWindow() {
    std::vector<Client> windows;
    for (const char* name : {"トレーニングモード", "カーソル情報"})
        if (const auto w = FindClientNamed(name)) windows.push_back(*w);
    if (windows.empty())
        return Idle("neither the training simulator nor the cursor window is open");
    const Client window = windows[Random(static_cast<int>(windows.size()))];
    Begin("Ctrl+P in the window \"" + window.name + "\" (its title bar clicked)");
    if (!ClickTitleBar(window)) {
        Note("its title bar is covered: nothing pressed");
        m_after = Settled();
        return CheckAll();
    }
    m_listFocused = false;
    const long long end = NowMs() + 3000;
    while (m_desktop.ActiveWindow() != window.id && NowMs() < end)
        Sleep(50);
    if (m_desktop.ActiveWindow() != window.id) Note("it did not become the active window");
    m_before = Settled();
    m_desktop.Key("ctrl+p");
    Checked("keys.print");
    if (!WaitModal(true, 15000)) {
        m_after = m_desktop.Grab();
        if (!CheckAlive()) return false;
        return !Checking("keys") ||
               Fail("the print dialog did not open with Ctrl+P in the window \"" + window.name +
                    "\"");
    }
    m_after = Settled();
    if (!CheckAll()) return false;
    m_desktop.Key("Escape");
    if (!WaitModal(false, 10000)) {
        m_after = m_desktop.Grab();
        return CheckAlive() && Fail("the print dialog did not close with Escape");
    }
    m_after = Settled();
    return CheckAll();
}

// Candles show their colours between their black borders only while they are
// a few points wide: about 150 bars or fewer across a page (25 a zoom step,
// 25 more for the ichimoku's future columns), and on the screen's smaller
// preview of the page about a tenth of the screen's width.
bool TessaroWalk::CandlesShowColours(int most) const {
    return 25 * (m_zoom + 1) <= most;
}

// The preview on the screen shows the candles of the page, when the chart
// showed bars rather than a message.
bool TessaroWalk::CheckPreviewShown(bool chartHadBars) {
    if (!Checking("print") || !chartHadBars ||
        !CandlesShowColours(std::min(150, m_options.width / 10)))
        return true;
    Checked("print.preview");
    FindFrame();
    const Rect client = m_frame.rect.Intersect({0, 0, m_after.w, m_after.h});
    int up = 0, down = 0;
    const auto count = [&] {
        const auto others = m_desktop.OtherTopLevels(m_frame.id);
        up = down = 0;
        for (int y = client.y; y < client.Bottom(); ++y)
            for (int x = client.x; x < client.Right(); ++x) {
                const uint32_t p = m_after.At(x, y);
                if ((p == m_upBody || p == kDownBody) && !Covered(others, x, y))
                    (p == m_upBody ? up : down)++;
            }
        return up + down >= 50;
    };
    // A loaded program can draw the preview after the screen has stood
    // still for a while (the closed print dialog still on it).
    const long long start = NowMs();
    bool waited = false;
    while (!count() && NowMs() - start < kDrawnWithin) {
        waited = true;
        Sleep(100);
        m_after = Settled();
    }
    if (waited && up + down >= 50)
        Note("the preview showed " + std::to_string(NowMs() - start) +
             " ms after the screen first stood still");
    if (up + down < 50)
        return Fail("the print preview shows no candles: " + std::to_string(up) + " up-body and " +
                    std::to_string(down) + " down-body pixels; " + IndicatorsText());
    return true;
}

// The share of the chart's place that shows its background, among the
// pixels no other window covers.
double TessaroWalk::ChartBackShare(const Image& screen) {
    const Rect chart = m_chartShown.Intersect({0, 0, screen.w, screen.h});
    const auto others = m_desktop.OtherTopLevels(m_frame.id);
    int back = 0, n = 0;
    for (int y = chart.y; y < chart.Bottom(); ++y)
        for (int x = chart.x; x < chart.Right(); ++x)
            if (!Covered(others, x, y)) {
                ++n;
                back += screen.At(x, y) == kChartBack;
            }
    return n < 2000 ? -1 : static_cast<double>(back) / n;
}

// After the preview the chart is back in its place, about as much of its
// background showing as before the preview: a loaded program can draw it
// after the screen has stood still for a while (the closed preview's
// picture still on it).
bool TessaroWalk::CheckChartBack() {
    if (!Checking("repaint") || m_chartShown.Empty() || m_backShare <= 0) return true;
    Need("repaint.after_preview");
    const long long start = NowMs();
    for (;;) {
        const double share = ChartBackShare(m_after);
        if (share < 0) return true; // covered by other windows
        Ran("repaint.after_preview");
        if (share >= m_backShare * 0.6) {
            if (NowMs() - start >= 1000)
                Note("the chart showed " + std::to_string(NowMs() - start) +
                     " ms after the screen first stood still");
            return true;
        }
        if (NowMs() - start > kDrawnWithin)
            return Fail(
                "the chart did not come back after the print preview: its background shows on " +
                std::to_string(static_cast<int>(share * 100)) + "% of its place, " +
                std::to_string(static_cast<int>(m_backShare * 100)) + "% before the preview");
        Sleep(100);
        m_after = Settled();
    }
}

bool TessaroWalk::PrintDialogPreview() {
    m_backShare = ChartBackShare(m_after);
    const bool bars = ChartHasBars(m_after);
    Begin("print dialog → プレビュー (" + IndicatorsText() + ")");
    if (!OpenPrintDialog()) return false;
    if (m_options.stallManager) m_desktop.StallManager(m_options.stallManager);
    m_desktop.Key("alt+v");
    if (!WaitModal(false, 10000)) {
        m_after = m_desktop.Grab();
        return CheckAlive() && Fail("the print dialog did not close with プレビュー");
    }
    m_after = Settled();
    if (!CheckAll()) return false;
    m_preview = true;
    return CheckPreviewShown(bars);
}

bool TessaroWalk::PreviewToggle(bool byMouse) {
    if (!m_preview) m_backShare = ChartBackShare(m_after);
    const bool bars = ChartHasBars(m_after);
    Begin(std::string("menu: ファイル → 印刷プレビュー (") + (m_preview ? "close" : "open") +
          (byMouse ? ", ファイル clicked" : "") + ", " + IndicatorsText() + ")");
    if (byMouse)
        FileMenuByMouse(kMenuPreviewY);
    else
        Menu("f", {"v"});
    if (m_failed) return false;
    m_after = Settled();
    if (!CheckAll()) return false;
    m_preview = !m_preview;
    return m_preview ? CheckPreviewShown(bars) : CheckChartBack();
}

// The print dialog's プレビュー, one round in two a time frame chosen on the
// toolbar meanwhile (the preview keeps its page), then ファイル → 印刷プレビュー
// to close it, the menu opened by its key or by the mouse, then Alt+F once
// more: each round the chart comes back and the menu opens.
bool TessaroWalk::PreviewRound() {
    if (!PrintDialogPreview()) return false;
    if (m_backShare <= 0) return Fail("the chart's background was not seen before the preview");
    if (Random(2) == 1 && !TimeFrame()) return false;
    if (!PreviewToggle(Random(2) == 1)) return false;
    Begin("menu: alt+f, then Escape");
    const std::vector<Rect> before = m_desktop.Menus();
    Menu("f", {"Escape"});
    const long long end = NowMs() + 10000;
    while (!m_failed && m_desktop.Menus().size() > before.size() && NowMs() < end)
        Sleep(40);
    m_after = Settled();
    return !m_failed && CheckAll();
}

// ---- dialogs and the tree's name edits -------------------------------------

std::optional<Client> TessaroWalk::OpenSettings() {
    Menu("f", {"c"});
    if (!WaitModal(true, 15000)) {
        m_after = m_desktop.Grab();
        if (CheckAlive()) Fail("the settings dialog did not open");
        return std::nullopt;
    }
    m_after = Settled();
    if (!CheckAll()) return std::nullopt;
    std::string name;
    ModalOpen(&name);
    auto dialog = FindClientNamed(name);
    if (!dialog) Fail("the settings dialog \"" + name + "\" is not among the windows");
    return dialog;
}

bool TessaroWalk::CloseSettings(const Client& dialog, int way) {
    const int* at = way == 0 ? kSettingsOk : kSettingsCancel;
    const int x = dialog.rect.Right() + at[0], y = dialog.rect.Bottom() + at[1];
    if (way < 2 && m_desktop.Reaches(dialog.id, x, y)) {
        Note(way == 0 ? "OK" : "キャンセル");
        m_desktop.Click(x, y);
    } else {
        Note("Escape");
        m_desktop.Key("Escape");
    }
    if (!WaitModal(false, 10000)) {
        m_after = m_desktop.Grab();
        return CheckAlive() && Fail("the settings dialog did not close with its button");
    }
    m_after = Settled();
    return CheckAll();
}

bool TessaroWalk::Settings() {
    Begin("menu: ファイル → 各種設定");
    const auto dialog = OpenSettings();
    return dialog && CloseSettings(*dialog, Random(3));
}

// The up-candle colour changed through the dialog's colour button and the
// toolkit's colour chooser, by its colour name entry.
bool TessaroWalk::SettingsColour() {
    Begin(std::string("menu: ファイル → 各種設定, 陽線の色 chosen as #") +
          ColourText(kChosenUpBody) + " in the colour chooser, OK");
    const auto dialog = OpenSettings();
    if (!dialog) return false;
    // Dialog units to pixels: the client area is 326 x 167 units.
    auto at = [&](int x, int y) {
        return std::pair{dialog->rect.x + x * dialog->rect.w / 326,
                         dialog->rect.y + y * dialog->rect.h / 167};
    };
    const auto [rowX, rowY] = at(40, 49);        // the list's first row
    const auto [buttonX, buttonY] = at(279, 92); // the colour button
    if (!m_desktop.Reaches(dialog->id, rowX, rowY) ||
        !m_desktop.Reaches(dialog->id, buttonX, buttonY)) {
        Note("the dialog's list or colour button is covered: not changed");
        return CloseSettings(*dialog, 1);
    }
    // The list selects by its keys as by clicks.
    m_desktop.Click(rowX, rowY);
    Sleep(100);
    m_desktop.Key("Home");
    for (int i = 0; i < kUpBodyRow; ++i)
        m_desktop.Key("Down");
    Settled();
    m_desktop.Click(buttonX, buttonY);
    auto chooser = [&] {
        for (const Client& c : m_desktop.Clients())
            if (c.modal && c.id != dialog->id) return true;
        return false;
    };
    const long long end = NowMs() + 10000;
    while (!chooser() && NowMs() < end && m_program.Running())
        Sleep(50);
    m_after = Settled();
    if (!CheckAll()) return false;
    if (!chooser()) return Fail("the colour chooser did not open from the settings dialog");
    // Return takes the typed name; 選択 (alt+s) confirms.
    m_desktop.Key("alt+n");
    Sleep(100);
    m_desktop.Key("ctrl+a");
    m_desktop.Type("#" + ColourText(kChosenUpBody));
    m_desktop.Key("Return");
    Sleep(200);
    m_desktop.Key("alt+s");
    const long long closeEnd = NowMs() + 10000;
    while (chooser() && NowMs() < closeEnd && m_program.Running())
        Sleep(50);
    m_after = Settled();
    if (!CheckAll()) return false;
    if (chooser()) return Fail("the colour chooser did not close with 選択");
    if (!CloseSettings(*dialog, 0)) return false;
    m_upBody = kChosenUpBody;
    return CheckUpColour("OK in 各種設定");
}

// The one restart of a run, once the chosen colour is to come back.
bool TessaroWalk::Restart() {
    Begin("restart: ファイル → 終了, then Tessaro started again on the same folders");
    if (!Quit()) return false;
    struct stat info {};
    if (::stat(m_iniPath.c_str(), &info) == 0) m_iniWritten = info.st_mtime;
    m_restarted = true;
    // What every start shows; the zoom, the indicators and the layout are
    // kept by the program.
    m_nodes = StartNodes();
    m_groupsShown.clear();
    m_treeSelected = 1;
    m_chartFollowsList = false;
    m_chartCode = "1001";
    m_unknownCharted = false;
    m_timeFrame = 0;
    m_scrolled = false;
    m_listFocused = false;
    m_training = m_trainingDate = false;
    m_steps = 0;
    if (!StartProgram()) return false;
    return CheckUpColour("the restart");
}

// Up-candle bodies where no other window covers the chart: in the chosen
// colour, none in the colour before. Needed only while the chart fills its
// bodies and other windows leave most of its candles in view: narrower
// candles show their borders alone, in no colour.
bool TessaroWalk::CheckUpColour(const std::string& when) {
    if (!Checking("colour") || m_upBody == kUpBody || m_preview || !ChartShouldHaveBars())
        return true;
    const long long end = NowMs() + 3000;
    bool needed = false;
    for (;;) {
        Locate(m_after);
        const auto others = m_desktop.OtherTopLevels(m_frame.id);
        const bool inView = m_chart.w >= 200 && m_chart.h >= 150 && BodiesFilledIn(m_chart) &&
                            MostlyOpen(CandlesOf(m_chart), others);
        if (inView && !needed) Need("colour");
        needed = needed || inView;
        int chosen = 0, before = 0;
        for (int y = m_chart.y; y < m_chart.Bottom(); ++y)
            for (int x = m_chart.x; x < m_chart.Right(); ++x) {
                const uint32_t p = m_after.At(x, y);
                if ((p == m_upBody || p == kUpBody) && !Covered(others, x, y))
                    (p == m_upBody ? chosen : before)++;
            }
        if (before == 0 && chosen > 0) {
            Ran("colour");
            return true;
        }
        if (NowMs() > end) {
            if (before == 0) {
                Note(needed ? "no up-candle body in view: its colour not checked"
                            : "no filled candle bodies in view (zoom " + std::to_string(m_zoom) +
                                  ", " + kFrameNames[m_timeFrame] + ", chart at " + m_chart.Text() +
                                  "): the colour not checked");
                return true;
            }
            Ran("colour");
            return Fail("after " + when + " the chart shows " + std::to_string(before) +
                        " pixels of up-candle bodies in #" + ColourText(kUpBody) +
                        ", the colour before 各種設定 chose #" + ColourText(m_upBody) + " (" +
                        std::to_string(chosen) + " pixels)");
        }
        Sleep(250);
        m_after = m_desktop.Grab();
    }
}

bool TessaroWalk::NewNode(bool screening) {
    std::vector<std::string>& names = screening ? m_screenings : m_bookmarks;
    const std::string name = (screening ? "scr" : "fav") + std::to_string(names.size() + 1);
    Begin(std::string("menu: 編集 → ") +
          (screening ? "スクリーニングの新規作成" : "お気に入りの新規作成") + ", name \"" + name +
          "\" typed and Return");
    Menu("e", {screening ? "s" : "b"});
    m_after = Settled();
    if (!CheckAll()) return false;
    m_desktop.Key("ctrl+a");
    m_desktop.Type(name);
    m_desktop.Key("Return");
    m_after = Settled();
    if (!CheckAll()) return false;
    names.push_back(name);
    // The group opens and the new node is its last child.
    const std::string group = screening ? "株式スクリーニング" : "お気に入り";
    if (!m_groupsShown.count(group)) {
        ShowGroup(group);
        return true;
    }
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].label == group) {
            size_t end = i + 1;
            while (end < m_nodes.size() && !m_nodes[end].group)
                ++end;
            m_nodes.insert(m_nodes.begin() + end,
                           {name, screening ? View::kNothing : View::kBrands, false});
            if (static_cast<int>(end) <= m_treeSelected) ++m_treeSelected;
            break;
        }
    return true;
}

// The children are the nodes of the settings' tables, in their order: the
// session's screening first, then those made in the session.
void TessaroWalk::ShowGroup(const std::string& group) {
    if (!m_groupsShown.insert(group).second) return;
    const bool screenings = group == "株式スクリーニング";
    std::vector<Node> children;
    if (screenings) children.push_back({kHitsNode, View::kBrands, false});
    for (const std::string& name : screenings ? m_screenings : m_bookmarks)
        children.push_back({name, screenings ? View::kNothing : View::kBrands, false});
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].label == group) {
            m_nodes.insert(m_nodes.begin() + i + 1, children.begin(), children.end());
            if (static_cast<int>(i) < m_treeSelected)
                m_treeSelected += static_cast<int>(children.size());
            return;
        }
}

// GTK lays its scroll bar over the tree's bottom edge while the pointer moves
// over the tree: a band there is the bar, not a row.
std::vector<std::pair<int, int>> TessaroWalk::TreeRows(const Image& screen) const {
    auto rows = Bands(screen, m_tree, kTreeBack, m_tree.x + 36, m_tree.Right() - 4);
    while (!rows.empty() && rows.back().first >= m_tree.Bottom() - 16)
        rows.pop_back();
    return rows;
}

// The session's screening lists the brands its price files let through; the
// layout レフトナビ gives the list room to show them all.
bool TessaroWalk::Screening() {
    Begin(std::string("screening: tree node \"") + kHitsNode + "\" (" + m_hitsExpression + ", " +
          std::to_string(m_hits) + " brands by the price files), then ウィンドウ → レフトナビ");
    Need("screening");
    auto rows = TreeRows(m_after);
    if (m_tree.Empty() || rows.size() != m_nodes.size()) {
        // The layout トップリスト gives the tree the frame's height.
        Note("the tree's rows are not all in view: ウィンドウ → トップリスト first");
        ChooseLayout(kTopList);
        if (!CheckAll()) return false;
        Locate(m_after);
        rows = TreeRows(m_after);
        if (m_tree.Empty() || rows.size() != m_nodes.size()) {
            Note(std::to_string(rows.size()) + " tree rows seen, " +
                 std::to_string(m_nodes.size()) + " expected: not clicked");
            return true;
        }
    }
    int group = 0;
    while (m_nodes[group].label != "株式スクリーニング")
        ++group;
    const bool shown = m_groupsShown.count(m_nodes[group].label);
    const int row = shown ? group + 1 : group;
    const int x = m_tree.x + 78, y = (rows[row].first + rows[row].second) / 2;
    if (!m_desktop.Reaches(m_frame.id, x, y)) {
        Note("the tree row is covered by another window: not clicked");
        return true;
    }
    m_desktop.Click(x, y);
    if (!shown) {
        // Right opens the group; then its first child is clicked.
        Settled();
        m_desktop.Key("Right");
        m_after = Settled();
        const auto opened = TreeRows(m_after);
        const size_t children = 1 + m_screenings.size();
        if (opened.size() != m_nodes.size() + children) {
            Note("the group did not open with Right: " + std::to_string(opened.size()) +
                 " rows seen");
            m_treeSelected = group;
            return CheckAll();
        }
        ShowGroup(m_nodes[group].label);
        const int child = (opened[group + 1].first + opened[group + 1].second) / 2;
        Note("its group opened with Right, the node clicked at " + std::to_string(x) + "," +
             std::to_string(child));
        m_desktop.Click(x, child);
    }
    m_treeSelected = group + 1;
    m_chartFollowsList = false;
    m_listFocused = false;
    m_after = Settled();
    if (!CheckAll()) return false;
    ChooseLayout(kLeftNavi);
    if (!CheckAll()) return false;
    Locate(m_after);
    if (!ListReadable()) return ListUnread();
    const auto listed = ListRows(m_after);
    // Room for one more row under the last: the list shows every hit.
    const int height = listed.empty() ? 0 : listed[0].second - listed[0].first;
    if (!listed.empty() && listed.back().second + 2 * height > m_list.Bottom()) {
        Note("the list is too short to show one more row: not counted");
        return true;
    }
    // A selected first row lies outside the pane of the list's background:
    // its highlight fills the row's whole width, the header above it does not.
    // (Its left edge: the focus frame's dots lie further in.)
    int above = 0;
    const uint32_t highlight = m_after.At(m_list.x, m_list.y - 1);
    while (m_list.y - 1 - above > 0 && highlight != 0xFFFFFF &&
           m_after.At(m_list.x, m_list.y - 1 - above) == highlight)
        ++above;
    const int count = static_cast<int>(listed.size()) + (above >= 12 ? 1 : 0);
    Ran("screening");
    if (count != m_hits)
        return Fail("the screening \"" + m_hitsExpression + "\" listed " + std::to_string(count) +
                    " brands; the sample's price files give " + std::to_string(m_hits) +
                    " (list at " + m_list.Text() + ", first row " +
                    (listed.empty() ? std::string("none") : std::to_string(listed[0].first)) + ")");
    return true;
}

bool TessaroWalk::Layout() {
    const int i = Random(4);
    Begin(std::string("menu: ウィンドウ → ") + kLayouts[i][1]);
    ChooseLayout(i);
    return CheckAll();
}

// A loaded program can lay out and draw the new arrangement after the
// screen has stood still for a while: another layout than the shown one is
// waited for until the chart has left its place, so that the next reading
// is of the new arrangement and not the old one.
void TessaroWalk::ChooseLayout(int i) {
    const Rect was = m_after.Empty() ? Rect{} : m_after.PaneOf(kChartBack);
    Menu("w", {kLayouts[i][0]});
    m_after = Settled();
    const auto inPlace = [&] {
        const Rect now = m_after.PaneOf(kChartBack);
        return now.x == was.x && now.y == was.y && now.w == was.w && now.h == was.h;
    };
    if (i != m_layout && !was.Empty()) {
        const long long start = NowMs();
        bool waited = false;
        while (inPlace() && NowMs() - start < kDrawnWithin && m_program.Running()) {
            waited = true;
            Sleep(100);
            m_after = Settled();
        }
        if (waited)
            Note(inPlace() ? "the chart kept its place"
                           : "the layout showed " + std::to_string(NowMs() - start) +
                                 " ms after the screen first stood still");
    }
    m_layout = i;
}

// ---- the training simulator ------------------------------------------------

std::optional<Client> TessaroWalk::TrainingWindow() {
    return FindClientNamed("トレーニングモード");
}

bool TessaroWalk::TrainingOpen() {
    Begin("menu: ウィンドウ → トレーニングモード (open)");
    Menu("w", {"g"});
    const long long end = NowMs() + 15000;
    while (!TrainingWindow() && NowMs() < end && m_program.Running())
        Sleep(50);
    m_after = Settled();
    if (!CheckAll()) return false;
    if (!TrainingWindow()) return Fail("the training simulator did not open");
    m_training = true;
    m_trainingDate = false;
    m_steps = 0;
    if (!Checking("keys")) return true;
    Checked("keys.training");
    // The frame keeps the keyboard, also when the window manager activates
    // the new window late.
    Sleep(1000);
    FindFrame();
    const Window active = m_desktop.ActiveWindow();
    if (active == m_frame.id) return true;
    const auto simulator = TrainingWindow();
    m_after = m_desktop.Grab();
    return Fail(std::string("the main window does not have the keyboard after the training "
                            "simulator opened (the active window is ") +
                (simulator && simulator->id == active ? "the simulator" : "another window") + ")");
}

bool TessaroWalk::TrainingControl(const int (&at)[2], int& x, int& y) {
    const auto dialog = TrainingWindow();
    if (!dialog) return false;
    x = dialog->rect.x + at[0];
    y = dialog->rect.y + at[1];
    return m_desktop.Reaches(dialog->id, x, y);
}

bool TessaroWalk::TrainingDate() {
    int x = 0, y = 0;
    if (!TrainingControl(kTrainingDate, x, y))
        return Idle("no training simulator, or its day covered by another window");
    int capitalX = 0, capitalY = 0;
    if (!TrainingControl(kTrainingCapital, capitalX, capitalY))
        return Idle("the training simulator's capital covered by another window");
    // Tab moves no focus in the simulator: a click elsewhere ends the typing.
    Begin("training: type the day 2025/06/02 and click 資金残高");
    std::vector<Rect> seen;
    m_before = Settled(&seen);
    const auto dialog = TrainingWindow();
    if (!dialog) return Fail("the training simulator went before its day was typed");
    const Window simulator = dialog->id;
    // A window manager that stands still (as a loaded one does) stalls the
    // click that activates the simulator.
    if (m_options.stallManager) m_desktop.StallManager(m_options.stallManager);
    m_desktop.Click(x, y);
    // Keys go only once the window manager has handed the simulator the
    // keyboard, as a user types once the box shows its caret: sent before,
    // they reach the main window (its code box charts another brand, and
    // the day is never set).
    if (!AwaitKeyboard(simulator)) {
        m_after = m_desktop.Grab();
        return CheckAlive() && Fail("the training simulator did not take the keyboard within 20 s "
                                    "of a click on its day (" +
                                    KeyboardHolder() + " has it)");
    }
    Sleep(100);
    m_desktop.Key("ctrl+a");
    m_desktop.Type("2025/06/02");
    // Keys that went elsewhere would change the chart some other way.
    if (!m_desktop.IsWithin(m_desktop.FocusWindow(), simulator)) {
        m_after = m_desktop.Grab();
        return Fail("the keyboard left the training simulator while its day was typed (" +
                    KeyboardHolder() + " has it)");
    }
    m_desktop.Click(capitalX, capitalY);
    m_after = Settled(&seen);
    if (!CheckAll()) return false;
    if (ModalOpen()) return true;
    m_trainingDate = true;
    m_chartFollowsList = false;
    m_scrolled = false;
    return !m_preview && ExpectChartChange("the training day cut the history", seen);
}

bool TessaroWalk::TrainingStep() {
    int x = 0, y = 0;
    if (!TrainingControl(kTrainingStep, x, y))
        return Idle("no training simulator, or its > covered by another window");
    Begin("training: >");
    std::vector<Rect> seen;
    m_before = Settled(&seen);
    m_desktop.Click(x, y);
    ++m_steps;
    m_after = Settled(&seen);
    if (!CheckAll()) return false;
    m_chartFollowsList = false;
    if (ModalOpen()) return true; // a box says why not; it is closed next
    m_scrolled = false;
    if (!m_trainingDate) return true;
    // A new day's bar at the right of a daily chart.
    return m_timeFrame != 0 || m_preview ||
           ExpectChartChange("the training stepped one day on", seen);
}

bool TessaroWalk::TrainingClose() {
    Begin("menu: ウィンドウ → トレーニングモード (close)");
    std::vector<Rect> seen;
    FocusFrame();
    m_before = Settled(&seen);
    Menu("w", {"g"});
    const long long end = NowMs() + 15000;
    while (TrainingWindow() && NowMs() < end && m_program.Running())
        Sleep(50);
    m_after = Settled(&seen);
    if (!CheckAll()) return false;
    if (TrainingWindow()) return Fail("the training simulator did not close");
    m_training = false;
    m_chartFollowsList = false;
    m_scrolled = false;
    const bool expect = m_trainingDate && !m_preview;
    m_trainingDate = false;
    return !expect || ExpectChartChange("the training ended and the whole history came back", seen);
}

// ---- the end ---------------------------------------------------------------

bool TessaroWalk::Finish() {
    const bool rowSelected = !m_after.Empty() && ListSelection(m_after).row >= 0;
    Begin("quit: ファイル → 終了");
    for (int i = 0; i < 3 && ModalOpen(); ++i) {
        m_desktop.Key("Escape");
        WaitModal(false, 3000);
    }
    Note(rowSelected ? "a list row selected" : "no list row selected");
    return Quit();
}

bool TessaroWalk::Quit() {
    m_before = m_desktop.Grab();
    Menu("f", {"x"});
    if (!m_program.Wait(30000)) {
        m_after = m_desktop.Grab();
        return Fail("the program did not end within 30 s of 終了");
    }
    m_after = m_desktop.Grab();
    CheckErrorOutput();
    if (m_failed) return false;
    if (!Checking("exit")) return true;
    Checked("exit");
    const int status = m_program.ExitStatus().value_or(-1);
    struct stat info {};
    const bool written = ::stat(m_iniPath.c_str(), &info) == 0 && info.st_mtime >= m_startTime &&
                         info.st_mtime != m_iniWritten;
    const std::string notWritten =
        "the settings document " + m_iniPath + " was not written at exit";
    if (status != 1)
        return Fail("終了 ended the program with exit status " + std::to_string(status) +
                    ", not 1" + (written ? "" : "; " + notWritten));
    if (!written) return Fail(notWritten);
    const std::string ini = ReadFile(m_iniPath);
    if (ini.find("[Window]") == std::string::npos ||
        ini.find("MainWindowRect") == std::string::npos)
        return Fail("the settings document has no section Window with MainWindowRect");
    for (const auto& [table, names] :
         {std::pair{"<Screening>", &m_screenings}, std::pair{"<Bookmark>", &m_bookmarks}}) {
        const size_t at = ini.find(table);
        const std::string block =
            at == std::string::npos ? "" : ini.substr(at, ini.find_first_of("[<", at + 1) - at);
        for (const std::string& name : *names)
            if (block.find("\n" + name + ",") == std::string::npos &&
                block.find("\n\"" + name + "\"") == std::string::npos)
                return Fail(std::string("the settings document lacks the node \"") + name +
                            "\" made in this session (table " + table + ")");
    }
    return true;
}

} // namespace session
