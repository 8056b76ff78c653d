// startup_bench: the chart program's start-up time, from RunApplication to the
// first paint of the candle chart, on a generated data folder of 4,000
// brands; the outside tools are left out. Run under a display:
//   xvfb-run -a build/bench/startup_bench [data folder]
// The folder is generated when it holds no data yet (the default one is kept
// in the temporary folder for later runs).
#include "app/Application.h"
#include "app/MainFrame.h"
#include "chart/CandleChart.h"
#include "core/Ranzel3.h"
#include "core/SettingsDocument.h"
#include "core/StockPool.h"
#include "navigation/ColumnSpecManager.h"
#include "navigation/UserFilterManager.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/ui.h"
#include "tools/samplegen/SampleData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/init.h>
#include <wx/stopwatch.h>

namespace {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// Notes the first paint of a candle chart and then closes the program.
class FirstChartPaint : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        if (m_painted < 0 && event.GetEventType() == wxEVT_PAINT &&
            dynamic_cast<CCandleChart*>(event.GetEventObject())) {
            m_painted = m_clock.Time();
            wxTheApp->CallAfter([] { CMainFrame::GetInstance()->Close(); });
        }
        return Event_Skip;
    }
    void Start() {
        m_painted = -1;
        m_clock.Start();
    }
    long Painted() const { return m_painted; }

private:
    wxStopWatch m_clock;
    long m_painted = -1;
};

void ResetProcessState() {
    CSettingsDocument::GetInstance().Load("");
    CStockPool::GetInstance().ClearAll();
    CRanzel3::GetInstance().Disconnect();
    CColumnSpecManager::Instance().Clear();
    CUserFilterManager::Instance().Clear();
}

} // namespace

int main(int argc, char** argv) {
    const std::string data = argc > 1 ? platform::fs::FromNativePath(argv[1])
                                      : platform::folders::TempFolder() + "tessaro-bench-4000";
    if (!platform::fs::Exists(data + "/stock.mdb")) {
        std::printf("generating 4,000 brands in %s ...\n", data.c_str());
        SampleDataOptions options;
        options.brands = 4000;
        String error;
        if (!WriteSampleDataFolder(data, options, &error)) {
            std::fprintf(stderr, "startup_bench: %s\n", error.c_str());
            return 1;
        }
    }
    std::string user = platform::folders::TempFolder() + "tessaro-bench-user-XXXXXX";
    if (!mkdtemp(user.data())) return 1;
    ::setenv("XDG_DATA_HOME", user.c_str(), 1);
    // The browser panes' web views: without a GPU under xvfb, no compositing.
    ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);

    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "startup_bench: wx cannot start; run it under xvfb-run\n");
        return 1;
    }
    // The update tool is not there: its start fails and the box is answered.
    platform::ui::SetMessageBoxHook([](const std::string&, const std::string&, int) { return 1; });
    FirstChartPaint watch;
    wxEvtHandler::AddFilter(&watch);

    std::vector<long> times;
    for (int run = 0; run < 5; ++run) {
        ResetProcessState();
        CSettingsDocument settings;
        settings.GetSection("Config").Set("DBFolder", CVariant(data));
        settings.GetSection("Config").Set("QuilletDir", CVariant(user + "/no-tools"));
        platform::fs::MakeDirectories(user + "/Nuvolo/Tessaro");
        settings.Save((user + "/Nuvolo/Tessaro/Tessaro.ini").c_str());
        watch.Start();
        const int code = RunApplication();
        if (code != 1 || watch.Painted() < 0) {
            std::fprintf(stderr, "startup_bench: run %d ended with %d before a chart painted\n",
                         run, code);
            return 1;
        }
        times.push_back(watch.Painted());
        std::printf("run %d: start-up to first painted chart %ld ms\n", run + 1, watch.Painted());
    }
    std::sort(times.begin(), times.end());
    std::printf("median of %zu runs: %ld ms (4,000 brands)\n", times.size(),
                times[times.size() / 2]);

    wxEvtHandler::RemoveFilter(&watch);
    wxTheApp->OnExit();
    wxEntryCleanup();
    std::error_code ignored;
    std::filesystem::remove_all(user, ignored);
    return 0;
}
