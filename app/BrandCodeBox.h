// CBrandCodeBox: the toolbar's brand-code box, a text field with a drop-down
// list of brands. The list lives in a popup that never takes the keyboard, so
// the user goes on typing while it is open (wx's combo box grabs it on GTK).
#pragma once

#include "app/BrandCodeLookup.h"

#include <wx/textctrl.h>

class wxPopupWindow;

class CBrandCodeBox : public wxTextCtrl {
public:
    // Lines the open list shows at most before it scrolls.
    static constexpr int kListLines = 16;

    // `sender` is the sender of every "CandleChangeBrand" the box sends (the
    // main frame); each keystroke looks the text up in the process-wide pool.
    CBrandCodeBox(wxWindow* parent, wxWindowID id, const void* sender);

    const StringList& GetEntries() const { return m_entries; }
    bool IsListShown() const;
    // The entry that Enter picks; -1 when none is highlighted.
    int GetHighlight() const;
    // What a click on entry `index` does: the entry becomes the text and its
    // code is charted.
    void PickEntry(int index);

private:
    class List;

    void OnText(wxCommandEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnTopLevelMove(wxMoveEvent& event);
    void ShowList(bool show);
    void MoveHighlight(int step);

    CBrandCodeLookup m_lookup;
    StringList m_entries;
    wxPopupWindow* m_popup = nullptr;
    List* m_list = nullptr;
};
