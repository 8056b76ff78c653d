// The display dialogs of the four tables: the whole brand table, or the
// splits, daily bars or margin balances of a typed code, in a virtual list.
#pragma once

#include <wx/dialog.h>

#include "dbtool/TableDisplay.h"

class CTableRowsView;
class wxTextCtrl;

class CTableDispDlg : public wxDialog {
public:
    enum { kIdCode = 1007, kIdShow = 2200 };

    int DoModal() { return ShowModal(); }
    const CTableDisplay& GetTable() const { return m_table; }
    CTableRowsView* GetList() const { return m_list; }

protected:
    // codeLabel is used by the tables that show one code.
    CTableDispDlg(wxWindow* parent, const char* caption, int listId, const char* codeLabel,
                  CTableDisplay table);

private:
    void OnShow(wxCommandEvent& event);
    // The rows of the typed code; a failure is shown and the list kept.
    bool Load();
    // Widens the dialog so that the list shows every column without scrolling.
    void ShowAllColumns();

    CTableDisplay m_table;
    CTableRowsView* m_list = nullptr;
    wxTextCtrl* m_code = nullptr;
};

// "銘柄データの表示": loads when it opens and closes itself after a failure.
class CBrandDispDlg : public CTableDispDlg {
public:
    enum { kIdList = 2100 };
    CBrandDispDlg(wxWindow* parent, const String& databasePath);
};

class CDivideDispDlg : public CTableDispDlg {
public:
    enum { kIdList = 2201 };
    CDivideDispDlg(wxWindow* parent, const String& databasePath);
};

class CPriceDispDlg : public CTableDispDlg {
public:
    enum { kIdList = 2307 };
    CPriceDispDlg(wxWindow* parent, const String& databasePath, const String& dailyFolder);
};

class CMarginDispDlg : public CTableDispDlg {
public:
    enum { kIdList = 2407 };
    CMarginDispDlg(wxWindow* parent, const String& databasePath, const String& marginFolder);
};
