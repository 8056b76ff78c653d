// The frame's tool windows under a window manager, worked through X input as
// a user works them: a day typed into the simulator's date box and ended with
// Return cuts the chart there, the cursor window and the chart's cross then
// show nothing past the cut, and the cursor window closed by the window
// manager stays closed, unchecked, saved and at the next start.
#include "../library/CommandOutput.h"
#include "StartupFixture.h"
#include "WindowManager.h"

#include "../chart/ScreenReader.h"
#include "app/TrainingDlg.h"
#include "chart/CandleChart.h"
#include "chart/CandleCursorWnd.h"
#include "core/TextUtil.h"
#include "navigation/BrandTreeView.h"
#include "platform/date_picker.h"

#include <string>
#include <vector>

#include <unistd.h>

#include <gtk/gtk.h>
#include <wx/combo.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

namespace {

// The newest bar the chart draws.
int ChartEnd(CMainFrame& frame) {
    const CChart* series = frame.GetChart()->GetSeries();
    return series && !series->empty() ? series->GetLastDate().ToInt() : 0;
}

// The date of the bar `back` bars before the newest, as the box writes it.
std::string DayText(CMainFrame& frame, int back, int* day) {
    const CChart* series = frame.GetChart()->GetSeries();
    *day = (*series)[series->size() - 1 - back].date.ToInt();
    char text[16];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", *day / 10000, *day / 100 % 100, *day % 100);
    return text;
}

class ToolWindowsTest : public ManagedStartupFixture {
protected:
    static wxComboCtrl* DateField(CMainFrame& frame) {
        auto* picker =
            wxDynamicCast(frame.GetTrainingDialog().GetWindow()->FindWindow(CTrainingDlg::kIdDate),
                          platform::ui::DatePicker);
        return picker->GetField();
    }

    // Opens the simulator once `ready` holds, and gives it the keyboard once
    // the frame has it back from the new window.
    void OpenTheSimulator(std::vector<Step>& steps, std::function<bool(CMainFrame&)> ready) {
        steps.push_back({ready, [this](CMainFrame& frame) {
                             ClickMenuItem(frame, kCmdTraining);
                             clock.Start();
                         }});
        steps.push_back({[this](CMainFrame& f) {
                             return (clock.Time() > 2500 &&
                                     IsManaged(f.GetTrainingDialog().GetWindow()) &&
                                     ActiveWindow() == XidOf(&f)) ||
                                    clock.Time() > 6000;
                         },
                         [this](CMainFrame& frame) {
                             Activate(frame.GetTrainingDialog().GetWindow());
                             clock.Start();
                         }});
    }

    // Types what `text` gives into the simulator's date box once the
    // simulator has the keyboard, and ends it with `key` once the box shows it.
    void TypeIntoTheDateBox(std::vector<Step>& steps, std::function<std::string(CMainFrame&)> text,
                            const std::string& key) {
        steps.push_back({[this](CMainFrame& f) {
                             return ActiveWindow() == XidOf(f.GetTrainingDialog().GetWindow()) ||
                                    clock.Time() > 4000;
                         },
                         [this, text](CMainFrame& frame) {
                             ASSERT_EQ(ActiveWindow(),
                                       XidOf(frame.GetTrainingDialog().GetWindow()));
                             typed = text(frame);
                             wxComboCtrl* field = DateField(frame);
                             field->GetTextCtrl()->SetFocus();
                             field->SelectAll();
                             CommandOutput("xdotool type --delay 20 " + typed);
                             clock.Start();
                         }});
        steps.push_back({[this](CMainFrame& f) {
                             return DateField(f)->GetValue() == typed || clock.Time() > 3000;
                         },
                         [this, key](CMainFrame& frame) {
                             ASSERT_EQ(DateField(frame)->GetValue().ToStdString(), typed);
                             CommandOutput("xdotool key " + key);
                             clock.Start();
                         }});
    }

    wxStopWatch clock;
    std::string typed;
};

// A day typed and ended with Return (or the keypad's Enter) is the training
// date at once: the chart ends there before the start, as after a click
// elsewhere. Text that names no day stays as typed, and the chart keeps its
// cut: no other day is put in its place.
TEST_F(ToolWindowsTest, ReturnInTheSimulatorsDateBoxCutsTheChartAtTheTypedDay) {
    struct Case {
        const char* key;
        int back; // bars before the newest; -1: a text that is no day
    };
    const Case cases[] = {{"Return", 40}, {"KP_Enter", 70}, {"Return", -1}};
    int expected = 0;
    std::string shown;
    std::vector<Step> steps;
    OpenTheSimulator(steps, [this](CMainFrame& f) {
        return AutoCheckDone(f) && IsManaged(&f) && ChartEnd(f) > 0;
    });
    // Each text typed, seen in the box, then ended with the key; then the chart cut.
    for (const Case& c : cases) {
        TypeIntoTheDateBox(
            steps,
            [&, c](CMainFrame& frame) {
                if (c.back < 0) return shown = "2026/13/01";
                return shown = DayText(frame, c.back, &expected);
            },
            c.key);
        steps.push_back({[&](CMainFrame& f) {
                             return (ChartEnd(f) == expected &&
                                     DateField(f)->GetValue() == shown) ||
                                    clock.Time() > 3000;
                         },
                         [&, c](CMainFrame& frame) {
                             EXPECT_EQ(ChartEnd(frame), expected) << c.key << " " << c.back;
                             EXPECT_EQ(DateField(frame)->GetValue().ToStdString(), shown)
                                 << c.key << " " << c.back;
                             clock.Start();
                         }});
    }
    EXPECT_EQ(Run(steps), 1);
}

// The rows of the cursor window as "label=value".
std::vector<String> CursorRows(CMainFrame& frame) {
    std::vector<String> texts;
    for (const CCandleCursorWnd::Row& row : frame.GetCursorWindow().GetRows())
        texts.push_back(row.label + "=" + row.value);
    return texts;
}

// The pixels of a colour in the chart as the X server shows it.
int ChartPixels(CMainFrame& frame, int colorref) {
    CCandleChart* chart = frame.GetChart();
    const wxImage image =
        ScreenImage(wxRect(chart->ClientToScreen(wxPoint(0, 0)), chart->GetClientSize()));
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            count += (image.GetRed(x, y) | image.GetGreen(x, y) << 8 | image.GetBlue(x, y) << 16) ==
                     colorref;
    return count;
}

// The mouse rests on the newest bar, then goes to the simulator's date box:
// the day typed there cuts the chart, and the cursor window no longer shows
// the newest bar, which lies past the cut, nor does the chart draw its
// cross. Once the simulator has closed with the mouse over the tree, the
// cross is not drawn again at the newest bar.
TEST_F(ToolWindowsTest, TheCursorWindowAndTheCrossFollowTheSimulatorsCut) {
    constexpr int kCross = 0x00FF00; // a colour nothing else of the chart has
    settings.GetSection("CandleChart").Set("CR_Chart_Cursor", kCross);
    const std::vector<String> noBar = {
        "日付=----/--/--(--)", "始値=---", "高値=---", "安値=---", "終値=---", ".="};
    CDayRecord newest;
    int expected = 0;
    std::vector<Step> steps = {
        {[this](CMainFrame& f) {
             return AutoCheckDone(f) && IsManaged(&f) &&
                    IsManaged(f.GetCursorWindow().GetWindow()) && ChartEnd(f) > 0 &&
                    LaidOut(f.GetChart()) && f.GetChart()->GetView().IsReady();
         },
         [&](CMainFrame& frame) {
             CCandleChart* chart = frame.GetChart();
             newest = chart->GetSeries()->back();
             const wxPoint point(chart->DateToX(newest.date), kPriceTop + 60);
             CommandOutput("xdotool mousemove " + At(chart->ClientToScreen(point)));
             clock.Start();
         }},
        {[&](CMainFrame& f) {
             const std::vector<String> rows = CursorRows(f);
             return (!rows.empty() && rows[0] == "日付=" + newest.date.Format(2)) ||
                    clock.Time() > 3000;
         },
         [&](CMainFrame& frame) {
             const std::vector<String> rows = CursorRows(frame);
             ASSERT_GE(rows.size(), 5u);
             ASSERT_EQ(rows[0], "日付=" + newest.date.Format(2));
             EXPECT_EQ(rows[4], "終値=" + FormatNumber(newest.close, true));
             EXPECT_GT(ChartPixels(frame, kCross), 100);
         }},
    };
    OpenTheSimulator(steps, {});
    // The mouse on the date box, as the user goes there to type.
    steps.push_back({{}, [this](CMainFrame& frame) {
                         CommandOutput("xdotool mousemove " +
                                       At(DateField(frame)->GetScreenRect()));
                     }});
    TypeIntoTheDateBox(
        steps, [&](CMainFrame& frame) { return DayText(frame, 60, &expected); }, "Return");
    steps.push_back(
        {[&](CMainFrame& f) { return ChartEnd(f) == expected || clock.Time() > 3000; },
         [&](CMainFrame& frame) {
             ASSERT_EQ(ChartEnd(frame), expected);
             EXPECT_EQ(CursorRows(frame), noBar);
             EXPECT_EQ(ChartPixels(frame, kCross), 0);
             CommandOutput("xdotool mousemove " + At(frame.GetTreeView()->GetScreenRect()));
             CommandOutput("xdotool windowactivate --sync " +
                           std::to_string(XidOf(frame.GetTrainingDialog().GetWindow())) +
                           " key alt+F4");
             clock.Start();
         }});
    steps.push_back({[&](CMainFrame& f) {
                         return (!f.GetTrainingDialog().IsCreated() &&
                                 ChartEnd(f) == newest.date.ToInt() && clock.Time() > 300) ||
                                clock.Time() > 4000;
                     },
                     [&](CMainFrame& frame) {
                         ASSERT_FALSE(frame.GetTrainingDialog().IsCreated());
                         ASSERT_EQ(ChartEnd(frame), newest.date.ToInt());
                         EXPECT_EQ(CursorRows(frame), noBar);
                         EXPECT_EQ(ChartPixels(frame, kCross), 0);
                     }});
    EXPECT_EQ(Run(steps), 1);
}

// Where the window manager's close box of a window is: at the right end of
// its title bar, as openbox draws it.
wxPoint CloseBoxOf(wxWindow* window) {
    GdkWindow* client = gtk_widget_get_window(window->GetHandle());
    int x = 0;
    int y = 0;
    gdk_window_get_origin(client, &x, &y);
    const std::string extents =
        CommandOutput("xprop -id " + std::to_string(XidOf(window)) + " _NET_FRAME_EXTENTS");
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    const size_t at = extents.find('=');
    if (at == std::string::npos ||
        std::sscanf(extents.c_str() + at + 1, " %d, %d, %d, %d", &left, &right, &top, &bottom) != 4)
        return wxPoint(-1, -1);
    return wxPoint(x + gdk_window_get_width(client) + right - top / 2 - 1, y - top / 2);
}

struct CloseRequest {
    const char* name;
    // The xdotool command that asks the window manager to close the window.
    std::string (*command)(wxWindow*);
};

const CloseRequest kCloseRequests[] = {
    {"its close box",
     [](wxWindow* w) { return "xdotool mousemove " + At(CloseBoxOf(w)) + " click 1"; }},
    {"Alt+F4",
     [](wxWindow* w) {
         return "xdotool windowactivate --sync " + std::to_string(XidOf(w)) + " key alt+F4";
     }},
};

void PrintTo(const CloseRequest& request, std::ostream* out) {
    *out << request.name;
}

class CursorWindowCloseTest : public ToolWindowsTest,
                              public ::testing::WithParamInterface<CloseRequest> {};

// The window manager's close is the hide command: ウィンドウ → カーソルウィンドウ
// is unchecked, 終了 saves CursorToggle 0 and the next start opens no cursor
// window. The close is asked once the user sees the window's close box: the
// window, mapped before its owner, lies under it until the program raises it.
TEST_P(CursorWindowCloseTest, AWindowManagersCloseHidesTheCursorWindowForGood) {
    const CloseRequest request = GetParam();
    wxStopWatch clock;
    ASSERT_EQ(Run({{[this](CMainFrame& f) {
                        wxWindow* window = f.GetCursorWindow().GetWindow();
                        return AutoCheckDone(f) && IsManaged(&f) && IsManaged(window) &&
                               ClickLandsOn(window, CloseBoxOf(window));
                    },
                    [&](CMainFrame& frame) {
                        ASSERT_TRUE(frame.IsCommandChecked(kCmdCursorWindow));
                        CommandOutput(request.command(frame.GetCursorWindow().GetWindow()));
                        clock.Start();
                    }},
                   {[&](CMainFrame& f) {
                        return (!f.GetCursorWindow().IsCreated() && clock.Time() > 300) ||
                               clock.Time() > 4000;
                    },
                    [&](CMainFrame& frame) {
                        EXPECT_FALSE(frame.GetCursorWindow().IsCreated()) << request.name;
                        EXPECT_FALSE(frame.IsCommandChecked(kCmdCursorWindow)) << request.name;
                    }}}),
              1);
    EXPECT_EQ(WrittenSection("Window").Get("CursorToggle").ToInt(), 0) << request.name;

    writeSettings = false;
    // The next start settles once its own price check has run.
    ::unlink(LogPath("Quillet").c_str());
    ASSERT_EQ(Run([&](CMainFrame& frame) {
                  EXPECT_FALSE(frame.GetCursorWindow().IsCreated()) << request.name;
                  EXPECT_FALSE(frame.IsCommandChecked(kCmdCursorWindow)) << request.name;
              }),
              1);
}

INSTANTIATE_TEST_SUITE_P(Requests, CursorWindowCloseTest, ::testing::ValuesIn(kCloseRequests),
                         [](const auto& info) {
                             return std::string(info.index == 0 ? "CloseBox" : "AltF4");
                         });

} // namespace
