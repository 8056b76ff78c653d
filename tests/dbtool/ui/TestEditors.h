// Table editors for the window tests: each records the commands the main
// dialog sends it and runs a job whose steps the test controls, through the
// host the main dialog provides.
#pragma once

#include "dbtool/MainDlg.h"
#include "dbtool/TableEditor.h"
#include "webdata/WebMarket.h"

#include "../../common/ModalDriver.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include "platform/date_picker.h"
#include <wx/radiobut.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

// Lets the event loop run (timers included) until the condition holds or
// the time is up; the answer is the condition's.
inline bool PumpUntil(const std::function<bool()>& done, int limitMs = 10000) {
    const wxStopWatch watch;
    while (!done()) {
        if (watch.Time() > limitMs) return false;
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    return true;
}

// A click on a radio as GTK delivers it: checked first, then the event.
inline void Choose(wxWindow* dialog, int id) {
    auto* radio = static_cast<wxRadioButton*>(dialog->FindWindow(id));
    radio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, id);
    event.SetEventObject(radio);
    event.SetInt(1);
    radio->GetEventHandler()->ProcessEvent(event);
}

inline void SetDate(wxWindow* dialog, int id, int y, int m, int d) {
    static_cast<platform::ui::DatePicker*>(dialog->FindWindow(id))
        ->SetValue(wxDateTime(d, static_cast<wxDateTime::Month>(m - 1), y));
}

// A job of `steps` steps that reports each and stops at the cancel flag; it
// holds at `holdAt` until the test releases it, and ends with `error` when
// set. Its note is set from the start.
class TestJob : public CWorker {
public:
    int steps = 3;
    int holdAt = -1;
    std::string error;
    std::string note;       // for the closing box, below its usual text
    std::string holdStatus; // the status line while held, when not empty

    void Run(CWorkerProgress* progress, int mode) override {
        runs++;
        lastMode = mode;
        progress->SetNote(note);
        progress->total = steps;
        for (int i = 0; i < steps; ++i) {
            if (i == holdAt) {
                if (!holdStatus.empty()) progress->SetStatus(holdStatus);
                std::unique_lock<std::mutex> lock(m_mutex);
                m_held = true;
                m_gate.wait(lock, [&] { return m_released || progress->IsCancelled(); });
            }
            if (progress->IsCancelled()) return;
            progress->current = i + 1;
            progress->SetStatus("step " + std::to_string(i + 1));
        }
        if (!error.empty()) progress->SetError(error);
    }
    bool IsHeld() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held;
    }
    void Release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_gate.notify_all();
    }
    // Wakes a held job so that it sees the cancel flag.
    void Wake() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_gate.notify_all();
    }

    std::atomic<int> runs{0};
    std::atomic<int> lastMode{-1};

private:
    std::mutex m_mutex;
    std::condition_variable m_gate;
    bool m_held = false;
    bool m_released = false;
};

// An editor with the given flags that records each call.
class TestEditor : public CTableEditor, public TestJob {
public:
    struct Call {
        std::string operation;
        std::vector<std::string> codes;
        CDownloadPeriod period;
        std::string folder;
        bool archiveFirst;
        int tolerance;
    };

    TestEditor(IEditorHost& host, IEditorHost::TableKind kind, bool period, bool quick, bool all)
        : CTableEditor(host, nullptr), m_kind(kind), m_period(period), m_quick(quick), m_all(all) {}

    bool HasPeriod() const override { return m_period; }
    bool HasQuickDB() const override { return m_quick; }
    bool CanSelectAllListed() const override { return m_all; }
    void Download(const CDownloadPeriod& period, const CBrandList& brands) override {
        Record("Download", period, brands);
        GetHost().RunWorker("", *this, 0, IEditorHost::WorkerDialog::Cancellable);
    }
    void Display() override {
        Record("Display", {}, {});
        GetHost().Display(m_kind, *this);
    }
    void Delete(const CDownloadPeriod& period, const CBrandList& brands) override {
        Record("Delete", period, brands);
    }
    void ImportCsv() override {
        Record("ImportCsv", {}, {});
        openPath = GetHost().ChooseCsvToOpen();
    }
    void ExportCsv(const CDownloadPeriod& period, const CBrandList& brands) override {
        Record("ExportCsv", period, brands);
        savePath = GetHost().ChooseCsvToSave();
    }
    void CreateQuickDB(const CBrandList& brands) override {
        Record("CreateQuickDB", {}, brands);
        miniResult = GetHost().RunWorker("クイックDBの作成", *this, 0,
                                         IEditorHost::WorkerDialog::Mini, &miniError);
    }
    void AddQuickDB() override { Record("AddQuickDB", {}, {}); }

    std::vector<Call> calls;
    std::string savePath, openPath;
    int miniResult = 0;
    String miniError;

private:
    void Record(const char* operation, const CDownloadPeriod& period, const CBrandList& brands) {
        Call call{operation,
                  {},
                  period,
                  GetDataFolder(),
                  GetMarket().GetArchiveFirst(),
                  GetFragmentTolerance()};
        for (const CBrand& brand : brands)
            call.codes.push_back(brand.Code());
        calls.push_back(call);
    }

    IEditorHost::TableKind m_kind;
    bool m_period, m_quick, m_all;
};

// The four test editors with the flags of the real ones, made at the first
// request as the program makes its own.
class TestEditors {
public:
    CMainDlg::EditorSource Source() {
        return [this](CMainDlg::Table table, IEditorHost& host) -> CTableEditor& {
            if (!brand) {
                using Kind = IEditorHost::TableKind;
                brand = std::make_unique<TestEditor>(host, Kind::Brand, false, false, true);
                divide = std::make_unique<TestEditor>(host, Kind::Divide, false, false, false);
                price = std::make_unique<TestEditor>(host, Kind::Price, true, true, false);
                margin = std::make_unique<TestEditor>(host, Kind::Margin, true, true, false);
            }
            return Get(table);
        };
    }
    TestEditor& Get(CMainDlg::Table table) {
        return CMainDlg::EditorOf(table, *brand, *divide, *price, *margin);
    }

    std::unique_ptr<TestEditor> brand, divide, price, margin;
};
