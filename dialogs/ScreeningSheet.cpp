// The easy screening sheet: a notebook of the five pages with OK and cancel.
// A page stores its answers when it is left; OK stores the page showing,
// since no page-leaving notice comes for it.
#include "dialogs/ScreeningSheet.h"

#include "dialogs/ScreeningForms.h"
#include "dialogs/ScreeningPage.h"
#include "platform/ui.h"

#include <vector>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

// The answers are copied from the section when the sheet is made, so edits in a run never reach
// the caller's section until the caller takes them back through GetAnswers.
CScreeningSheet::CScreeningSheet(String caption, int startPage, wxWindow* parent,
                                 const CVariantMap* section)
    : m_caption(std::move(caption)), m_startPage(startPage), m_parent(parent), m_answers(section) {}

String CScreeningSheet::BuildExpression() const {
    return BuildScreeningExpression(m_answers);
}

// Each call builds a new dialog and new pages, so the answers carry over from one run to the next
// but the shown marks do not.
int CScreeningSheet::DoModal(wxWindow* owner) {
    using platform::ui::ToWx;
    // Made before the dialog, so it outlives the handlers that use it.
    std::vector<CScreeningPage*> pages;
    wxDialog dialog;
    if (!dialog.Create(owner ? owner : m_parent, wxID_ANY, ToWx(m_caption), wxDefaultPosition,
                       wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX))
        return -1;
    // The notebook and its pages are children of the stack dialog, which destroys them as it goes
    // out of scope at the return.
    auto* notebook = new wxNotebook(&dialog, kIdNotebook);
    pages = {new CScreeningPageBasic(notebook, m_answers),
             new CScreeningPageEarning(notebook, m_answers),
             new CScreeningPageTrend(notebook, m_answers),
             new CScreeningPageTech1(notebook, m_answers),
             new CScreeningPageOther(notebook, m_answers)};
    for (CScreeningPage* page : pages)
        notebook->AddPage(page, ToWx(page->GetTabText()));
    // A start page outside 0 to 4, such as -1 or 5, falls back to the first page.
    const size_t start = m_startPage >= 0 && static_cast<size_t>(m_startPage) < pages.size()
                             ? static_cast<size_t>(m_startPage)
                             : 0;
    // ChangeSelection sends no page-change events, and the handlers are not bound yet, so the
    // start page must be marked shown by hand.
    notebook->ChangeSelection(start);
    pages[start]->MarkShown();

    notebook->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, [&pages](wxBookCtrlEvent& event) {
        // The page being left stores its answers before the switch; a page that was never shown
        // stores nothing.
        if (event.GetOldSelection() != wxNOT_FOUND) pages[event.GetOldSelection()]->StoreAnswers();
        event.Skip();
    });
    notebook->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [&pages](wxBookCtrlEvent& event) {
        // Marking after the switch lets the new page store its answers when it is left or when OK
        // is pressed.
        if (event.GetSelection() != wxNOT_FOUND) pages[event.GetSelection()]->MarkShown();
        event.Skip();
    });
    dialog.Bind(
        wxEVT_BUTTON,
        [&dialog, &pages, notebook](wxCommandEvent&) {
            const int shown = notebook->GetSelection();
            if (shown != wxNOT_FOUND) pages[shown]->StoreAnswers();
            dialog.EndModal(wxID_OK);
        },
        wxID_OK);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(notebook, 1, wxEXPAND | wxALL, 6);
    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(&dialog, wxID_OK, "OK");
    ok->SetDefault();
    buttons->AddButton(ok);
    // The cancel button ends the dialog through wxDialog's own wxID_CANCEL handling; answers
    // already stored by pages left earlier in the run stay in the copy.
    buttons->AddButton(new wxButton(&dialog, wxID_CANCEL, ToWx("キャンセル")));
    buttons->Realize();
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 6);
    dialog.SetSizerAndFit(sizer);
    dialog.CentreOnParent();
    // Any result other than OK, including the close box, gives 2.
    return dialog.ShowModal() == wxID_OK ? 1 : 2;
}
