// CBTIEditDlg: the modal property dialog of a tree item. It offers the
// user's screenings as the item's filter and every column spec as its list
// view, opens their editors, and only returns the choice; the item stores it.
#pragma once

#include <functional>

class CBrandColumnSpec;
class CBrandFilter;
class CFilterScreening;
class wxChoice;
class wxDialog;
class wxWindow;

class CBTIEditDlg {
public:
    enum { kIdFilters = 1000, kIdSpecs = 1001, kIdEditFilter = 1057, kIdEditSpec = 1058 };

    // Whether each list may be changed, and the current choices, which are
    // also the results until OK.
    CBTIEditDlg(bool filterChoice, CBrandFilter* filter, bool specChoice, CBrandColumnSpec* spec);

    // 1 after OK, 2 after cancel or the close box, -1 when the window cannot
    // be made.
    int DoModal(wxWindow* parent);
    // After OK, each list's selected entry (read also from a disabled list),
    // null when it had none.
    CBrandFilter* GetFilter() const { return m_chosenFilter; }
    CBrandColumnSpec* GetColumnSpec() const { return m_chosenSpec; }

private:
    void FillFilters();
    void FillSpecs();
    void OnEditFilter();
    void OnEditSpec();
    void OnOK();

    CBrandFilter* m_filter;
    CBrandColumnSpec* m_spec;
    CBrandFilter* m_chosenFilter;
    CBrandColumnSpec* m_chosenSpec;
    bool m_filterChoice;
    bool m_specChoice;
    wxDialog* m_dialog = nullptr;
    wxChoice* m_filters = nullptr;
    wxChoice* m_specs = nullptr;
};

// Makes the property command of every tree item run this dialog over the
// active window.
void InstallBTIEditDlg();

// Runs the screening editor over the parent on a screening (null when the
// list shows none); true after its OK. The editor lives above the navigation
// and registers itself at start-up; with none registered the filter's "..."
// button does nothing.
using ScreeningEditorPrompt = std::function<bool(wxWindow* parent, CFilterScreening* shown)>;
void SetScreeningEditorPrompt(ScreeningEditorPrompt prompt);
