// The database tool's main dialog walked as a user walks it: its table and
// brand-selection choices, 表示 with the display dialog closed by its own
// button, 削除 of typed codes (on a copy of the data folder), CSV export to a
// file through the save dialog, and 終了; every box it shows answered.
#include "RanzelWalk.h"

#include <algorithm>
#include <filesystem>

namespace session {

namespace {

// Controls from the main dialog's client corner (the fonts of the Debian
// machines the test runs on).
using Place = RanzelPlace;
const Place kTables[] = {{"銘柄テーブル", 36, 121},
                         {"株式分割テーブル", 166, 121},
                         {"株価テーブル", 313, 121},
                         {"信用残テーブル", 438, 121}};
const Place kSelections[] = {{"銘柄テーブルに存在する銘柄コードが", 36, 263},
                             {"上場している全銘柄", 36, 299},
                             {"クイックDB（株価用）に登録されている銘柄", 36, 335}};
constexpr Place kTyped{"個別指定", 36, 191}, kTypedCodes{"", 346, 191};
constexpr Place kShow{"表示", 175, 505}, kDelete{"削除", 285, 505},
    kExport{"CSVエクスポート", 508, 505}, kQuit{"終了", 512, 548};
// The display dialog's 閉じる from its client's bottom right corner.
constexpr int kCloseDisplay[2] = {-45, -25};

} // namespace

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
    m_desktop.Click(m_dialog.rect.x + place.x, m_dialog.rect.y + place.y);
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
        if (entry.path().extension() == ".dat") m_codes.push_back(entry.path().stem().string());
    std::sort(m_codes.begin(), m_codes.end());
    if (m_codes.empty()) return Fail("the sample data folder holds no brands");
    for (const char* name : {"home", "export", "run", "config"})
        fs::create_directories(Folder(name), error);
    fs::permissions(Folder("run"), fs::perms::owner_all, error);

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
    const bool display = box.name.find("表示") != std::string::npos;
    Begin("close \"" + box.name + "\" " + (display ? "with 閉じる" : "with Return"));
    m_before = m_desktop.Grab();
    if (display)
        m_desktop.Click(box.rect.Right() + kCloseDisplay[0], box.rect.Bottom() + kCloseDisplay[1]);
    else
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

bool RanzelWalk::TypeCodes() {
    const std::string code = m_codes[Random(static_cast<int>(m_codes.size()))];
    Press(kTyped);
    Press(kTypedCodes);
    m_desktop.Key("ctrl+a");
    m_desktop.Type(code);
    Note("個別指定 " + code);
    return true;
}

bool RanzelWalk::Step() {
    FindDialog();
    if (auto box = Box()) return CloseBox(*box);
    const int k =
        Choose({{"table", 5}, {"selection", 4}, {"show", 3}, {"delete", 2}, {"export", 2}});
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
        TypeCodes();
        Press(kDelete);
        AwaitBox(30000);
        break;
    case 4: {
        const std::string file = Folder("export/export" + std::to_string(m_number) + ".csv");
        Begin("CSVエクスポート to " + file);
        Press(kExport);
        if (auto box = AwaitBox(15000); box && box->name != "データベースエディタ" &&
                                        box->type == "DIALOG" && box->rect.w > 600) {
            // The save dialog: the name field has the keyboard.
            m_after = Settled();
            if (!CheckAll()) return false;
            m_desktop.Key("ctrl+a");
            m_desktop.Type(file);
            m_desktop.Key("Return");
            const long long end = NowMs() + 15000;
            while (Box() && Box()->id == box->id && NowMs() < end)
                Sleep(50);
            AwaitBox(30000);
            if (std::filesystem::exists(file)) Note("file written");
        }
        break;
    }
    default:
        Begin("wait (no action allowed)");
        break;
    }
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
