// The brand list view's window: a virtual wxListCtrl that draws the model's
// cells and colours, and turns clicks, header clicks, drags and its menu into
// the model's operations and bus messages.
#include "navigation/BrandListView.h"

#include "core/FontSetting.h"
#include "core/SettingsDocument.h"
#include "navigation/BrandTreeItem.h"
#include "platform/ui.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>

#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/wupdlock.h>

namespace {

// The menu's one command, "削除"; reserved when first asked for.
int RemoveId() {
    static const int id = wxWindow::NewControlId();
    return id;
}

const CVariantMap& Style() {
    return CSettingsDocument::GetInstance().GetSection("CurrentStyle");
}

} // namespace

CBrandListView::~CBrandListView() {
    // The control's own tear-down reports its rows deselected, after this
    // object's members are gone.
    for (const auto& type :
         {wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_DESELECTED, wxEVT_LIST_ITEM_FOCUSED})
        Unbind(type, &CBrandListView::OnItemChanged, this);
    CMessageBus::GetInstance().Unsubscribe(this);
    SaveColumnWidths();
}

void CBrandListView::SaveColumnWidths() {
    if (m_created) m_model.SaveColumnWidths(GetColumnWidths());
}

bool CBrandListView::Create(wxWindow* parent) {
    if (!wxListCtrl::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxLC_VIRTUAL | wxBORDER_SUNKEN | wxCLIP_CHILDREN))
        return false;
    m_created = true;
    for (wxWindow* child : GetChildren())
        if (static_cast<void*>(child) == static_cast<void*>(m_mainWin)) m_rows = child;
    if (m_rows) m_rows->Bind(wxEVT_PAINT, &CBrandListView::OnRowsPaint, this);
    CMessageBus::GetInstance().Subscribe(this, "BrandGroupChanged");
    for (const auto& type :
         {wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_DESELECTED, wxEVT_LIST_ITEM_FOCUSED})
        Bind(type, &CBrandListView::OnItemChanged, this);
    Bind(wxEVT_LIST_COL_CLICK, &CBrandListView::OnColumnClick, this);
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK})
        Bind(type, &CBrandListView::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CBrandListView::OnMouseMove, this);
    Bind(wxEVT_LEFT_UP, &CBrandListView::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CBrandListView::OnCaptureLost, this);
    Bind(wxEVT_CONTEXT_MENU, &CBrandListView::OnContextMenu, this);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { RemoveSelectedFromBookmark(); }, RemoveId());
    ShowModel();
    ApplyStyle();
    return true;
}

void CBrandListView::ShowTreeItem(const CBrandTreeItem* item) {
    if (!m_model.ShowTreeItem(item, GetColumnWidths())) return;
    ShowModel();
}

void CBrandListView::ShowModel() {
    {
        const wxWindowUpdateLocker noUpdates(this);
        m_quiet = true;
        DeleteAllItems();
        DeleteAllColumns();
        const std::vector<BrandListColumn>& columns = m_model.GetColumns();
        for (size_t i = 0; i < columns.size(); ++i)
            InsertColumn(static_cast<long>(i), platform::ui::ToWx(columns[i].name),
                         columns[i].alignment, columns[i].width);
        SetItemCount(m_model.GetRowCount());
        m_quiet = false;
    }
    LayOutRowsNow();
}

void CBrandListView::LayOutRowsNow() {
    // wx lays out changed rows when the program is next idle, which on a
    // busy machine waits behind the input queued meanwhile, and drops every
    // click until then: a click that came with the key or click that
    // changed the rows would be lost.
    Refresh();
    Update();
}

std::vector<int> CBrandListView::GetColumnWidths() const {
    std::vector<int> widths;
    for (int i = 0; i < GetColumnCount(); ++i)
        widths.push_back(GetColumnWidth(i));
    return widths;
}

const CCsvTable& CBrandListView::GetCsvTable() const {
    m_model.FillCsvTable(m_csv);
    return m_csv;
}

void CBrandListView::ApplyStyle() {
    const CVariantMap& style = Style();
    SetSingleStyle(wxLC_HRULES | wxLC_VRULES, style.Get("FG_List_Grid", CVariant(0)).IsTrue());
    const CFontSetting font(style.Get("FO_List", CVariant(0)).ToString());
    SetFont(font.size > 0 ? platform::ui::MakeFont(font.face, font.size, font.bold, font.italic)
                          : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    SetForegroundColour(platform::ui::ColourFromRef(font.colour));
    SetBackgroundColour(
        platform::ui::ColourFromRef(style.Get("CR_List_Back", CVariant(0xFFFFFF)).ToInt()));
    Refresh();
    Update();
}

void CBrandListView::OnMessage(const String& name, const void*, const CVariantMap& params) {
    if (name != "BrandGroupChanged") return;
    const auto address = static_cast<uintptr_t>(params.Get("BTI", CVariant(0)).ToUInt64());
    ShowTreeItem(reinterpret_cast<const CBrandTreeItem*>(address));
}

wxString CBrandListView::OnGetItemText(long item, long column) const {
    return platform::ui::ToWx(
        m_model.GetCellText(static_cast<int>(item), static_cast<int>(column)));
}

// The generic list asks per row only (OnGetItemColumnAttr is not called on
// GTK): the row keeps its background and the list's text colour, and
// PaintCellColours draws the cells of other colours over it.
wxItemAttr* CBrandListView::OnGetItemAttr(long item) const {
    const BrandListCellColours colours = m_model.GetCellColours(static_cast<int>(item), 0, Style());
    m_attr.SetBackgroundColour(platform::ui::ColourFromRef(colours.background));
    m_attr.SetTextColour(GetForegroundColour());
    return &m_attr;
}

void CBrandListView::OnRowsPaint(wxPaintEvent& event) {
    if (m_painting) {
        event.Skip();
        return;
    }
    // The list's own paint first, then the coloured cells over it.
    m_painting = true;
    static_cast<wxEvtHandler*>(m_rows)->ProcessEventLocally(event);
    m_painting = false;
    wxPaintDC dc(m_rows);
    PaintCellColours(dc);
}

void CBrandListView::PaintCellColours(wxDC& dc) {
    const CVariantMap& style = Style();
    const long first = std::max(0L, GetTopItem());
    const long last = std::min<long>(m_model.GetRowCount(), first + GetCountPerPage() + 2);
    const int columns = GetColumnCount();
    const int top = m_rows->GetPosition().y;
    dc.SetFont(GetFont());
    for (long row = first; row < last; ++row) {
        if (GetItemState(row, wxLIST_STATE_SELECTED)) continue; // drawn highlighted
        for (int column = 0; column < columns; ++column) {
            const BrandListCellColours colours =
                m_model.GetCellColours(static_cast<int>(row), column, style);
            wxRect cell;
            if (colours.text < 0 || !GetSubItemRect(row, column, cell)) continue;
            cell.y -= top;
            // Inside the grid lines, with the list's margin of a few pixels.
            cell.Deflate(1, 1);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(platform::ui::ColourFromRef(colours.background)));
            dc.DrawRectangle(cell);
            const wxRect text = cell.Deflate(3, 0);
            const wxString shown =
                wxControl::Ellipsize(OnGetItemText(row, column), dc, wxELLIPSIZE_END, text.width);
            dc.SetTextForeground(platform::ui::ColourFromRef(colours.text));
            const int align = m_model.GetColumns()[column].alignment;
            dc.DrawLabel(shown, text,
                         (align == 1   ? wxALIGN_RIGHT
                          : align == 2 ? wxALIGN_CENTRE_HORIZONTAL
                                       : wxALIGN_LEFT) |
                             wxALIGN_CENTRE_VERTICAL);
        }
    }
}

std::vector<int> CBrandListView::GetSelectedPositions() const {
    std::vector<int> positions;
    const int count = m_model.GetRowCount();
    for (long item = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
         item >= 0 && item < count;
         item = GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        positions.push_back(static_cast<int>(item));
    return positions;
}

void CBrandListView::SelectQuietly(const std::vector<int>& positions) {
    m_quiet = true;
    for (int position : GetSelectedPositions())
        SetItemState(position, 0, wxLIST_STATE_SELECTED);
    for (int position : positions)
        SetItemState(position, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    m_quiet = false;
}

void CBrandListView::OnItemChanged(wxListEvent& event) {
    event.Skip();
    // A range selection in a virtual list reports one event for many rows:
    // the selection is read from the control, not from the event.
    if (m_quiet || !m_model.IsBrandView()) return;
    const long first = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    const String code = m_model.GetBrandCode(static_cast<int>(first));
    if (code.empty()) return;
    CVariantMap params;
    params.Set("Brand", CVariant(code));
    CMessageBus::GetInstance().Send("CandleChangeBrand", nullptr, params);
}

void CBrandListView::OnColumnClick(wxListEvent& event) {
    std::vector<int> selected = GetSelectedPositions();
    if (!m_model.SortByColumn(event.GetColumn(), &selected)) return;
    SelectQuietly(selected);
    Refresh();
}

void CBrandListView::OnLeftDown(wxMouseEvent& event) {
    event.Skip();
    m_pressedAt = event.GetPosition();
}

bool CBrandListView::PastDragThreshold(const wxPoint& point) const {
    if (!m_pressedAt) return false;
    const wxPoint moved = point - *m_pressedAt;
    return std::abs(moved.x) > wxSystemSettings::GetMetric(wxSYS_DRAG_X, this) ||
           std::abs(moved.y) > wxSystemSettings::GetMetric(wxSYS_DRAG_Y, this);
}

// wx's own drag start waits for a third motion event, and GTK merges the
// motions of a quick flick: the drag starts from the distance instead.
void CBrandListView::BeginDrag() {
    if (!m_model.IsBrandView() || m_dragging || GetSelectedPositions().empty()) return;
    // An in-process drag: the tree finds the bookmark under the cursor itself.
    m_dragging = true;
    SetCursor(wxCursor(wxCURSOR_HAND));
    CaptureMouse();
}

void CBrandListView::OnMouseMove(wxMouseEvent& event) {
    event.Skip();
    if (!m_dragging && event.LeftIsDown() && PastDragThreshold(event.GetPosition())) BeginDrag();
    if (!m_dragging) return;
    CMessageBus::GetInstance().Send("BrandsDragMouseMove", static_cast<const void*>(this));
}

void CBrandListView::OnLeftUp(wxMouseEvent& event) {
    event.Skip();
    // A release is the first report of a flick that no motion came before.
    if (!m_dragging && PastDragThreshold(event.GetPosition())) BeginDrag();
    m_pressedAt.reset();
    if (!m_dragging) return;
    EndDrag();
    const CBrandList brands = m_model.GetBrands(GetSelectedPositions());
    CVariantMap params;
    params.Set("BrandList", CVariant(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&brands))));
    CMessageBus::GetInstance().Send("BrandsDragLButtonUp", static_cast<const void*>(this), params);
}

void CBrandListView::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // The drop is cancelled: the capture is gone already.
    m_dragging = false;
    m_pressedAt.reset();
    SetCursor(wxNullCursor);
}

void CBrandListView::EndDrag() {
    m_dragging = false;
    SetCursor(wxNullCursor);
    if (HasCapture()) ReleaseMouse();
}

bool CBrandListView::CanRemoveRows() const {
    return !m_model.GetBookmarkName().empty() && !GetSelectedPositions().empty();
}

void CBrandListView::OnContextMenu(wxContextMenuEvent&) {
    if (!CanRemoveRows()) return;
    wxMenu menu;
    menu.Append(RemoveId(), platform::ui::ToWx("削除"));
    PopupMenu(&menu);
}

void CBrandListView::RemoveSelectedFromBookmark() {
    const std::vector<int> selected = GetSelectedPositions();
    if (selected.empty() || !m_model.RemoveFromBookmark(selected)) return;
    SelectQuietly({});
    m_quiet = true;
    SetItemCount(m_model.GetRowCount());
    m_quiet = false;
    LayOutRowsNow();
}
