// CBCSEditor: what the column-spec editor does to the user's list-view
// column specs (show one, edit its columns on a working copy, save, create,
// copy, delete), apart from its window so that each rule can be tested.
#pragma once

#include "core/String.h"
#include "navigation/BrandColumnSpec.h"
#include "navigation/PropertyChoices.h"
#include "platform/ui_answers.h"

#include <optional>

class CColumnSpecManager;

// What the editor asks of the window around it.
class IBCSEditorHost {
public:
    // A message box; the answer is a MessageAnswer.
    virtual int Message(const String& text, const char* caption, int buttons) = 0;
    // The name prompt; nothing when it is cancelled.
    virtual std::optional<String> AskName(const char* caption, const char* label) = 0;

protected:
    ~IBCSEditorHost() = default;
};

// The texts and choices of the column fields. A text that the screen could
// not give in CP932 is missing.
struct BCSColumnFields {
    std::optional<String> name;
    std::optional<String> formula;
    int format = 0;
    int alignment = 0;
};

class CBCSEditor {
public:
    // What a column command did.
    enum class ColumnResult {
        kDone,
        kIgnored,    // no spec shown or no current column: nothing happened
        kBadName,    // the column name is refused; the spec is as it was
        kBadFormula, // the formula does not parse; the spec is as it was
    };

    // The spec of the name is the one to select first (empty: none).
    CBCSEditor(CColumnSpecManager& manager, IBCSEditorHost& host, String specName);

    // The spec list, newest first, with the spec of the current spec name selected.
    ChoiceList<CBrandColumnSpec> ListSpecs() const;
    const String& GetSpecName() const { return m_specName; }

    // Shows the spec selected in the list (null for none). Another spec than
    // the shown one replaces the working copy, after asking whether to save
    // its edits; the shown one keeps the working copy, edits included.
    void Show(const CBrandColumnSpec* selected);
    // The working copy while a spec is shown, else null.
    const CBrandColumnSpec* GetShown() const { return m_shown ? &m_working : nullptr; }
    int GetCurrentColumn() const { return m_current; }
    bool IsModified() const { return m_modified; }

    // A row of the list was selected: it becomes the current column. The
    // column, or null (nothing changes) for no row or no spec shown.
    const CBrandColumnItem* SelectColumn(int index);
    // Fields are read with their trailing blanks removed. Each of these marks
    // the working copy modified whenever it has something to act on.
    ColumnResult AddColumn(const BCSColumnFields& fields);
    ColumnResult ChangeColumn(const BCSColumnFields& fields);
    bool RemoveColumn();
    // The current column's new index, or -1 when it cannot move that way.
    int MoveColumn(int step);

    // Each true when the spec list must be filled again and the spec of
    // GetSpecName shown.
    bool CreateSpec();
    bool CopySpec();
    bool DeleteSpec();

    // Writes modified edits into the manager's spec and its file; with ask,
    // only after Yes to the question.
    void Save(bool ask);

    // The label of a format code or an alignment; "その他" for an unknown one.
    static String FormatLabel(int format);
    static String AlignmentLabel(int alignment);
    // The alignment choices from top to bottom.
    static const int kAlignmentOrder[3];
    static constexpr int kNewColumnWidth = 100;

private:
    ColumnResult CheckFields(const BCSColumnFields& fields, String& name, String& formula) const;

    CColumnSpecManager& m_manager;
    IBCSEditorHost& m_host;
    String m_specName;
    CBrandColumnSpec m_working;
    bool m_shown = false;
    int m_current = -1;
    bool m_modified = false;
};
