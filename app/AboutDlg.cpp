// The about box: fixed layout in dialog units, as the program has always shown it.
#include "app/AboutDlg.h"

#include "app/ProgramFiles.h"
#include "core/FilePath.h"
#include "platform/fs.h"
#include "platform/ui.h"

#include <cstdio>

#include <wx/button.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

// Starts from the fallback text and only ever reads the file's first line.
String ReadVersionLine(const String& path) {
    String version = "Tessaro Version ???";
    FILE* file = platform::fs::Open(path, "rb");
    if (!file) return version;
    char line[255];
    if (std::fgets(line, sizeof line, file)) {
        String text = line;
        // For a line made only of CR and LF bytes, find_last_not_of gives npos, and npos + 1 wraps
        // to 0. The whole text is then erased, so the fallback text stays.
        text.erase(text.find_last_not_of("\r\n") + 1);
        if (!text.empty()) version = "Tessaro Version " + text;
    }
    std::fclose(file);
    return version;
}

CAboutDlg::CAboutDlg(wxWindow* owner) {
    using platform::ui::ToWx;
    Create(owner, wxID_ANY, ToWx("バージョン情報"), wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    SetFont(platform::ui::MakeFont("MS UI Gothic", 90));
    // ConvertDialogToPixels goes by the window's font, so the SetFont above must come first, or
    // every position and size would be scaled for another font.
    auto du = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    auto dus = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
    SetClientSize(dus(167, 77));

    const wxIcon icon = GetProgramIcon();
    // Without a usable icon no bitmap is made, and the text and button keep their places.
    if (icon.IsOk()) new wxStaticBitmap(this, wxID_ANY, icon, du(13, 17), dus(20, 20));
    // The placeholder is replaced below; wxST_NO_AUTORESIZE keeps the fixed width, so a long
    // version line is clipped.
    m_version = new wxStaticText(this, 1058, ToWx("Tessaro Version ???"), du(41, 11), dus(101, 8),
                                 wxST_NO_AUTORESIZE);
    new wxStaticText(this, 1059, ToWx("Nuvolo Software\nCopyright (C) Nuvolo"), du(41, 30),
                     dus(118, 20), wxST_NO_AUTORESIZE);
    auto* ok = new wxButton(this, wxID_OK, ToWx("O&K"), du(62, 57), dus(50, 14));
    ok->SetDefault();
    ok->SetFocus();

    // The file lies beside the program in its module folder.
    m_version->SetLabel(ToWx(ReadVersionLine(GetModuleFolder() + "/version.txt")));
    CentreOnParent();
}

String CAboutDlg::GetVersionText() const {
    return platform::ui::FromWx(m_version->GetLabel());
}
