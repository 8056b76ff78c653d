// The database tool's main dialog walked as a user walks it: its table and
// brand-selection choices, 表示 of a brand's prices or margins read back from
// the list's pixels (ListReading) and closed by its own default button, and the
// commands whose effect is read back from the files: 削除 of typed codes (on
// a copy of the data folder) removes exactly the chosen days, a CSV export
// holds the chosen days of the brand's file, a period download from the
// test's own quote portal saves the served values (splits: exactly the
// served rows land in the stock database's split table), and a quick file built
// holds each brand's latest days as its file does, once each, and a tool
// ended by a signal (after a download, or during one held at the portal) ends
// by that signal through its exit path: its private folder gone and the
// brand's file as it was; a killed tool's folder goes at the next start,
// which leaves a running tool's folder alone. The controls
// are found through the dialog's own layout: its places in dialog units,
// scaled by its client area (330 by 258 units). Each choice and text given
// to the dialog is read back from the screen (ControlReading) and sent again
// until it shows, and read back again before the command that relies on it.
#include "RanzelWalk.h"

#include "ListReading.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iconv.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace session {

namespace {

using Place = RanzelPlace;

// The main dialog's controls by their ids, as its CreateControls places them.
const char* const kTables[] = {"kIdBrandTable", "kIdDivideTable", "kIdPriceTable",
                               "kIdMarginTable"};
const char* const kSelections[] = {"kIdFromCode", "kIdAllListed", "kIdQuickFileCodes"};

// The layout of every control that CreateControls places, read from its
// source: a radio button or check box by its indicator, a date box by its
// text (left of its calendar button, no wider than the box is high), and
// the client area as "kClient".
std::map<std::string, Place> ReadLayout(const std::string& source) {
    std::map<std::string, Place> places;
    const std::regex labelled(R"re((radio|button)\((kId\w+), "([^"]*)", (\d+), (\d+), (\d+))re");
    const std::regex placed(
        R"re(\b(wx\w+|DatePicker)\(this, (kId\w+),.*at\((\d+), (\d+)\), size\((\d+), (\d+)\))re");
    const std::regex client(R"re(SetClientSize\(size\((\d+), (\d+)\)\))re");
    std::stringstream in(ReadFile(source));
    std::string line;
    std::smatch m;
    for (std::string part; std::getline(in, part); line.clear()) {
        line += part;
        // A call that goes on to the next line is read whole.
        if (line.find("new wx") != std::string::npos && line.find(';') == std::string::npos) {
            std::getline(in, part);
            line += part;
        }
        auto number = [&m](int i) { return std::stoi(m[i].str()); };
        if (std::regex_search(line, m, labelled)) {
            const bool button = m[1] == "button";
            places[m[2]] = {m[3], number(4), number(5), button ? number(6) : 8, button ? 15 : 10};
        } else if (std::regex_search(line, m, placed)) {
            const std::string kind = m[1];
            const bool check = kind == "wxCheckBox";
            const int w = check ? 8 : kind == "DatePicker" ? number(5) - number(6) : number(5);
            places[m[2]] = {m[2], number(3), number(4), w, check ? 10 : number(6)};
        } else if (std::regex_search(line, m, client)) {
            places["kClient"] = {"client", 0, 0, number(1), number(2)};
        }
    }
    return places;
}

// The import files are CP932, as the tool reads them.
std::string ToCp932(const std::string& utf8) {
    iconv_t convert = iconv_open("CP932", "UTF-8");
    std::string out(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    char* to = out.data();
    size_t inLeft = utf8.size(), outLeft = out.size();
    iconv(convert, &in, &inLeft, &to, &outLeft);
    iconv_close(convert);
    out.resize(out.size() - outLeft);
    return out;
}

// The records of `records` dated from..to, or the last when from is 0.
Records Chosen(const Records& records, int from, int to) {
    if (from == 0) return records.empty() ? Records() : Records{records.back()};
    Records chosen;
    for (const Dated& d : records)
        if (d.date >= from && d.date <= to) chosen.push_back(d);
    return chosen;
}

// A price or balance as the display writes it: no decimals when whole, else
// two, and thousands separated.
std::string NumberCell(double value) {
    if (value == 0) return "0";
    char text[64];
    std::snprintf(text, sizeof text, value == std::trunc(value) ? "%.0f" : "%.2f",
                  std::fabs(value));
    std::string digits(text), out = value < 0 ? "-" : "";
    const size_t whole = std::min(digits.find('.'), digits.size());
    for (size_t i = 0; i < whole; ++i) {
        if (i > 0 && (whole - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out + digits.substr(whole);
}

std::string Mismatch(const std::string& what, const Records& got, const Records& expected) {
    for (size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
        const std::string g = i < got.size() ? Describe(got[i]) : "nothing";
        const std::string e = i < expected.size() ? Describe(expected[i]) : "nothing";
        if (g != e)
            return what + ": record " + std::to_string(i) + " is " + g + ", expected " + e + " (" +
                   std::to_string(got.size()) + " records, expected " +
                   std::to_string(expected.size()) + ")";
    }
    return "";
}

// A setting as the run's notes name it.
std::string Described(const RanzelSetting& setting, const std::string& label) {
    if (setting.typed) return "\"" + setting.text + "\" typed into " + setting.id;
    if (setting.key == "archive")
        return std::string("the archive box ") + (setting.mark ? "on" : "off");
    return label;
}

} // namespace

std::string RanzelWalk::Daily(const std::string& code) const {
    return Folder("data/daily/" + code + ".dat");
}

std::string RanzelWalk::MarginFile(const std::string& code) const {
    return Folder("data/margin/mg" + code + ".dat");
}

bool RanzelWalk::FindDialog() {
    for (const Client& c : m_desktop.Clients())
        if (c.name == "データベースエディタ") {
            m_dialog = c;
            return true;
        }
    return false;
}

// The modal window above the main dialog, if one is open.
std::optional<Client> RanzelWalk::Box() {
    std::optional<Client> box;
    for (const Client& c : m_desktop.Clients())
        if (c.modal && c.id != m_dialog.id) box = c;
    return box;
}

std::string RanzelWalk::Label(const std::string& id) const {
    return m_layout.at(id).name;
}

void RanzelWalk::Press(const std::string& id) {
    FindDialog();
    const Rect r = Placed(id);
    m_desktop.Click(r.x + r.w / 2, r.y + r.h / 2);
}

Rect RanzelWalk::Placed(const std::string& id) const {
    const Place& place = m_layout.at(id);
    const Place& client = m_layout.at("kClient");
    const Rect& r = m_dialog.rect;
    const int left = r.x + place.x * r.w / client.w, top = r.y + place.y * r.h / client.h;
    return {left, top, r.x + (place.x + place.w) * r.w / client.w - left,
            r.y + (place.y + place.h) * r.h / client.h - top};
}

void RanzelWalk::Select(const std::string& group, const std::string& id) {
    Set({group, id, false, "", true});
}

void RanzelWalk::SetArchive(bool on) {
    Set({"archive", "kIdArchiveFirst", false, "", on});
    Note(on ? "archive on" : "archive off");
}

void RanzelWalk::TypeInto(const std::string& field, const std::string& text) {
    Set({field, field, true, text});
}

void RanzelWalk::Set(const RanzelSetting& setting) {
    const auto same = [&](const RanzelSetting& s) { return s.key == setting.key; };
    std::erase_if(m_settings, same);
    m_settings.push_back(setting);
    Land(setting, true);
}

void RanzelWalk::TypeAt(int x, int y, const std::string& text) {
    if (!Lost()) m_desktop.Click(x, y);
    if (!Lost()) m_desktop.Key("ctrl+a");
    for (char c : text)
        if (!Lost()) m_desktop.Type(std::string(1, c));
    // Leaving the field confirms a typed date.
    if (!Lost()) m_desktop.Key("Tab");
}

bool RanzelWalk::Lost() {
    return m_options.lose > 0 && ++m_inputs % m_options.lose == 0;
}

void RanzelWalk::Send(const RanzelSetting& setting) {
    if (setting.typed) {
        FindDialog();
        const Rect r = Placed(setting.id);
        TypeAt(r.x + r.w / 2, r.y + r.h / 2, setting.text);
    } else if (setting.key == "archive") {
        // A click turns the box over: only one that shows the other state.
        const std::optional<bool> marked = ReadMark(m_desktop.Grab(), Placed(setting.id));
        if (marked == !setting.mark && !Lost()) Press(setting.id);
    } else if (!Lost()) {
        Press(setting.id);
    }
}

std::string RanzelWalk::Shows(const RanzelSetting& setting, const Image& screen) {
    if (setting.typed) return m_boxes[setting.id].Check(screen, Placed(setting.id), setting.text);
    const std::optional<bool> marked = ReadMark(screen, Placed(setting.id));
    if (!marked) return "its mark cannot be read";
    return *marked == setting.mark ? "" : *marked ? "it is marked" : "it is not marked";
}

std::string RanzelWalk::AwaitShown(const std::function<std::string(const Image&)>& shows) {
    // The program answers a ping once it has read the input; it handles and
    // paints it after that, and a loaded desktop can keep the screen still
    // meanwhile: two seconds, then twice the screen standing still.
    Image screen = Settled(nullptr, 0);
    std::string wrong;
    for (const long long soon = NowMs() + 2000; !m_failed; screen = m_desktop.Grab()) {
        if ((wrong = shows(screen)).empty() || NowMs() > soon) break;
        Sleep(20);
    }
    for (int i = 0; i < 2 && !wrong.empty() && !m_failed; ++i)
        wrong = shows(Settled());
    return wrong;
}

std::string RanzelWalk::AwaitShown(const RanzelSetting& setting) {
    return AwaitShown([&](const Image& screen) { return Shows(setting, screen); });
}

bool RanzelWalk::StartReading(const std::string& field) {
    if (m_boxes[field].Started()) return true;
    std::string start;
    if (field != "kIdCodesEdit") {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        start = SlashDate((local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday,
                          true);
    }
    if (const std::string wrong = AwaitShown({field, field, true, start}); !wrong.empty())
        return Fail(field + " does not show \"" + start + "\" as the tool starts it: " + wrong);
    return true;
}

bool RanzelWalk::Land(const RanzelSetting& setting, bool send) {
    if (m_failed || (setting.typed && !StartReading(setting.id))) return false;
    const std::string what = Described(setting, setting.typed ? "" : Label(setting.id));
    const long long end = NowMs() + 60000;
    for (int sent = 0;;) {
        if (const auto box = Box())
            return Fail("\"" + box->name + "\" stands over the main dialog: " + what +
                        " cannot be read");
        if (send) {
            Send(setting);
            ++sent;
        }
        const std::string wrong = AwaitShown(setting);
        if (m_failed) return false;
        if (wrong.empty()) {
            Checked("settings");
            if (sent > 1) Note(what + " landed when sent " + std::to_string(sent) + " times");
            return true;
        }
        if (NowMs() > end) return Fail(what + " did not land within 60 s: " + wrong);
        Note(what + " did not land (" + wrong + "): sent again");
        send = true;
    }
}

bool RanzelWalk::Confirm() {
    for (const RanzelSetting& setting : m_settings)
        if (!Land(setting, false)) return false;
    return !m_failed;
}

bool RanzelWalk::Prepare() {
    namespace fs = std::filesystem;
    std::error_code error;
    m_layout = ReadLayout(RANZEL_MAIN_DIALOG_SOURCE);
    for (const char* id : {"kClient",
                           "kIdBrandTable",
                           "kIdDivideTable",
                           "kIdPriceTable",
                           "kIdMarginTable",
                           "kIdTypedCodes",
                           "kIdCodesEdit",
                           "kIdFromCode",
                           "kIdAllListed",
                           "kIdQuickFileCodes",
                           "kIdPeriod",
                           "kIdFrom",
                           "kIdTo",
                           "kIdLatestDay",
                           "kIdArchiveFirst",
                           "kIdDownload",
                           "kIdDisplay",
                           "kIdDelete",
                           "kIdImportCsv",
                           "kIdExportCsv",
                           "kIdCreateQuickDB",
                           "kIdAddQuickDB",
                           "kIdExit"})
        if (!m_layout.count(id))
            return Fail(std::string("the main dialog's layout places no ") + id + " (read from " +
                        RANZEL_MAIN_DIALOG_SOURCE + ")");
    // The tool deletes: it works on a copy of a generated folder.
    const std::string source = Folder("source"), data = Folder("data");
    if (RunCommand({m_options.samplegen, source, std::to_string(m_options.brands)},
                   Folder("samplegen.out")) != 0)
        return Fail("the sample data generator failed");
    fs::copy(source, data, fs::copy_options::recursive, error);
    if (error) return Fail("the data folder cannot be copied: " + error.message());
    for (const auto& entry : fs::directory_iterator(data + "/daily", error))
        if (entry.path().extension() == ".dat" && entry.path().stem() != "quick2")
            m_codes.push_back(entry.path().stem().string());
    std::sort(m_codes.begin(), m_codes.end());
    if (m_codes.empty()) return Fail("the sample data folder holds no brands");
    for (const char* name :
         {"home", "export", "import", "run", "config", "site", "xdg/Nuvolo/Ranzel"})
        fs::create_directories(Folder(name), error);
    fs::permissions(Folder("run"), fs::perms::owner_all, error);

    // Every site of the tool on the test's own server.
    Records calendar;
    for (const std::string& code : m_codes) {
        Records records = AsRead(ReadPriceFile(Daily(code)), true);
        if (records.size() > calendar.size()) calendar = records;
    }
    std::string siteError;
    if (!m_site.Start(Folder("site"), calendar, siteError)) return Fail(siteError);
    std::ofstream(Folder("xdg/Nuvolo/Ranzel/Ranzel.conf")) << m_site.Settings();

    m_errorPath = Folder("ranzel.err");
    Begin("start Ranzel " + data + " (LANG=" + m_options.lang + ")");
    if (!StartTool()) return false;
    m_after = Settled();
    return CheckAll();
}

bool RanzelWalk::StartTool() {
    m_foldersBefore = PrivateFolders();
    m_dialog = {};
    // A new dialog's boxes are read afresh from what it starts with.
    m_boxes.clear();
    if (!m_program.Start({m_options.ranzel, Folder("data")}, ProgramEnvironment(), Folder("export"),
                         Folder("ranzel.out"), m_errorPath))
        return Fail("Ranzel does not start");
    const long long end = NowMs() + 60000;
    while (!FindDialog()) {
        if (!CheckAlive()) return false;
        if (NowMs() > end) return Fail("no main dialog within 60 s");
        Sleep(100);
    }
    return true;
}

std::set<std::string> RanzelWalk::PrivateFolders() const {
    std::set<std::string> folders;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Folder("tmp"), error))
        if (entry.path().filename().string().rfind("ranzel-", 0) == 0)
            folders.insert(entry.path().filename().string());
    return folders;
}

std::set<std::string> RanzelWalk::NewPrivateFolders() const {
    std::set<std::string> made;
    for (const std::string& folder : PrivateFolders())
        if (!m_foldersBefore.count(folder)) made.insert(folder);
    return made;
}

bool RanzelWalk::CloseBox(const Client& box) {
    // Return presses every box's default button: 閉じる, OK or はい.
    Begin("close \"" + box.name + "\" with Return");
    m_before = m_desktop.Grab();
    m_desktop.Key("Return");
    const long long end = NowMs() + 10000;
    while (NowMs() < end && m_program.Running()) {
        bool open = false;
        for (const Client& c : m_desktop.Clients())
            open = open || c.id == box.id;
        if (!open) break;
        Sleep(50);
    }
    m_after = Settled();
    if (!CheckAll()) return false;
    for (const Client& c : m_desktop.Clients())
        if (c.id == box.id) return Fail("\"" + box.name + "\" did not close");
    return true;
}

// Waits for what a button opens: a box, a dialog, or nothing.
std::optional<Client> RanzelWalk::AwaitBox(int milliseconds) {
    const long long end = NowMs() + milliseconds;
    for (;;) {
        if (auto box = Box()) return box;
        if (NowMs() > end || !m_program.Running()) return std::nullopt;
        Sleep(50);
    }
}

bool RanzelWalk::AwaitEffect(int milliseconds, const std::function<std::string()>& holds) {
    Checked("files");
    const long long end = NowMs() + milliseconds;
    std::string wrong;
    while (!(wrong = holds()).empty()) {
        if (NowMs() > end) return Fail(wrong);
        if (!CheckAlive()) return false;
        Sleep(200);
    }
    Note("read back");
    return true;
}

bool RanzelWalk::AwaitClosingBox(const std::string& command) {
    // A progress dialog that still shows is gone once the program has
    // settled; the closing box stays.
    const long long end = NowMs() + 30000;
    for (;;) {
        if (const auto box = Box()) {
            m_after = Settled();
            if (const auto still = Box(); still && still->id == box->id) return true;
            continue;
        }
        if (!CheckAlive()) return false;
        if (NowMs() > end) return Fail(command + " showed no closing box");
        Sleep(50);
    }
}

std::string RanzelWalk::TypeCodes(bool pricesServed) {
    const size_t first = Random(static_cast<int>(m_codes.size()));
    std::string code = m_codes[first];
    for (size_t i = 1; pricesServed && !RanzelSite::ServesPrices(code) && i < m_codes.size(); ++i)
        code = m_codes[(first + i) % m_codes.size()];
    Select("selection", "kIdTypedCodes");
    TypeInto("kIdCodesEdit", code);
    Note("個別指定 " + code);
    return code;
}

bool RanzelWalk::ChooseSeriesTable() {
    const bool price = Random(2) == 0;
    Select("table", kTables[price ? 2 : 3]);
    Note(Label(kTables[price ? 2 : 3]));
    return price;
}

void RanzelWalk::ChoosePeriod(int from, int to) {
    if (from == 0) {
        Select("period", "kIdLatestDay");
        Note("直近日のみ");
        return;
    }
    Select("period", "kIdPeriod");
    // Both boxes are read as they stand before either is typed into: the
    // focus may come to the second from the first, selecting its text.
    if (!StartReading("kIdFrom") || !StartReading("kIdTo")) return;
    TypeInto("kIdFrom", SlashDate(from, true));
    TypeInto("kIdTo", SlashDate(to, true));
    Note(SlashDate(from, true) + "～" + SlashDate(to, true));
}

bool RanzelWalk::Delete() {
    const bool price = ChooseSeriesTable();
    const std::string code = TypeCodes();
    const std::string path = price ? Daily(code) : MarginFile(code);
    const Records before = AsRead(price ? ReadPriceFile(path) : ReadMarginFile(path), price);
    if (before.empty()) return true;
    const int to = before.back().date, from = Random(2) ? 0 : AddDays(to, -Random(40));
    ChoosePeriod(from, to);
    Records expected = before;
    const Records chosen = Chosen(before, from, to);
    expected.resize(expected.size() - chosen.size());
    if (!Confirm()) return false;
    Press("kIdDelete");
    if (!AwaitEffect(30000, [&] {
            const Records after = price ? ReadPriceFile(path) : ReadMarginFile(path);
            return Mismatch("削除 of " + code, after, expected);
        }))
        return false;
    return AwaitClosingBox("削除");
}

bool RanzelWalk::Export() {
    const bool price = ChooseSeriesTable();
    const std::string code = TypeCodes();
    const std::string path = price ? Daily(code) : MarginFile(code);
    const Records held = AsRead(price ? ReadPriceFile(path) : ReadMarginFile(path), price);
    const int to = held.empty() ? 20261130 : held.back().date;
    const int from = Random(2) ? 0 : AddDays(to, -Random(400));
    ChoosePeriod(from, to);
    const std::string file = Folder("export/export" + std::to_string(m_number) + ".csv");
    Note("to " + file);
    if (!Confirm()) return false;
    Press("kIdExportCsv");
    auto box = AwaitBox(15000);
    if (!box || box->name == "データベースエディタ" || box->type != "DIALOG" || box->rect.w <= 600)
        return Fail("CSVエクスポート showed no save dialog");
    // The save dialog: the name field has the keyboard.
    m_after = Settled();
    if (!CheckAll()) return false;
    m_desktop.Key("ctrl+a");
    m_desktop.Type(file);
    m_desktop.Key("Return");
    const Records expected = Chosen(held, from, to);
    if (!AwaitEffect(30000, [&]() -> std::string {
            std::vector<std::pair<std::string, Dated>> rows;
            if (!std::filesystem::exists(file)) return "the export wrote no " + file;
            if (!ReadExportedCsv(file, rows)) return "the export " + file + " cannot be read";
            Records got;
            for (const auto& [rowCode, record] : rows) {
                if (rowCode != code) return "the export holds a row of " + rowCode;
                got.push_back(record);
            }
            return Mismatch("the export of " + code, got, expected);
        }))
        return false;
    return AwaitClosingBox("CSVエクスポート");
}

bool RanzelWalk::RunDownload() {
    SetArchive(false);
    if (!Confirm()) return false;
    Press("kIdDownload");
    // The download dialog starts with its default 開始 and ends in a box.
    const auto job = AwaitBox(15000);
    if (!job) return Fail("ダウンロード showed no download dialog");
    m_desktop.Key("Return");
    // The job has ended when its closing box stands over the dialog, which
    // stays open beneath it: only then are the files read back. A dialog
    // gone without that box, or still working at the bound, is no download.
    const long long start = NowMs(), end = start + 120000;
    for (;;) {
        const auto box = Box();
        if (!box) return Fail("the download dialog closed without a closing box");
        if (box->id != job->id) break;
        if (!CheckAlive()) return false;
        if (NowMs() > end) return Fail("the download showed no closing box within 120 s");
        Sleep(100);
    }
    char took[32];
    std::snprintf(took, sizeof took, "ended after %.1f s", (NowMs() - start) / 1000.0);
    Note(took);
    return true;
}

bool RanzelWalk::Download() {
    const bool price = ChooseSeriesTable();
    const std::string code = TypeCodes(price);
    const Records& served = price ? m_site.Days() : m_site.Weeks();
    ChoosePeriod(served.front().date, served.back().date);
    if (!RunDownload()) return false;
    const std::string path = price ? Daily(code) : MarginFile(code);
    return AwaitEffect(3000, [&] {
        const Records saved = AsRead(price ? ReadPriceFile(path) : ReadMarginFile(path), price);
        Records got;
        for (const Dated& d : Chosen(saved, served.front().date, served.back().date))
            if (std::any_of(served.begin(), served.end(),
                            [&](const Dated& s) { return s.date == d.date; }))
                got.push_back(d);
        return Mismatch("the download of " + code, got, served);
    });
}

bool RanzelWalk::DownloadSplits() {
    Select("table", "kIdDivideTable");
    Note(Label("kIdDivideTable"));
    const std::string code = TypeCodes();
    const std::string database = Folder("data/stock.mdb");
    std::vector<Split> expected;
    if (!ReadSplits(database, expected))
        return Fail("the split table of " + database + " cannot be read");
    // The served splits, each once, in place of the brand's rows of their
    // dates; every other row as it was.
    const std::vector<Split> served = RanzelSite::Splits(code);
    for (const Split& split : served) {
        std::erase_if(expected,
                      [&](const Split& e) { return e.code == code && e.date == split.date; });
        expected.push_back(split);
    }
    std::sort(expected.begin(), expected.end());
    Note(std::to_string(served.size()) + (served.size() == 1 ? " split" : " splits") + " served");
    if (!RunDownload()) return false;
    auto describe = [](const std::vector<Split>& rows, size_t i) {
        if (i >= rows.size()) return std::string("nothing");
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, " %g", rows[i].ratio);
        return rows[i].code + " " + std::to_string(rows[i].date) + ratio;
    };
    return AwaitEffect(3000, [&]() -> std::string {
        std::vector<Split> saved;
        if (!ReadSplits(database, saved)) return "the split table cannot be read";
        for (size_t i = 0; i < std::max(saved.size(), expected.size()); ++i)
            if (describe(saved, i) != describe(expected, i))
                return "the split download of " + code + ": row " + std::to_string(i) + " is " +
                       describe(saved, i) + ", expected " + describe(expected, i) + " (" +
                       std::to_string(saved.size()) + " rows, expected " +
                       std::to_string(expected.size()) + ")";
        return "";
    });
}

bool RanzelWalk::BuildQuickFile(bool append) {
    const bool price = ChooseSeriesTable();
    if (!append) {
        Select("selection", kSelections[2]);
        Note(Label(kSelections[2]));
    }
    const std::string path =
        price ? Folder("data/daily/quick2.dat") : Folder("data/margin/quickmg2.dat");
    std::error_code error;
    const auto old = std::filesystem::last_write_time(path, error);
    int oldSpan[2] = {};
    const auto before =
        price ? ReadPriceQuickFile(path, oldSpan) : ReadMarginQuickFile(path, oldSpan);
    // A create always writes the file; an append when one of its brands has
    // a day after the file's end (else it ends with a box saying so).
    bool writes = !append;
    for (const auto& [code, records] : before) {
        const Records whole =
            AsRead(price ? ReadPriceFile(Daily(code)) : ReadMarginFile(MarginFile(code)), price);
        writes = writes || (!whole.empty() && whole.back().date > oldSpan[1]);
    }
    if (!Confirm()) return false;
    const std::string command = append ? "クイックDB追加" : "クイックDB作成";
    Press(append ? "kIdAddQuickDB" : "kIdCreateQuickDB");
    // The file is put in place by its name before the closing box comes;
    // until then a box is the progress dialog, which takes no key, or the
    // short-brand question, answered yes (again if it still stands a while
    // later: a key can be lost too). A loaded desktop makes a build slow, so
    // the bound is that of a download.
    const auto unwritten = [&] { return std::filesystem::last_write_time(path, error) == old; };
    const long long start = NowMs(), end = start + 120000;
    Window answered = 0;
    long long answeredAt = 0;
    while (writes && unwritten()) {
        if (!CheckAlive()) return false;
        if (NowMs() > end) return Fail("the quick file " + path + " was not written within 120 s");
        const auto box = Box();
        if (!box || (box->id == answered && NowMs() < answeredAt + 5000)) {
            Sleep(100);
            continue;
        }
        m_after = Settled();
        if (const auto still = Box(); still && still->id == box->id && unwritten()) {
            m_desktop.Key("Return");
            answered = box->id;
            answeredAt = NowMs();
        }
    }
    if (!AwaitClosingBox(command)) return false;
    char took[32];
    std::snprintf(took, sizeof took, "ended after %.1f s", (NowMs() - start) / 1000.0);
    Note(took);
    const bool held = AwaitEffect(0, [&]() -> std::string {
        int span[2] = {};
        const auto brands =
            price ? ReadPriceQuickFile(path, span) : ReadMarginQuickFile(path, span);
        if (brands.empty()) return "the quick file " + path + " holds no brand";
        for (const auto& [code, records] : brands) {
            // The brand's days of the file's span, each once; as a read of
            // the file's tail, without zero bars at its start.
            const Records whole = AsRead(
                price ? ReadPriceFile(Daily(code)) : ReadMarginFile(MarginFile(code)), price);
            Records held = AsRead(Chosen(whole, span[0], span[1]), price);
            // An append adds the days after the file's old end and keeps
            // what it held before.
            if (append && before.count(code)) {
                Records kept = Chosen(before.at(code), span[0], oldSpan[1]);
                for (const Dated& d : held)
                    if (d.date > oldSpan[1]) kept.push_back(d);
                held = kept;
            }
            for (Dated& d : held)
                for (double& v : d.values)
                    v = static_cast<float>(v);
            if (const std::string wrong = Mismatch("quick file brand " + code, records, held);
                !wrong.empty())
                return wrong;
        }
        return "";
    });
    if (!held) return false;
    // The build closes its own boxes, the closing one too.
    const auto box = Box();
    m_desktop.Key("Return");
    for (const long long end = NowMs() + 10000; box && Box() && Box()->id == box->id; Sleep(50))
        if (NowMs() > end) return Fail("\"" + box->name + "\" did not close");
    return true;
}

bool RanzelWalk::Import() {
    const bool price = ChooseSeriesTable();
    const std::string code = m_codes[Random(static_cast<int>(m_codes.size()))];
    const std::string path = price ? Daily(code) : MarginFile(code);
    const Records before = AsRead(price ? ReadPriceFile(path) : ReadMarginFile(path), price);
    // Days the file holds, replaced (days after its end would make every
    // other brand short for the quick files); a file of few days gets
    // weeks before its first.
    Records rows;
    const int first = before.empty() ? 20261130 : before.front().date;
    for (int i = 0; i < 4; ++i) {
        const int date = before.size() > 30 ? before[before.size() - 1 - 7 * i].date
                                            : AddDays(first, -7 * (i + 1));
        const double base = 1000 + 37 * m_number + i;
        rows.push_back({date, price ? std::vector<double>{base, base + 12.5, base - 8.25, base + 4,
                                                          15000.0 + i}
                                    : std::vector<double>{base * 100, base * 10 + 0.5}});
    }
    const std::string file = Folder("import/import" + std::to_string(m_number) + ".csv");
    std::string text =
        price ? "コード,日付,始値,高値,安値,終値,出来高\r\n" : "コード,日付,買い残,売り残\r\n";
    for (const Dated& row : rows) {
        text += code + "," + SlashDate(row.date, true);
        for (double v : row.values) {
            char cell[32];
            std::snprintf(cell, sizeof cell, ",%.15g", v);
            text += cell;
        }
        text += "\r\n";
    }
    std::ofstream(file, std::ios::binary) << ToCp932(text);
    Note(code + " from " + file);
    if (!Confirm()) return false;
    Press("kIdImportCsv");
    auto box = AwaitBox(15000);
    if (!box || box->name == "データベースエディタ" || box->type != "DIALOG" || box->rect.w <= 600)
        return Fail("CSVインポート showed no open dialog");
    m_after = Settled();
    if (!CheckAll()) return false;
    // The open dialog takes a typed path in its location field.
    m_desktop.Type(file);
    // A Return that comes while the chooser still works through the typed
    // path can go unanswered (under load: the whole path typed, the dialog
    // still open 30 s on), so it comes once the dialog has settled.
    m_after = Settled();
    m_desktop.Key("Return");
    // Each day once, the file's row in place of the day held.
    Records expected = before;
    expected.insert(expected.end(), rows.begin(), rows.end());
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Dated& a, const Dated& b) { return a.date < b.date; });
    Records once;
    for (const Dated& d : expected)
        if (!once.empty() && once.back().date == d.date)
            once.back() = d;
        else
            once.push_back(d);
    for (Dated& d : once)
        for (double& v : d.values)
            if (price) v = static_cast<float>(v);
    if (!AwaitEffect(30000, [&] {
            return Mismatch("the import of " + code,
                            AsRead(price ? ReadPriceFile(path) : ReadMarginFile(path), price),
                            once);
        }))
        return false;
    return AwaitClosingBox("CSVインポート");
}

bool RanzelWalk::Show() {
    const bool price = ChooseSeriesTable();
    // A brand with records, from a chosen one on: a file without any
    // answers with a box.
    const size_t first = Random(static_cast<int>(m_codes.size()));
    std::string code;
    Records records;
    for (size_t i = 0; i < m_codes.size() && records.empty(); ++i) {
        code = m_codes[(first + i) % m_codes.size()];
        records =
            AsRead(price ? ReadPriceFile(Daily(code)) : ReadMarginFile(MarginFile(code)), price);
    }
    if (records.empty()) return true;
    const std::string caption = price ? "株価データの表示" : "信用残データの表示";
    if (!Confirm()) return false;
    Press("kIdDisplay");
    const auto box = AwaitBox(15000);
    if (!box || box->name != caption) return Fail("表示 showed no \"" + caption + "\"");
    m_after = Settled();
    if (!CheckAll()) return false;
    // The code field is the first text box from the dialog's top; 表示 is
    // the next control. The code is read back once the focus has left the
    // field, and typed again until it shows. The field starts empty (and
    // with the caret), so no old text can pass for the code.
    const Rect field = FindTextBox(m_after, box->rect);
    if (field.Empty()) return Fail("\"" + caption + "\" shows no code field");
    TextBoxReading reading;
    const long long end = NowMs() + 60000;
    for (;;) {
        TypeAt(field.x + field.w / 2, field.y + field.h / 2, code);
        const std::string wrong =
            AwaitShown([&](const Image& screen) { return reading.Check(screen, field, code); });
        if (m_failed) return false;
        if (wrong.empty()) break;
        if (NowMs() > end)
            return Fail(code + " typed into 表示's code field did not land: " + wrong);
        Note(code + " typed into 表示's code field did not land (" + wrong + "): sent again");
    }
    Checked("settings");
    m_desktop.Key("space");
    Note(code);
    m_after = Settled();
    // The rows as the dialog writes them, the first of the file at the top.
    std::string name = ReadBrandName(Folder("data/stock.mdb"), code);
    std::vector<std::vector<ExpectedCell>> rows;
    // A letter's advance is no whole number of pixels: the digits of a code
    // such as 285A, set from the cell's right, fall on other fractions of a
    // pixel than those of the figures, and the cell is read whole.
    const bool lettered =
        std::any_of(code.begin(), code.end(), [](unsigned char c) { return !std::isdigit(c); });
    for (size_t i = 0; i < records.size() && i < 100; ++i) {
        std::vector<ExpectedCell>& row = rows.emplace_back();
        row.push_back({code, lettered});
        row.push_back({name.empty() ? "(不明)" : name, true});
        row.push_back({SlashDate(records[i].date, false)});
        for (double v : records[i].values)
            row.push_back({NumberCell(v)});
    }
    // The dialog has grown to show every column.
    Checked("list");
    const auto grown = Box();
    const std::string wrong =
        grown ? CheckListReading(m_after, FindListCells(m_after, grown->rect), rows)
              : "the display dialog closed";
    // Back to the code field, whose Return presses the default 閉じる.
    m_desktop.Key("shift+Tab");
    if (!wrong.empty()) return Fail("表示 of " + code + ": " + wrong);
    Note("read back");
    return true;
}

bool RanzelWalk::Signal() {
    static const std::pair<int, const char*> kSignals[] = {
        {SIGTERM, "TERM"}, {SIGINT, "INT"}, {SIGHUP, "HUP"}, {SIGKILL, "KILL"}};
    const int n = m_signals++;
    const auto [signal, name] = kSignals[n % 4];
    const bool duringJob = n / 4 % 2 == 1;
    Begin(std::string("kill -") + name + (duringJob ? " during a download" : " after a download"));
    // A price download with the archive asked first, which has the tool's
    // private folder in use; during a job the quote portal holds the page.
    Select("table", kTables[2]);
    Note(Label(kTables[2]));
    const std::string code = TypeCodes(true);
    ChoosePeriod(m_site.Days().front().date, m_site.Days().back().date);
    SetArchive(true);
    const std::string path = Daily(code);
    const std::string before = ReadFile(path);
    if (!Confirm()) return false;
    m_site.Hold(duringJob);
    Press("kIdDownload");
    const auto job = AwaitBox(15000);
    if (!job) return Fail("ダウンロード showed no download dialog");
    m_desktop.Key("Return");
    const long long end = NowMs() + 60000;
    if (duringJob) {
        while (m_site.Held() == 0) {
            if (!CheckAlive()) return false;
            if (NowMs() > end) return Fail("the download asked the quote portal nothing");
            Sleep(50);
        }
    } else {
        // The closing box over the download dialog, closed with Return.
        std::optional<Client> box;
        while (!(box = Box()) || box->id == job->id) {
            if (!CheckAlive()) return false;
            if (NowMs() > end) return Fail("the download showed no closing box");
            Sleep(100);
        }
        m_desktop.Key("Return");
        while (Box()) {
            if (NowMs() > end) return Fail("the download dialog did not close");
            Sleep(100);
        }
    }

    const std::set<std::string> made = NewPrivateFolders();
    if (made.size() != 1)
        return Fail("Ranzel made " + std::to_string(made.size()) + " private folders in " +
                    Folder("tmp") + ", not 1");
    const std::string own = *made.begin();
    Note("its private folder " + own);
    m_before = m_desktop.Grab();
    ::kill(m_program.Pid(), signal);
    const bool ended = m_program.Wait(30000);
    m_after = m_desktop.Grab();
    m_site.Hold(false);
    if (!ended) return Fail(std::string("Ranzel did not end within 30 s of SIG") + name);
    Checked("exit");
    const int status = m_program.ExitStatus().value_or(-1);
    if (status != 128 + signal)
        return Fail(std::string("SIG") + name + " ended Ranzel with exit status " +
                    std::to_string(status) + ", not " + std::to_string(128 + signal));
    // The exit path removes the folder; a kill leaves it for the next start.
    Checked("files");
    const bool left = std::filesystem::exists(Folder("tmp/" + own));
    if (signal != SIGKILL && left)
        return Fail(std::string("Ranzel ended by SIG") + name + " left its private folder " + own);
    if (duringJob && ReadFile(path) != before)
        return Fail("the price file of " + code + ", whose page never came, changed");
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Folder("data/daily"), error))
        if (entry.path().filename().string().find(".tmp") != std::string::npos)
            return Fail("a temporary file stays in the daily folder: " + entry.path().string());
    if (!CheckErrorOutput()) return false;

    Note("start Ranzel again");
    if (!StartTool()) return false;
    if (signal != SIGKILL) return true;
    if (std::filesystem::exists(Folder("tmp/" + own)))
        return Fail("the next start left the private folder " + own + " of the killed tool");
    return SecondTool();
}

bool RanzelWalk::SecondTool() {
    const std::set<std::string> first = NewPrivateFolders();
    if (first.size() != 1) return Fail("the running tool holds no private folder of its own");
    Note("a second Ranzel beside it, then kill -TERM");
    const std::set<std::string> before = PrivateFolders();
    Child second;
    if (!second.Start({m_options.ranzel, Folder("data")}, ProgramEnvironment(), Folder("export"),
                      Folder("ranzel2.out"), Folder("ranzel2.err")))
        return Fail("a second Ranzel does not start");
    // Its own folder is made once its start has removed those of ended tools.
    const long long end = NowMs() + 60000;
    std::string own;
    int dialogs = 0;
    while (own.empty() || dialogs < 2) {
        for (const std::string& folder : PrivateFolders())
            if (!before.count(folder)) own = folder;
        dialogs = 0;
        for (const Client& c : m_desktop.Clients())
            dialogs += c.name == "データベースエディタ";
        if (!second.Running()) return Fail("the second Ranzel ended by itself");
        if (NowMs() > end) return Fail("the second Ranzel showed no main dialog within 60 s");
        Sleep(100);
    }
    if (!std::filesystem::exists(Folder("tmp/" + *first.begin())))
        return Fail("a second tool's start removed the private folder " + *first.begin() +
                    " of the tool that runs");
    ::kill(second.Pid(), SIGTERM);
    if (!second.Wait(30000)) return Fail("the second Ranzel did not end within 30 s of SIGTERM");
    if (second.ExitStatus().value_or(-1) != 128 + SIGTERM)
        return Fail("SIGTERM ended the second Ranzel with exit status " +
                    std::to_string(second.ExitStatus().value_or(-1)));
    if (std::filesystem::exists(Folder("tmp/" + own)))
        return Fail("the second Ranzel ended by SIGTERM left its private folder " + own);
    return CheckAlive();
}

bool RanzelWalk::Step() {
    FindDialog();
    if (auto box = Box()) return CloseBox(*box);
    // Each kind begins its numbered action itself.
    const std::vector<Action> actions = {{"table", 3,
                                          [this] {
                                              const char* table = kTables[Random(4)];
                                              Begin("choose " + Label(table));
                                              Press(table);
                                              return true;
                                          }},
                                         {"selection", 3,
                                          [this] {
                                              const int pick = Random(4);
                                              if (pick == 3) {
                                                  Begin("choose typed codes");
                                                  TypeCodes();
                                              } else {
                                                  Begin("choose " + Label(kSelections[pick]));
                                                  Press(kSelections[pick]);
                                              }
                                              return true;
                                          }},
                                         {"show", 3,
                                          [this] {
                                              Begin("表示");
                                              return Show();
                                          }},
                                         {"delete", 2,
                                          [this] {
                                              Begin("削除");
                                              return Delete();
                                          }},
                                         {"export", 3,
                                          [this] {
                                              Begin("CSVエクスポート");
                                              return Export();
                                          }},
                                         {"download", 2,
                                          [this] {
                                              Begin("ダウンロード");
                                              return Download();
                                          }},
                                         {"quick", 2,
                                          [this] {
                                              Begin("クイックDB作成");
                                              return BuildQuickFile(false);
                                          }},
                                         {"import", 2,
                                          [this] {
                                              Begin("CSVインポート");
                                              return Import();
                                          }},
                                         {"quick_add", 2,
                                          [this] {
                                              Begin("クイックDB追加");
                                              return BuildQuickFile(true);
                                          }},
                                         {"split_download", 2,
                                          [this] {
                                              Begin("ダウンロード");
                                              return DownloadSplits();
                                          }},
                                         {"signal", 1, [this] { return Signal(); }}};
    const Action* action = Walk::Choose(actions);
    m_settings.clear();
    bool held = true;
    if (action)
        held = action->run();
    else
        Begin("wait (no action allowed)");
    if (!held) return false;
    m_after = Settled();
    return CheckAll();
}

bool RanzelWalk::Finish() {
    Begin("終了");
    for (int i = 0; i < 3; ++i)
        if (auto box = Box()) {
            m_desktop.Key("Return");
            Sleep(500);
        }
    m_before = m_desktop.Grab();
    Press("kIdExit");
    if (!m_program.Wait(30000)) {
        m_after = m_desktop.Grab();
        return Fail("the program did not end within 30 s of 終了");
    }
    CheckErrorOutput();
    if (m_failed || !Checking("exit")) return !m_failed;
    const int status = m_program.ExitStatus().value_or(-1);
    if (status != 1)
        return Fail("終了 ended the program with exit status " + std::to_string(status) +
                    ", not 1");
    if (const std::set<std::string> left = PrivateFolders(); !left.empty())
        return Fail("a private folder stays after 終了: " + *left.begin());
    return true;
}

} // namespace session
