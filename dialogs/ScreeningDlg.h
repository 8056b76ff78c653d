// CScreeningDlg: the modal screening filter editor. The user picks one of
// their screenings, edits and saves its condition, creates or deletes one,
// or answers the easy screening sheet; the rules are CScreeningEditor's.
#pragma once

#include "core/String.h"
#include "dialogs/ScreeningEditor.h"

#include <functional>
#include <optional>

class CFilterScreening;
class CUserFilterManager;
class wxChoice;
class wxDialog;
class wxTextCtrl;
class wxWindow;

class CScreeningDlg {
public:
    enum {
        kIdFilters = 1000,
        kIdCondition = 1001,
        kIdApply = 1003,
        kIdDelete = 1004,
        kIdNew = 1005,
        kIdEasyEdit = 1006,
    };
    // Asks for a new screening's name over the parent; nothing when cancelled.
    using NameAsker = std::function<std::optional<String>(wxWindow* parent)>;

    // The process-wide user filters and the name prompt.
    explicit CScreeningDlg(CFilterScreening* filter);
    CScreeningDlg(CFilterScreening* filter, CUserFilterManager& manager, NameAsker askName);

    // 1 after OK, 2 after cancel or the close box, -1 when the window cannot
    // be made.
    int DoModal(wxWindow* parent);
    // The easy-edit button: runs the sheet on the selected screening's
    // answers and, after its OK, keeps them in the file and shows the
    // expression they make (the condition itself changes only on a save).
    void OnEasyEdit();

private:
    void FillFilters();
    void OnSelect();
    bool OnSave();
    void OnDelete();
    void OnNew();
    void Tell(const char* text);

    CScreeningEditor m_editor;
    NameAsker m_askName;
    wxDialog* m_dialog = nullptr;
    wxChoice* m_filters = nullptr;
    wxTextCtrl* m_condition = nullptr;
};

// Makes the tree item property dialog's filter button open this editor.
void InstallScreeningDlg();
