// Speed of the chart program's brand-code box and training simulator on a
// generated folder of 4,000 brands: one keystroke through the lookup rules
// and through the box window (list filled and opened), and one simulator
// step with the pool's cut-off date moved while every brand's series is
// cached. The views' reload after a step is the frame's and not counted.
// The window figures need a display: run under xvfb-run.
#include "app/BrandCodeBox.h"
#include "app/BrandCodeLookup.h"
#include "app/TrainingSimulator.h"
#include "core/Ranzel3.h"
#include "core/StockPool.h"
#include "platform/ui.h"
#include "../GeneratedFolder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

namespace {

constexpr int kBrands = 4000;
constexpr int kYears = 2;

// The generated folder behind the process-wide pool, made at the first use.
class BenchFolder {
public:
    BenchFolder() : m_folder(kBrands, kYears) {
        const String& data = m_folder.Data();
        if (!CRanzel3::GetInstance().OpenDatabase(data + "/stock.mdb")) std::abort();
        CStockPool& pool = CStockPool::GetInstance();
        pool.priceFolder = data + "/daily";
        pool.marginFolder = data + "/margin";
        if (!pool.GetCodes(m_codes, 1300, 9999)) std::abort();
    }
    ~BenchFolder() {
        CStockPool::GetInstance().ClearAll();
        CRanzel3::GetInstance().Disconnect();
    }
    const StringList& StockCodes() const { return m_codes; }

private:
    GeneratedFolder m_folder;
    StringList m_codes;
};

BenchFolder& Folder() {
    static BenchFolder folder;
    return folder;
}

// Typed texts: digits that offer a hundred codes, a complete code, and name
// fragments from few to many matches.
const char* const kTexts[] = {"72", "7203", "電気", "工業", "ホールディングス"};

void BM_CodeLookupKeystroke(benchmark::State& state) {
    Folder();
    const char* text = kTexts[state.range(0)];
    const int frame = 0;
    CBrandCodeLookup lookup(&frame);
    size_t entries = 0;
    for (auto _ : state) {
        BrandCodeEdit edit = lookup.OnEditChange(text);
        entries = edit.entries.size();
        benchmark::DoNotOptimize(edit);
    }
    state.SetLabel(platform::ui::ToWx(text).utf8_string());
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_CodeLookupKeystroke)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_CodeBoxKeystroke(benchmark::State& state) {
    Folder();
    const char* text = kTexts[state.range(0)];
    auto* window = new wxFrame(nullptr, wxID_ANY, "bench");
    int frame = 0;
    auto* box = new CBrandCodeBox(window, wxID_ANY, &frame);
    box->SetSize(wxSize(400, -1));
    window->Show();
    wxTheApp->ProcessIdle();
    for (auto _ : state) {
        box->SetValue(platform::ui::ToWx(text));
        box->Update();
    }
    state.SetLabel(platform::ui::ToWx(text).utf8_string());
    state.counters["entries"] = static_cast<double>(box->GetEntries().size());
    window->Destroy();
    wxTheApp->ProcessIdle();
}

// One ">" while holding a position; the training starts again at the end of
// the data, outside the timing.
void BM_TrainingStep(benchmark::State& state) {
    const StringList& codes = Folder().StockCodes();
    CStockPool& pool = CStockPool::GetInstance();
    pool.SetCutOffDate(CDate());
    // Every series cached, as after a screening or a filled list.
    for (const String& code : codes)
        pool.GetDailyChart(code, 0);
    const String traded = codes[codes.size() / 2];
    const int dialog = 0;
    CTrainingSimulator simulator(&dialog, [&traded] { return traded; });
    const ChartPtr whole = pool.GetDailyChart(traded, 0, true);
    const CDate first = whole->front().date;
    CDate date;
    auto start = [&] {
        simulator.Reset();
        date = first;
        date.PrevDay();
        date = simulator.Step(date, "", "").steppedTo;
        simulator.OpenPosition(true, "100");
    };
    start();
    for (auto _ : state) {
        const TrainingOutcome outcome = simulator.Step(date, "", "");
        if (outcome.steppedTo.IsEmpty()) {
            state.PauseTiming();
            start();
            state.ResumeTiming();
            continue;
        }
        date = outcome.steppedTo;
    }
    state.counters["cached brands"] = static_cast<double>(codes.size());
    simulator.End(false);
    pool.SetCutOffDate(CDate());
}
BENCHMARK(BM_TrainingStep)->Unit(benchmark::kMicrosecond);

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new BenchApp);
    const bool display = wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    if (display)
        benchmark::RegisterBenchmark("BM_CodeBoxKeystroke", BM_CodeBoxKeystroke)
            ->DenseRange(0, 4)
            ->Unit(benchmark::kMillisecond);
    else
        std::fprintf(stderr, "no display: the box window is not measured (use xvfb-run)\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (display) {
        wxTheApp->OnExit();
        wxEntryCleanup();
    }
    return 0;
}
