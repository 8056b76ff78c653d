// CBCSEditDlg: the modal column-spec editor. The user picks a list-view
// column spec, edits its columns, saves them, and creates, copies or deletes
// specs; the rules are CBCSEditor's.
#pragma once

#include "core/String.h"
#include "navigation/BCSEditor.h"

class wxChoice;
class wxDialog;
class wxListCtrl;
class wxTextCtrl;
class wxWindow;

class CBCSEditDlg : private IBCSEditorHost {
public:
    enum {
        kIdColumns = 1005,
        kIdName = 1006,
        kIdFormula = 1007,
        kIdFormat = 1008,
        kIdNew = 1010,
        kIdCopy = 1011,
        kIdDelete = 1012,
        kIdAdd = 1013,
        kIdRemove = 1014,
        kIdChange = 1015,
        kIdUp = 1016,
        kIdDown = 1017,
        kIdSpecs = 1018,
        kIdAlignment = 1019,
    };

    // The spec to preselect (empty: none) and whether another may be
    // chosen; the specs are the process-wide column-spec manager's.
    CBCSEditDlg(const String& specName, bool enableChoice);

    // 1 after OK, 2 after cancel or the close box, -1 when the window cannot
    // be made.
    int DoModal(wxWindow* parent);

private:
    int Message(const String& text, const char* caption, int buttons) override;
    std::optional<String> AskName(const char* caption, const char* label) override;

    void CreateControls(wxDialog& dialog);
    void BindCommands(wxDialog& dialog);
    void FillSpecs();
    void ShowSelected();
    void OnColumnSelected(int index);
    void OnColumnCommand(CBCSEditor::ColumnResult result);
    void OnMove(int step);
    BCSColumnFields ReadFields() const;

    CBCSEditor m_editor;
    bool m_enableChoice;
    wxDialog* m_dialog = nullptr;
    wxChoice* m_specs = nullptr;
    wxListCtrl* m_columns = nullptr;
    wxTextCtrl* m_name = nullptr;
    wxTextCtrl* m_formula = nullptr;
    wxChoice* m_format = nullptr;
    wxChoice* m_alignment = nullptr;
};
