// The five pages of the easy screening sheet: each a panel built from its
// form (ScreeningForms.h) that shows the sheet's answers in its controls and
// stores them back when the page is left.
#pragma once

#include "dialogs/ScreeningForms.h"

#include <vector>

#include <wx/panel.h>

class CScreeningPage : public wxPanel {
public:
    // The answers belong to the sheet and outlive the page.
    CScreeningPage(wxWindow* parent, CScreeningAnswers& answers, ScreeningPageForm form);

    const char* GetTabText() const { return m_form.tabText; }
    // The page has been shown; only a shown page stores its answers.
    void MarkShown() { m_shown = true; }
    bool WasShown() const { return m_shown; }
    // Stores every control's answer when the page was shown; a drop-down
    // list showing no choice and an empty field store the empty text.
    void StoreAnswers();
    // The page's part of the expression, from the sheet's answers.
    String BuildExpression() const { return m_form.buildExpression(m_answers); }

private:
    void ShowAnswers();
    wxWindow* MakeControl(const ScreeningField& field);

    CScreeningAnswers& m_answers;
    ScreeningPageForm m_form;
    std::vector<wxWindow*> m_controls; // one per field, in field order
    bool m_shown = false;
};

class CScreeningPageBasic : public CScreeningPage {
public:
    // The markets and businesses come from the process-wide stock database.
    CScreeningPageBasic(wxWindow* parent, CScreeningAnswers& answers);
};

class CScreeningPageEarning : public CScreeningPage {
public:
    CScreeningPageEarning(wxWindow* parent, CScreeningAnswers& answers)
        : CScreeningPage(parent, answers, EarningPageForm()) {}
};

class CScreeningPageTrend : public CScreeningPage {
public:
    CScreeningPageTrend(wxWindow* parent, CScreeningAnswers& answers)
        : CScreeningPage(parent, answers, TrendPageForm()) {}
};

class CScreeningPageTech1 : public CScreeningPage {
public:
    CScreeningPageTech1(wxWindow* parent, CScreeningAnswers& answers)
        : CScreeningPage(parent, answers, Tech1PageForm()) {}
};

class CScreeningPageOther : public CScreeningPage {
public:
    CScreeningPageOther(wxWindow* parent, CScreeningAnswers& answers)
        : CScreeningPage(parent, answers, OtherPageForm()) {}
};
