// chart_view: the candle chart and its cursor window on a data folder, for a
// person to look at. Usage: chart_view [data folder] [--screenshot file.png]
// Without a folder it writes a sample one to the temporary folder first.
#include "chart/CandleChart.h"
#include "chart/CandleCursorWnd.h"
#include "core/Ranzel3.h"
#include "core/StockPool.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "tools/samplegen/SampleData.h"

#include <cstdio>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/utils.h>

// A wx application that points the stock singletons at a data folder, shows the candle chart with
// its cursor window, and can save a screenshot of the whole screen and quit.
class ChartViewApp : public wxApp {
public:
    // Arguments: "--screenshot" takes the next argument as the file. Any other argument becomes
    // the folder, and a later one replaces an earlier one.
    bool OnInit() override {
        String folder;
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i].utf8_string();
            if (arg == "--screenshot" && i + 1 < argc)
                m_screenshot = argv[++i].utf8_string();
            else
                folder = platform::fs::FromNativePath(arg);
        }
        // Returning false from OnInit ends the application before any window exists, so a sample
        // folder that cannot be written stops the tool.
        if (folder.empty() && !MakeSampleFolder(folder)) return false;
        // A missing database is only reported; the prices are still read from the folders below.
        if (!CRanzel3::GetInstance().OpenDatabase(folder + "/stock.mdb"))
            std::fprintf(stderr, "no stock database in %s: names stay unknown\n", folder.c_str());
        CStockPool& pool = CStockPool::GetInstance();
        pool.priceFolder = folder + "/daily";
        pool.marginFolder = folder + "/margin";
        StringList codes;
        // Only the codes from 1300 to 9999 are asked for, and the first of them becomes the shown
        // brand.
        pool.GetCodes(codes, 1300, 9999);

        auto* frame =
            new wxFrame(nullptr, wxID_ANY, "chart_view", wxPoint(0, 0), wxSize(1000, 700));
        m_chart = new CCandleChart;
        m_chart->Create(frame);
        frame->Show();
        // The chart is created before this message is sent. With no codes the chart is left
        // without a brand.
        if (!codes.empty())
            CMessageBus::GetInstance().Send("CandleChangeBrand", nullptr,
                                            CVariantMap("Brand", codes.front()));
        m_cursor.Create(frame);
        // The frame is 1000 wide at x 0, so x 1010 puts the cursor window just to the right of it.
        m_cursor.GetWindow()->Move(1010, 40);
        if (!m_screenshot.empty()) {
            wxInitAllImageHandlers();
            // CallAfter runs the grab from the event loop once OnInit has returned and the windows
            // have been shown.
            CallAfter([this] { TakeScreenshot(); });
        }
        return true;
    }

    int OnExit() override {
        m_cursor.Destroy();
        return wxApp::OnExit();
    }

private:
    // An existing sample folder is reused if it holds stock.mdb. Eight brands is the smallest
    // count at which the planner mixes in ETFs, REITs and letter codes.
    static bool MakeSampleFolder(String& folder) {
        folder = platform::folders::TempFolder() + "chart_view_sample";
        if (platform::fs::Exists(folder + "/stock.mdb")) return true;
        SampleDataOptions options;
        options.brands = 8;
        String error;
        if (WriteSampleDataFolder(folder, options, &error)) return true;
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }

    // Moves the mouse over the chart in code, then saves the whole screen.
    void TakeScreenshot() {
        const wxSize size = m_chart->GetClientSize();
        // For a client area of 980 by 660 the pointer goes to (653, 220), right of centre and in
        // the upper half.
        m_chart->OnMouseMove(wxPoint(size.x * 2 / 3, size.y / 3));
        // Let the X server carry out the moves and resizes before the grab.
        for (int i = 0; i < 10; ++i) {
            wxYield();
            wxMilliSleep(20);
        }
        // The whole screen is grabbed rather than the frame, so the cursor window outside the
        // frame is in the picture.
        wxScreenDC screen;
        const wxSize whole = screen.GetSize();
        wxBitmap bitmap(whole);
        {
            // The memory DC is closed at the end of this block, before the bitmap is converted.
            wxMemoryDC memory(bitmap);
            memory.Blit(0, 0, whole.x, whole.y, &screen, 0, 0);
        }
        if (!bitmap.ConvertToImage().SaveFile(wxString::FromUTF8(m_screenshot), wxBITMAP_TYPE_PNG))
            std::fprintf(stderr, "cannot write %s\n", m_screenshot.c_str());
        // The loop is left whether or not the file was written.
        ExitMainLoop();
    }

    CCandleChart* m_chart = nullptr;
    // Held by value. It is created in OnInit and destroyed in OnExit, before the wx shutdown.
    CCandleCursorWnd m_cursor;
    std::string m_screenshot;
};

wxIMPLEMENT_APP(ChartViewApp);
