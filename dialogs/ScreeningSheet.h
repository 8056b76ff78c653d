// CScreeningSheet: the modal five-page form that writes a screening
// expression from answers. It edits a copy of a screening file's
// "EasyConfig" answers; the caller takes them back after OK.
#pragma once

#include "core/String.h"
#include "dialogs/ScreeningAnswers.h"

class wxWindow;

class CScreeningSheet {
public:
    enum { kIdNotebook = 1100 };

    // The section (may be null) is copied; no window exists yet.
    CScreeningSheet(String caption, int startPage, wxWindow* parent, const CVariantMap* section);

    // 1 after OK, 2 after cancel or the close box, -1 when the window cannot
    // be made. The owner, when given, takes the place of the parent.
    int DoModal(wxWindow* owner = nullptr);

    // The answers as they stand: the copy made at the start plus what the
    // pages shown in the run stored when they were left.
    const CVariantMap& GetAnswers() const { return m_answers.GetMap(); }
    // The expression of every answer, also of pages not shown in the run.
    String BuildExpression() const;

private:
    String m_caption;
    int m_startPage;
    wxWindow* m_parent;
    CScreeningAnswers m_answers;
};
