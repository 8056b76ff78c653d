// A per-user folder, a data folder and stub tools for one start of the chart
// program: XDG_DATA_HOME points into a scratch folder, the stub set-up,
// update and database tools are shell scripts that log their arguments, and
// every message box is captured and answered with OK.
#pragma once

#include "../library/ScratchFolder.h"
#include "app/Application.h"
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "core/Ranzel3.h"
#include "core/SettingsDocument.h"
#include "core/StockPool.h"
#include "navigation/ColumnSpecManager.h"
#include "navigation/UserFilterManager.h"
#include "platform/fs.h"
#include "platform/ui.h"
#include "tools/samplegen/SampleData.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

struct CapturedBox {
    std::string text;
    std::string caption;
    bool operator==(const CapturedBox&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const CapturedBox& box) {
    return out << "[" << box.caption << "] " << box.text;
}

// A menu command as GTK delivers a click: a checkable item's check is
// flipped first, and the event carries the new check.
inline void ClickMenuItem(wxFrame& frame, int command) {
    const int id = ToWxId(command);
    wxCommandEvent event(wxEVT_MENU, id);
    if (wxMenuItem* item = frame.GetMenuBar()->FindItem(id); item && item->IsCheckable()) {
        item->Check(!item->IsChecked());
        event.SetInt(item->IsChecked());
    }
    event.SetEventObject(&frame);
    frame.ProcessWindowEvent(event);
}

// Whether GTK shows a tooltip, and whether it shows a popup menu, now.
struct Popups {
    bool tooltip = false;
    bool menu = false;
};

inline Popups ShownPopups() {
    Popups shown;
    GList* windows = gtk_window_list_toplevels();
    for (GList* at = windows; at; at = at->next) {
        GtkWidget* window = GTK_WIDGET(at->data);
        if (!gtk_widget_get_mapped(window)) continue;
        if (std::string(G_OBJECT_TYPE_NAME(window)) == "GtkTooltipWindow") shown.tooltip = true;
        if (GTK_IS_MENU(gtk_bin_get_child(GTK_BIN(window)))) shown.menu = true;
    }
    g_list_free(windows);
    return shown;
}

// Where GTK laid a widget out, on the screen.
inline wxRect ScreenRectOf(GtkWidget* widget) {
    GtkAllocation at;
    gtk_widget_get_allocation(widget, &at);
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &x, &y);
    return wxRect(x + at.x, y + at.y, at.width, at.height);
}

// Members are public so that tables of cases can prepare and check them.
class StartupFixture : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_FALSE(m_scratch.Path().empty());
        ::setenv("XDG_DATA_HOME", (m_scratch.Path() + "/xdg").c_str(), 1);
        userFolder = m_scratch.Path() + "/xdg/Nuvolo/Tessaro";
        dataFolder = m_scratch.Path() + "/data";
        toolsFolder = m_scratch.Path() + "/tools";
        platform::fs::MakeDirectories(toolsFolder);
        ForgetLastStart();
        platform::ui::SetMessageBoxHook(
            [this](const std::string& text, const std::string& caption, int) {
                boxes.push_back({text, caption});
                return platform::ui::kAnswerOk;
            });
        Config().Set("DBFolder", CVariant(dataFolder));
        for (const char* key : {"OrvalleDir", "QuilletDir", "DBEditorDir"})
            Config().Set(key, CVariant(toolsFolder));
    }

    void TearDown() override { platform::ui::SetMessageBoxHook({}); }

    // One process may run several start-ups: each begins from nothing.
    void ForgetLastStart() {
        CSettingsDocument::GetInstance().Load(m_scratch.Path() + "/none");
        CStockPool::GetInstance().ClearAll();
        CStockPool::GetInstance().SetCutOffDate(CDate());
        CRanzel3::GetInstance().Disconnect();
        CColumnSpecManager::Instance().Clear();
        CUserFilterManager::Instance().Clear();
    }

    // The settings file that the next Run starts from; written by Run unless
    // writeSettings is cleared.
    CVariantMap& Config() { return settings.GetSection("Config"); }
    CVariantMap& Window() { return settings.GetSection("Window"); }

    void MakeData(const std::string& folder) {
        SampleDataOptions options;
        options.brands = 8;
        options.years = 1;
        String error;
        ASSERT_TRUE(WriteSampleDataFolder(folder, options, &error)) << error;
    }
    void MakeData() { MakeData(dataFolder); }

    // A stub tool: appends its arguments, one per line and a line "--" after
    // them, to <name>.log, runs the extra shell lines, and exits with exitCode.
    void WriteTool(const std::string& name, int exitCode, const std::string& extra = "") {
        const std::string path = toolsFolder + "/" + name;
        const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" -- >> '" + LogPath(name) +
                                   "'\n" + extra + "\nexit " + std::to_string(exitCode) + "\n";
        ASSERT_TRUE(platform::fs::WriteFileAtomic(path, script));
        ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    }
    std::string LogPath(const std::string& tool) const { return toolsFolder + "/" + tool + ".log"; }
    // The arguments of each run of the tool, in the order of the runs.
    std::vector<std::vector<std::string>> ToolRuns(const std::string& tool) const {
        std::string data;
        platform::fs::ReadFile(LogPath(tool), data);
        std::vector<std::vector<std::string>> runs(1);
        size_t start = 0;
        for (size_t end; (end = data.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = data.substr(start, end - start);
            if (line == "--")
                runs.emplace_back();
            else
                runs.back().push_back(line);
        }
        runs.pop_back();
        return runs;
    }

    bool HasBox(const std::string& text) const {
        for (const CapturedBox& box : boxes)
            if (box.text == text) return true;
        return false;
    }

    // The start has settled once the automatic price check has run (or
    // failed to start) and no tool is being waited for.
    bool AutoCheckDone(CMainFrame& frame) const {
        return !frame.IsWaitingForTool() &&
               (platform::fs::Exists(LogPath("Quillet")) || HasBox("Quilletの起動に失敗しました"));
    }

    void SaveSettings() {
        platform::fs::MakeDirectories(userFolder);
        settings.Save((userFolder + "/Tessaro.ini").c_str());
    }

    // One step of a scripted start: `act` runs once `ready` holds for the
    // running frame; after the last step the frame is closed.
    struct Step {
        std::function<bool(CMainFrame&)> ready;
        std::function<void(CMainFrame&)> act;
    };

    // Starts the program and plays the steps; the result is the exit code.
    int Run(std::vector<Step> steps) {
        if (writeSettings) SaveSettings();
        const wxStopWatch clock;
        size_t next = 0;
        bool closed = false;
        wxTimer driver;
        driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            wxEventLoopBase* loop = wxTheApp->GetMainLoop();
            if (closed || !loop || !loop->IsRunning()) return;
            CMainFrame* frame = CMainFrame::GetInstance();
            if (clock.Time() > 20000) {
                ADD_FAILURE() << "step " << next << " never became ready";
                next = steps.size();
            }
            // One step a tick: what a step starts runs in the loop before the next.
            if (next < steps.size() && (!steps[next].ready || steps[next].ready(*frame))) {
                if (steps[next].act) steps[next].act(*frame);
                ++next;
            }
            if (next < steps.size()) {
                // The next tick a period after this one: ticks that take
                // longer than the period would be due at once, one after
                // another, and the program's idle work and painting, which
                // GTK runs only when nothing else is due, wait for seconds on
                // a loaded machine. (Restarted at the end: GLib runs a new
                // timer also inside the loops a step's action may run.)
                driver.Start(20);
                return;
            }
            closed = true;
            frame->Close();
        });
        driver.Start(20);
        const int code = RunApplication();
        driver.Stop();
        return code;
    }

    // Starts the program; once `settled` holds (by default: the automatic
    // price check is done) `action` runs and the frame is closed.
    int Run(std::function<void(CMainFrame&)> action = {},
            std::function<bool(CMainFrame&)> settled = {}) {
        if (!settled) settled = [this](CMainFrame& frame) { return AutoCheckDone(frame); };
        return Run(std::vector<Step>{{settled, action}});
    }

    // Section of the settings file as the program left it.
    CVariantMap WrittenSection(const char* name) const {
        CSettingsDocument written;
        written.Load(userFolder + "/Tessaro.ini");
        return written.GetSection(name);
    }

    ScratchFolder m_scratch;
    std::string userFolder;
    std::string dataFolder;
    std::string toolsFolder;
    CSettingsDocument settings;
    bool writeSettings = true;
    std::vector<CapturedBox> boxes;
};
