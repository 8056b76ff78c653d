// The database tool's main dialog walked as a user walks it: its table and
// brand-selection choices, 表示 closed by its own default button, and the
// commands whose effect is read back from the files: 削除 of typed codes (on
// a copy of the data folder) removes exactly the chosen days, a CSV export
// holds the chosen days of the brand's file, a period download from the
// test's own quote portal saves the served values, and a quick file built
// holds each brand's latest days as its file does, once each. The controls
// are found through the dialog's own layout: its places in dialog units,
// scaled by its client area (330 by 258 units).
#include "RanzelWalk.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace session {

namespace {

using Place = RanzelPlace;
// Radio buttons and the check box by their indicator.
const Place kTables[] = {{"銘柄テーブル", 14, 49, 8, 10},
                         {"株式分割テーブル", 88, 49, 8, 10},
                         {"株価テーブル", 172, 49, 8, 10},
                         {"信用残テーブル", 244, 49, 8, 10}};
const Place kSelections[] = {{"銘柄テーブルに存在する銘柄コードが", 14, 112, 8, 10},
                             {"上場している全銘柄", 14, 128, 8, 10},
                             {"クイックDB（株価用）に登録されている銘柄", 14, 144, 8, 10}};
constexpr Place kTyped{"個別指定", 14, 80, 8, 10}, kTypedCodes{"銘柄コード", 80, 78, 236, 13};
constexpr Place kPeriod{"期間 個別指定", 14, 178, 8, 10}, kLatestDay{"直近日のみ", 252, 178, 8, 10};
// The date boxes by their text, not their calendar button.
constexpr Place kFrom{"開始日", 66, 176, 40, 14}, kTo{"終了日", 162, 176, 40, 14};
constexpr Place kArchive{"Webアーカイブを利用する", 14, 195, 8, 10};
constexpr Place kDownload{"ダウンロード", 7, 217, 60, 15}, kShow{"表示", 70, 217, 60, 15},
    kDelete{"削除", 133, 217, 60, 15}, kExport{"CSVエクスポート", 259, 217, 64, 15},
    kCreateQuick{"クイックDB作成", 7, 236, 70, 15}, kQuit{"終了", 263, 236, 60, 15};
constexpr int kDialogWidth = 330, kDialogHeight = 258;

// The records of `records` dated from..to, or the last when from is 0.
Records Chosen(const Records& records, int from, int to) {
    if (from == 0) return records.empty() ? Records() : Records{records.back()};
    Records chosen;
    for (const Dated& d : records)
        if (d.date >= from && d.date <= to) chosen.push_back(d);
    return chosen;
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

void RanzelWalk::Press(const RanzelPlace& place) {
    FindDialog();
    const Rect& r = m_dialog.rect;
    m_desktop.Click(r.x + (2 * place.x + place.w) * r.w / (2 * kDialogWidth),
                    r.y + (2 * place.y + place.h) * r.h / (2 * kDialogHeight));
    Sleep(60);
}

void RanzelWalk::TypeInto(const RanzelPlace& field, const std::string& text) {
    Press(field);
    m_desktop.Key("ctrl+a");
    m_desktop.Type(text);
    // Leaving the field confirms a typed date.
    m_desktop.Key("Tab");
    Sleep(60);
}

bool RanzelWalk::Prepare() {
    namespace fs = std::filesystem;
    std::error_code error;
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
    for (const char* name : {"home", "export", "run", "config", "site", "xdg/Nuvolo/Ranzel"})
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
    const bool started = m_program.Start({m_options.ranzel, data}, ProgramEnvironment(),
                                         Folder("export"), Folder("ranzel.out"), m_errorPath);
    if (!started) return Fail("Ranzel does not start");
    const long long end = NowMs() + 60000;
    while (!FindDialog()) {
        if (!CheckAlive()) return false;
        if (NowMs() > end) return Fail("no main dialog within 60 s");
        Sleep(100);
    }
    m_after = Settled();
    return CheckAll();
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

std::string RanzelWalk::TypeCodes() {
    const std::string code = m_codes[Random(static_cast<int>(m_codes.size()))];
    Press(kTyped);
    TypeInto(kTypedCodes, code);
    Note("個別指定 " + code);
    return code;
}

bool RanzelWalk::ChooseSeriesTable() {
    const bool price = Random(2) == 0;
    Press(kTables[price ? 2 : 3]);
    Note(kTables[price ? 2 : 3].name);
    return price;
}

void RanzelWalk::ChoosePeriod(int from, int to) {
    if (from == 0) {
        Press(kLatestDay);
        Note("直近日のみ");
        return;
    }
    Press(kPeriod);
    TypeInto(kFrom, SlashDate(from, true));
    TypeInto(kTo, SlashDate(to, true));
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
    Press(kDelete);
    return AwaitEffect(30000, [&] {
        const Records after = price ? ReadPriceFile(path) : ReadMarginFile(path);
        return Mismatch("削除 of " + code, after, expected);
    });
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
    Press(kExport);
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
    return AwaitEffect(30000, [&]() -> std::string {
        std::vector<std::pair<std::string, Dated>> rows;
        if (!std::filesystem::exists(file)) return "the export wrote no " + file;
        if (!ReadExportedCsv(file, rows)) return "the export " + file + " cannot be read";
        Records got;
        for (const auto& [rowCode, record] : rows) {
            if (rowCode != code) return "the export holds a row of " + rowCode;
            got.push_back(record);
        }
        return Mismatch("the export of " + code, got, expected);
    });
}

bool RanzelWalk::Download() {
    const bool price = ChooseSeriesTable();
    const std::string code = TypeCodes();
    const Records& served = price ? m_site.Days() : m_site.Weeks();
    ChoosePeriod(served.front().date, served.back().date);
    if (m_archive) {
        Press(kArchive);
        m_archive = false;
        Note("archive off");
    }
    Press(kDownload);
    // The download dialog starts with its default 開始 and ends in a box.
    const auto job = AwaitBox(15000);
    if (!job) return Fail("ダウンロード showed no download dialog");
    m_desktop.Key("Return");
    const long long end = NowMs() + 120000;
    for (auto box = Box(); box && box->id == job->id && NowMs() < end; box = Box())
        Sleep(100);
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

bool RanzelWalk::BuildQuickFile() {
    const bool price = ChooseSeriesTable();
    Press(kSelections[2]);
    Note(kSelections[2].name);
    const std::string path =
        price ? Folder("data/daily/quick2.dat") : Folder("data/margin/quickmg2.dat");
    std::error_code error;
    const auto old = std::filesystem::last_write_time(path, error);
    Press(kCreateQuick);
    return AwaitEffect(60000, [&]() -> std::string {
        // A new file is put in place by its name: until then the short-brand
        // question, if any, is answered yes.
        if (std::filesystem::last_write_time(path, error) == old) {
            if (Box()) m_desktop.Key("Return");
            return "the quick file " + path + " was not built again";
        }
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
            for (Dated& d : held)
                for (double& v : d.values)
                    v = static_cast<float>(v);
            if (const std::string wrong = Mismatch("quick file brand " + code, records, held);
                !wrong.empty())
                return wrong;
        }
        return "";
    });
}

bool RanzelWalk::Step() {
    FindDialog();
    if (auto box = Box()) return CloseBox(*box);
    const int k = Choose({{"table", 3},
                          {"selection", 3},
                          {"show", 2},
                          {"delete", 2},
                          {"export", 3},
                          {"download", 2},
                          {"quick", 2}});
    bool held = true;
    switch (k) {
    case 0: {
        const Place& table = kTables[Random(4)];
        Begin(std::string("choose ") + table.name);
        Press(table);
        break;
    }
    case 1: {
        const int pick = Random(4);
        if (pick == 3) {
            Begin("choose typed codes");
            TypeCodes();
        } else {
            Begin(std::string("choose ") + kSelections[pick].name);
            Press(kSelections[pick]);
        }
        break;
    }
    case 2:
        Begin("表示");
        Press(kShow);
        AwaitBox(15000);
        break;
    case 3:
        Begin("削除");
        held = Delete();
        break;
    case 4:
        Begin("CSVエクスポート");
        held = Export();
        break;
    case 5:
        Begin("ダウンロード");
        held = Download();
        break;
    case 6:
        Begin("クイックDB作成");
        held = BuildQuickFile();
        break;
    default:
        Begin("wait (no action allowed)");
        break;
    }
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
    Press(kQuit);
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
    return true;
}

} // namespace session
