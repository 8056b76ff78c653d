// Easy screening pages: rows of labels and controls made from the page's
// form. Word lists are drop-down lists, number lists editable combos, and
// period boxes take digits only.
#include "dialogs/ScreeningPage.h"

#include "core/Ranzel3.h"
#include "platform/ui.h"

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

namespace {

using platform::ui::FromWx;
using platform::ui::ToWx;

// Only the item texts go into the control. The values stay in field.items, where ReadComboText
// finds them again by text when storing.
wxArrayString ItemTexts(const ComboItems& items) {
    wxArrayString texts;
    for (const ComboItem& item : items)
        texts.Add(ToWx(item.text));
    return texts;
}

} // namespace

CScreeningPage::CScreeningPage(wxWindow* parent, CScreeningAnswers& answers, ScreeningPageForm form)
    : wxPanel(parent, form.dialogId), m_answers(answers), m_form(std::move(form)) {
    // Controls are made in field order, so m_controls[i] belongs to m_form.fields[i]; ShowAnswers
    // and StoreAnswers index both by that match. They exist before the rows are laid out, so the
    // rows can find them by id.
    for (const ScreeningField& field : m_form.fields)
        m_controls.push_back(MakeControl(field));
    // Two columns: each row's label, then a horizontal line of its pieces.
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
    for (const ScreeningRow& row : m_form.rows) {
        grid->Add(new wxStaticText(this, wxID_ANY, ToWx(row.label)), 0, wxALIGN_CENTER_VERTICAL);
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        for (const RowPiece& piece : row.pieces) {
            // A field piece reuses the control made above. A label piece gets a new static text.
            wxWindow* item = piece.id ? FindWindow(piece.id)
                                      : new wxStaticText(this, wxID_ANY, ToWx(piece.text));
            line->Add(item, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        }
        grid->Add(line);
    }
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(grid, 0, wxALL, 10);
    SetSizer(outer);
    // The controls start out showing the answers already held for this page's keys.
    ShowAnswers();
}

wxWindow* CScreeningPage::MakeControl(const ScreeningField& field) {
    switch (field.control) {
    case FieldControl::kWordList:
        return new wxChoice(this, field.id, wxDefaultPosition, wxDefaultSize,
                            ItemTexts(field.items));
    case FieldControl::kNumberCombo:
        return new wxComboBox(this, field.id, wxString(), wxDefaultPosition, wxSize(110, -1),
                              ItemTexts(field.items), wxCB_DROPDOWN);
    case FieldControl::kPeriodBox:
        break;
    }
    // A period box falls through the switch to this edit box, narrowed to digits by its validator.
    return new wxTextCtrl(this, field.id, wxString(), wxDefaultPosition, wxSize(48, -1), 0,
                          wxTextValidator(wxFILTER_DIGITS));
}

// Controls are told apart by their field's kind: on GTK a combo box is also
// a wxChoice.
void CScreeningPage::ShowAnswers() {
    for (size_t i = 0; i < m_form.fields.size(); ++i) {
        const ScreeningField& field = m_form.fields[i];
        const CVariant answer = m_answers.GetAnswer(field.key);
        // The item lookup is made for every field, but period boxes show the raw answer text
        // instead.
        const ComboShown shown = ShowComboAnswer(field.items, answer, field.kind);
        switch (field.control) {
        case FieldControl::kPeriodBox:
            static_cast<wxTextCtrl*>(m_controls[i])
                ->ChangeValue(answer.IsNull() ? wxString() : ToWx(answer.ToString()));
            break;
        case FieldControl::kWordList:
            // The word list's item index comes from ShowComboAnswer.
            static_cast<wxChoice*>(m_controls[i])->SetSelection(shown.selection);
            break;
        case FieldControl::kNumberCombo: {
            auto* combo = static_cast<wxComboBox*>(m_controls[i]);
            // A number that matches no item, for example a typed 12.5, is shown as text in the
            // editable combo instead. ChangeValue sets that text without sending a text event.
            if (shown.selection >= 0)
                combo->SetSelection(shown.selection);
            else
                combo->ChangeValue(ToWx(shown.text));
            break;
        }
        }
    }
}

void CScreeningPage::StoreAnswers() {
    // While m_shown is false, nothing is read back, so the held answers stay as they were.
    if (!m_shown) return;
    for (size_t i = 0; i < m_form.fields.size(); ++i) {
        const ScreeningField& field = m_form.fields[i];
        switch (field.control) {
        case FieldControl::kPeriodBox:
            // The digits are stored as typed, so an empty box is stored as empty text.
            m_answers.Store(field.key,
                            CVariant(FromWx(static_cast<wxTextCtrl*>(m_controls[i])->GetValue())));
            break;
        case FieldControl::kWordList:
            m_answers.Store(
                field.key,
                ReadComboText(field.items,
                              FromWx(static_cast<wxChoice*>(m_controls[i])->GetStringSelection()),
                              field.kind));
            break;
        case FieldControl::kNumberCombo:
            m_answers.Store(
                field.key,
                ReadComboText(field.items,
                              FromWx(static_cast<wxComboBox*>(m_controls[i])->GetValue()),
                              field.kind));
            break;
        }
    }
}

namespace {

ScreeningPageForm FormFromDatabase() {
    // A failed query leaves its list empty: the lists then hold "指定なし" alone.
    CRanzel3& database = CRanzel3::GetInstance();
    StringList markets;
    StringList businesses;
    database.GetMarkets(markets);
    database.GetBusinesses(businesses);
    // The lists are read each time a Basic page is made.
    return BasicPageForm(markets, businesses);
}

} // namespace

CScreeningPageBasic::CScreeningPageBasic(wxWindow* parent, CScreeningAnswers& answers)
    : CScreeningPage(parent, answers, FormFromDatabase()) {}
