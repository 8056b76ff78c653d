// The brand-code box's window: the text field hands every change to the
// lookup rules and shows their result; the popup list draws only the lines in
// view, so a list of thousands of brands costs no more than a short one.
#include "app/BrandCodeBox.h"

#include "platform/ui.h"

#include <algorithm>

#include <wx/dc.h>
#include <wx/popupwin.h>
#include <wx/settings.h>
#include <wx/vlbox.h>

using platform::ui::FromWx;
using platform::ui::ToWx;

class CBrandCodeBox::List : public wxVListBox {
public:
    List(wxWindow* parent, const StringList& entries)
        : wxVListBox(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE),
          m_entries(entries) {}

    int LineHeight() const { return GetCharHeight() + 2; }

private:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override {
        dc.SetFont(GetFont());
        dc.SetTextForeground(wxSystemSettings::GetColour(IsSelected(n) ? wxSYS_COLOUR_HIGHLIGHTTEXT
                                                                       : wxSYS_COLOUR_LISTBOXTEXT));
        dc.DrawText(ToWx(m_entries[n]), rect.x + 2, rect.y + 1);
    }
    wxCoord OnMeasureItem(size_t) const override { return LineHeight(); }

    const StringList& m_entries;
};

CBrandCodeBox::CBrandCodeBox(wxWindow* parent, wxWindowID id, const void* sender)
    : wxTextCtrl(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER),
      m_lookup(sender) {
    m_popup = new wxPopupWindow(this, wxBORDER_NONE);
    m_list = new List(m_popup, m_entries);
    Bind(wxEVT_TEXT, &CBrandCodeBox::OnText, this);
    Bind(wxEVT_KEY_DOWN, &CBrandCodeBox::OnKeyDown, this);
    Bind(wxEVT_KILL_FOCUS, &CBrandCodeBox::OnKillFocus, this);
    // A click picks at once and leaves the focus in the text field.
    m_list->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        const int item = m_list->VirtualHitTest(event.GetPosition().y);
        if (item != wxNOT_FOUND) PickEntry(item);
    });
    m_list->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
        const int item = m_list->VirtualHitTest(event.GetPosition().y);
        if (item != wxNOT_FOUND && item != m_list->GetSelection()) m_list->SetSelection(item);
    });
    if (wxWindow* top = wxGetTopLevelParent(parent))
        top->Bind(wxEVT_MOVE, &CBrandCodeBox::OnTopLevelMove, this);
}

bool CBrandCodeBox::IsListShown() const {
    return m_popup->IsShown();
}

int CBrandCodeBox::GetHighlight() const {
    return IsListShown() ? m_list->GetSelection() : wxNOT_FOUND;
}

void CBrandCodeBox::PickEntry(int index) {
    if (index < 0 || index >= static_cast<int>(m_entries.size())) return;
    const String entry = m_entries[index];
    ChangeValue(ToWx(entry));
    SelectAll();
    ShowList(false);
    m_lookup.OnSelChange(entry);
}

void CBrandCodeBox::OnText(wxCommandEvent&) {
    const String typed = FromWx(GetValue());
    BrandCodeEdit edit = m_lookup.OnEditChange(typed);
    // Written back only when the rules changed it, so characters that CP932
    // cannot hold stay as typed.
    if (edit.editText != typed) ChangeValue(ToWx(edit.editText));
    if (edit.selectAll)
        SelectAll();
    else
        SetInsertionPointEnd();
    m_entries = std::move(edit.entries);
    ShowList(edit.openList);
}

void CBrandCodeBox::OnKeyDown(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        if (!IsListShown() && !m_entries.empty()) ShowList(true);
        MoveHighlight(1);
        return;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        MoveHighlight(-1);
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (GetHighlight() != wxNOT_FOUND)
            PickEntry(GetHighlight());
        else
            ShowList(false);
        return;
    case WXK_ESCAPE:
        if (IsListShown()) {
            ShowList(false);
            return;
        }
        break;
    default:
        break;
    }
    event.Skip();
}

void CBrandCodeBox::OnKillFocus(wxFocusEvent& event) {
    // A click into the list may move the focus there; the pick closes it then.
    wxWindow* to = event.GetWindow();
    if (to != m_list && to != m_popup) ShowList(false);
    event.Skip();
}

void CBrandCodeBox::OnTopLevelMove(wxMoveEvent& event) {
    ShowList(false);
    event.Skip();
}

void CBrandCodeBox::ShowList(bool show) {
    if (!show) {
        m_popup->Hide();
        return;
    }
    m_list->SetFont(GetFont());
    m_list->SetItemCount(m_entries.size());
    m_list->SetSelection(wxNOT_FOUND);
    m_list->ScrollToRow(0);
    // An open list without entries still shows as one empty line.
    const int lines = std::clamp(static_cast<int>(m_entries.size()), 1, kListLines);
    const wxSize size(GetSize().x, lines * m_list->LineHeight() + 2);
    m_list->SetSize(size);
    m_popup->SetClientSize(size);
    m_popup->Position(ClientToScreen(wxPoint(0, 0)), wxSize(0, GetSize().y));
    m_popup->Show();
    m_list->Refresh();
}

void CBrandCodeBox::MoveHighlight(int step) {
    if (!IsListShown() || m_entries.empty()) return;
    const int last = static_cast<int>(m_entries.size()) - 1;
    const int current = m_list->GetSelection();
    const int next =
        current == wxNOT_FOUND ? (step > 0 ? 0 : last) : std::clamp(current + step, 0, last);
    m_list->SetSelection(next);
}
