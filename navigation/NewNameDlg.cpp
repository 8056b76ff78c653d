// The name prompt: a label, one edit box, OK and cancel, laid out in dialog
// units. A character without a CP932 form is refused rather than turned
// into '?', which would quietly name something else.
#include "navigation/NewNameDlg.h"

#include "core/TextUtil.h"
#include "platform/ui.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CNewNameDlg::CNewNameDlg(std::string caption, std::string label)
    : m_caption(std::move(caption)), m_label(std::move(label)) {}

int CNewNameDlg::DoModal(wxWindow* parent) {
    using platform::ui::ToWx;
    // Two-step creation lets a failure return -1 rather than show a half-built window.
    wxDialog dialog;
    if (!dialog.Create(parent, wxID_ANY, ToWx(m_caption), wxDefaultPosition, wxDefaultSize,
                       wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX))
        return -1;
    // The font is set before any conversion, because dialog units scale with the dialog's font.
    dialog.SetFont(platform::ui::MakeFont("MS Shell Dlg", 80));
    // These lambdas turn dialog units into pixels, so the 160 by 65 layout grows with the font.
    auto at = [&dialog](int x, int y) { return dialog.ConvertDialogToPixels(wxPoint(x, y)); };
    auto size = [&dialog](int w, int h) { return dialog.ConvertDialogToPixels(wxSize(w, h)); };
    dialog.SetClientSize(size(160, 65));
    new wxStaticText(&dialog, wxID_ANY, ToWx(m_label), at(7, 6), size(146, 8), wxST_NO_AUTORESIZE);
    // Children made with new belong to the dialog and are destroyed with it when DoModal returns.
    auto* edit = new wxTextCtrl(&dialog, kIdName, wxString(), at(7, 19), size(146, 12));
    auto* ok = new wxButton(&dialog, wxID_OK, "OK", at(52, 44), size(50, 14));
    ok->SetDefault();
    new wxButton(&dialog, wxID_CANCEL, ToWx("キャンセル"), at(103, 44), size(50, 14));
    // Only OK is bound: cancel and the close box keep their default handling, so ShowModal returns
    // something other than OK.
    dialog.Bind(
        wxEVT_BUTTON,
        [this, &dialog, edit](wxCommandEvent&) {
            const std::optional<std::string> typed = platform::ui::FromWxExact(edit->GetValue());
            // Text that has no exact form keeps the dialog open with a message, and m_name is left
            // unchanged.
            if (!typed) {
                platform::ui::MessageBox(&dialog, "名前に使えない文字が含まれています", m_caption);
                return;
            }
            // The name is cut to kMaxNameBytes before it is stored.
            m_name = CutCp932(*typed, kMaxNameBytes);
            dialog.EndModal(wxID_OK);
        },
        wxID_OK);
    edit->SetFocus();
    dialog.CentreOnParent();
    // Any end but OK reports 2.
    return dialog.ShowModal() == wxID_OK ? 1 : 2;
}
