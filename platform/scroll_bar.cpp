// The GTK side of the chart's scroll bar: GTK's trough-click warp is turned
// off for the bar's own presses, steppers are asked for through CSS, and the
// bar is laid out whenever its position is set, before anything paints it.
#include "platform/scroll_bar.h"

#include <cmath>

#include <gtk/gtk.h>
#include <wx/scrolbar.h>

namespace platform::scrollbar {

namespace {

constexpr const char* kWarpSetting = "gtk-primary-button-warps-slider";

// What a primary press on the bar found before GTK handled it.
struct Press {
    bool outsideThumb = false;
    bool beforeThumb = false;
    double value = 0;
};

bool IsPlainPrimaryPress(const GdkEvent* event) {
    return event->type == GDK_BUTTON_PRESS && event->button.button == GDK_BUTTON_PRIMARY &&
           !(event->button.state & GDK_SHIFT_MASK);
}

// GTK reads the setting while it handles the press, after this handler.
gboolean OnEvent(GtkWidget* widget, GdkEvent* event, gpointer data) {
    if (!IsPlainPrimaryPress(event)) return FALSE;
    GtkSettings* settings = gtk_widget_get_settings(widget);
    gboolean warps = FALSE;
    g_object_get(settings, kWarpSetting, &warps, nullptr);
    if (warps) g_object_set(settings, kWarpSetting, FALSE, nullptr);
    // The thumb's range is in the coordinates of the allocation's window.
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    const int x = allocation.x + static_cast<int>(event->button.x);
    int start = 0, end = 0;
    gtk_range_get_slider_range(GTK_RANGE(widget), &start, &end);
    Press& press = *static_cast<Press*>(data);
    press.outsideThumb = x < start || x >= end;
    press.beforeThumb = x < start;
    press.value = gtk_range_get_value(GTK_RANGE(widget));
    return FALSE;
}

// Gives the setting back to the desktop once GTK has handled the press. A
// press beside the thumb that GTK did not page was on an arrow, which GTK
// scrolls smoothly while it is held: step one whole position at once. At a
// release the thumb, which GTK lets stand between two positions, goes to the
// nearer one: the one the chart shows (the same rounding as wx's).
void OnEventAfter(GtkWidget* widget, GdkEvent* event, gpointer data) {
    GtkRange* range = GTK_RANGE(widget);
    if (event->type == GDK_BUTTON_RELEASE) {
        const double value = gtk_range_get_value(range);
        if (value != std::round(value)) gtk_range_set_value(range, std::round(value));
        return;
    }
    if (!IsPlainPrimaryPress(event)) return;
    gtk_settings_reset_property(gtk_widget_get_settings(widget), kWarpSetting);
    const Press& press = *static_cast<Press*>(data);
    if (press.outsideThumb && gtk_range_get_value(range) == press.value)
        gtk_range_set_value(range, std::round(press.value) + (press.beforeThumb ? -1 : 1));
}

} // namespace

void UseWindowsClicks(wxScrollBar* bar) {
    GtkWidget* widget = bar->GetHandle();
    Press* press = new Press;
    g_object_set_data_full(G_OBJECT(widget), "windows-clicks", press,
                           [](gpointer data) { delete static_cast<Press*>(data); });
    g_signal_connect(widget, "event", G_CALLBACK(OnEvent), press);
    g_signal_connect(widget, "event-after", G_CALLBACK(OnEventAfter), press);
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css,
                                    "scrollbar { -GtkScrollbar-has-backward-stepper: true;"
                                    " -GtkScrollbar-has-forward-stepper: true; }",
                                    -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

void LayOut(wxScrollBar* bar) {
    if (!bar->IsShown()) return;
    GtkWidget* top = gtk_widget_get_toplevel(bar->GetHandle());
    if (GTK_IS_CONTAINER(top)) gtk_container_check_resize(GTK_CONTAINER(top));
}

} // namespace platform::scrollbar
