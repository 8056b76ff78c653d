// The real message box with a long text, checked as a user meets it on a
// screen of a given size: inside the work area, its whole text shown.
#pragma once

#include "ModalDriver.h"
#include "OwnScreenRun.h"

#include "platform/ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>

namespace box_layout {

inline bool Pump(const std::function<bool()>& done) {
    const wxStopWatch clock;
    while (!done()) {
        if (clock.Time() > 10000) return false;
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    return true;
}

// The box's labels in order, those in its panes included.
inline std::vector<wxStaticText*> Labels(wxWindow* window) {
    std::vector<wxStaticText*> labels;
    for (wxWindow* child : window->GetChildren()) {
        if (auto* label = dynamic_cast<wxStaticText*>(child)) labels.push_back(label);
        for (wxStaticText* inner : Labels(child))
            labels.push_back(inner);
    }
    return labels;
}

// The text without its line breaks and blanks: a line may break at a blank,
// which then goes.
inline std::string Unbroken(std::string text) {
    std::erase_if(text, [](char c) { return c == '\n' || c == ' '; });
    return text;
}

// Where the label's bottom lies in the pane, as GTK has laid them out, once
// the pane's scroll bar is dragged to its end and the label has moved, or
// has not within the time Pump allows.
inline int BottomAtTheEnd(wxStaticText* label, wxWindow* pane) {
    GtkWidget* scrolled = pane->GetHandle();
    const auto bottom = [&] {
        GtkAllocation shown;
        gtk_widget_get_allocation(label->GetHandle(), &shown);
        int x = 0;
        int y = 0;
        gtk_widget_translate_coordinates(label->GetHandle(), scrolled, 0, shown.height, &x, &y);
        return y;
    };
    GtkAllocation room;
    gtk_widget_get_allocation(scrolled, &room);
    if (bottom() > room.height && GTK_IS_SCROLLED_WINDOW(scrolled)) {
        GtkAdjustment* bar = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
        gtk_adjustment_set_value(bar,
                                 gtk_adjustment_get_upper(bar) - gtk_adjustment_get_page_size(bar));
        Pump([&] { return bottom() <= room.height; });
    }
    return bottom();
}

} // namespace box_layout

// GTK laid the label's text out in the room it gave the label: no
// ellipsis, and its lines no wider and no taller than that room.
inline testing::AssertionResult FitsItsRoom(wxWindow* label) {
    GtkWidget* widget = label->GetHandle();
    if (!GTK_IS_LABEL(widget)) return testing::AssertionFailure() << "not a GTK label";
    PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(widget));
    if (pango_layout_is_ellipsized(layout))
        return testing::AssertionFailure() << "shortened with an ellipsis";
    PangoRectangle ink;
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    GtkAllocation room;
    gtk_widget_get_allocation(widget, &room);
    if (logical.width > room.width || logical.height > room.height)
        return testing::AssertionFailure() << "laid out " << logical.width << "x" << logical.height
                                           << " in " << room.width << "x" << room.height;
    return testing::AssertionSuccess();
}

// One label of a box laid out whole: every line laid out by GTK as the
// label holds it, in the room GTK gave it.
inline testing::AssertionResult LaidOutWhole(wxStaticText* label) {
    const std::string held = platform::ui::FromWx(label->GetLabel());
    PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(label->GetHandle()));
    const int lines = static_cast<int>(std::count(held.begin(), held.end(), '\n')) + 1;
    if (pango_layout_get_line_count(layout) != lines)
        return testing::AssertionFailure() << "laid out on " << pango_layout_get_line_count(layout)
                                           << " lines, not the label's " << lines;
    return FitsItsRoom(label);
}

// The box shows the text whole: its labels hold the text, each laid out
// whole, inside the box with the buttons, the box inside the work area; a
// label taller than its pane is reached to its end by the pane's scroll bar.
inline testing::AssertionResult ShowsWhole(wxDialog* box, const std::string& text) {
    using namespace box_layout;
    const std::vector<wxStaticText*> labels = Labels(box);
    std::string held;
    for (wxStaticText* label : labels) {
        if (testing::AssertionResult whole = LaidOutWhole(label); !whole) return whole;
        held += platform::ui::FromWx(label->GetLabel());
    }
    if (Unbroken(held) != Unbroken(text))
        return testing::AssertionFailure() << "the labels hold \"" << held << "\"";
    const wxRect area = wxDisplay(box).GetClientArea();
    if (!area.Contains(box->GetScreenRect()))
        return testing::AssertionFailure()
               << "the box " << box->GetScreenRect().x << "," << box->GetScreenRect().y << " "
               << box->GetSize().x << "x" << box->GetSize().y << " leaves the work area "
               << area.width << "x" << area.height;
    const wxRect client(box->GetClientSize());
    for (wxWindow* child : box->GetChildren())
        if (!client.Contains(child->GetRect()))
            return testing::AssertionFailure() << "a control lies outside the box";
    for (wxStaticText* label : labels) {
        wxWindow* pane = label->GetParent();
        if (pane == box) continue;
        GtkAllocation room;
        gtk_widget_get_allocation(label->GetHandle(), &room);
        GtkAllocation paneRoom;
        gtk_widget_get_allocation(pane->GetHandle(), &paneRoom);
        // Beside the pane's scroll bar, not under it.
        if (room.width > pane->GetClientSize().x)
            return testing::AssertionFailure() << "the text is wider than its pane";
        if (const int bottom = BottomAtTheEnd(label, pane); bottom > paneRoom.height)
            return testing::AssertionFailure()
                   << "the text ends " << bottom - paneRoom.height << " pixels below its pane";
    }
    return testing::AssertionSuccess();
}

// Shows the real box with the text and checks it as it shows, then answers it.
inline void ExpectBoxShowsWhole(const std::string& text, const std::string& caption,
                                int buttons = platform::ui::kButtonsOk) {
    SCOPED_TRACE(text.substr(0, 60));
    platform::ui::SetMessageBoxHook({});
    bool checked = false;
    wxTheApp->CallAfter([&] {
        const bool shown = box_layout::Pump([] {
            wxDialog* box = ShownModal();
            if (!box || !box->IsShownOnScreen()) return false;
            const std::vector<wxStaticText*> labels = box_layout::Labels(box);
            return !labels.empty() && std::all_of(labels.begin(), labels.end(), LaidOut);
        });
        wxDialog* box = ShownModal();
        if (!box) {
            ADD_FAILURE() << "no box";
            return;
        }
        EXPECT_TRUE(shown) << "GTK did not lay the box's labels out at their sizes";
        EXPECT_TRUE(ShowsWhole(box, text));
        checked = true;
        box->EndModal(wxID_OK);
    });
    platform::ui::MessageBox(nullptr, text, caption, buttons);
    EXPECT_TRUE(checked);
}
