// The GTK side of the toolbar's overflow menu: wx says nothing of it, and a
// tool with a picture and no label shows there as a blank row.
#include "platform/toolbar.h"

#include "platform/text.h"

#include <string>

#include <gtk/gtk.h>
#include <wx/toolbar.h>

namespace platform::toolbar {

namespace {

// wx puts the GTK toolbar in an event box.
GtkToolbar* Native(wxToolBar* bar) {
    GtkWidget* widget = bar ? bar->GetHandle() : nullptr;
    if (widget && GTK_IS_EVENT_BOX(widget)) widget = gtk_bin_get_child(GTK_BIN(widget));
    return widget && GTK_IS_TOOLBAR(widget) ? GTK_TOOLBAR(widget) : nullptr;
}

// wx inserts each tool's GTK item at the tool's own position.
GtkToolItem* Item(wxToolBar* bar, int id) {
    GtkToolbar* native = Native(bar);
    const int position = bar ? bar->GetToolPos(id) : wxNOT_FOUND;
    return native && position != wxNOT_FOUND ? gtk_toolbar_get_nth_item(native, position) : nullptr;
}

// The arrow is the toolbar's one internal child that is not a tool item.
GtkWidget* Arrow(wxToolBar* bar) {
    GtkToolbar* native = Native(bar);
    if (!native) return nullptr;
    GtkWidget* arrow = nullptr;
    gtk_container_forall(
        GTK_CONTAINER(native),
        [](GtkWidget* child, gpointer found) {
            if (!GTK_IS_TOOL_ITEM(child)) *static_cast<GtkWidget**>(found) = child;
        },
        &arrow);
    return arrow;
}

} // namespace

int OverflowArrowWidth(wxToolBar* bar) {
    GtkWidget* arrow = Arrow(bar);
    if (!arrow) return 0;
    // A hidden widget asks for no room: the arrow is measured as shown.
    const bool hidden = !gtk_widget_get_visible(arrow);
    if (hidden) gtk_widget_show(arrow);
    int least = 0;
    int natural = 0;
    gtk_widget_get_preferred_width(arrow, &least, &natural);
    if (hidden) gtk_widget_hide(arrow);
    return natural;
}

bool IsOverflowArrowShown(wxToolBar* bar) {
    GtkWidget* arrow = Arrow(bar);
    return arrow && gtk_widget_get_visible(arrow) && gtk_widget_get_child_visible(arrow);
}

void ShowAsPicture(wxToolBar* bar, int id, std::string_view overflowText) {
    GtkToolItem* item = Item(bar, id);
    if (!item || !GTK_IS_TOOL_BUTTON(item)) return;
    gtk_tool_button_set_use_underline(GTK_TOOL_BUTTON(item), FALSE);
    gtk_tool_button_set_label(GTK_TOOL_BUTTON(item), text::Cp932ToUtf8Lossy(overflowText).c_str());
    // Beside its picture a tool shows its label only when it is important.
    gtk_tool_item_set_is_important(item, FALSE);
    gtk_tool_item_set_homogeneous(item, FALSE);
}

std::string OverflowText(wxToolBar* bar, int id) {
    GtkToolItem* item = Item(bar, id);
    GtkWidget* proxy = item ? gtk_tool_item_retrieve_proxy_menu_item(item) : nullptr;
    const char* label =
        proxy && GTK_IS_MENU_ITEM(proxy) ? gtk_menu_item_get_label(GTK_MENU_ITEM(proxy)) : nullptr;
    return label ? text::Utf8ToCp932Lossy(label) : std::string();
}

bool IsInOverflow(wxToolBar* bar, int id) {
    GtkToolItem* item = Item(bar, id);
    return item && !gtk_widget_get_child_visible(GTK_WIDGET(item));
}

wxRect ToolScreenRect(wxToolBar* bar, int id) {
    GtkToolItem* item = Item(bar, id);
    if (!item || !gtk_widget_get_mapped(GTK_WIDGET(item)) || IsInOverflow(bar, id)) return {};
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(item));
    wxRect rect;
    if (!gtk_widget_translate_coordinates(GTK_WIDGET(item), top, 0, 0, &rect.x, &rect.y)) return {};
    int x = 0;
    int y = 0;
    gdk_window_get_origin(gtk_widget_get_window(top), &x, &y);
    rect.Offset(x, y);
    rect.SetSize(wxSize(gtk_widget_get_allocated_width(GTK_WIDGET(item)),
                        gtk_widget_get_allocated_height(GTK_WIDGET(item))));
    return rect;
}

} // namespace platform::toolbar
