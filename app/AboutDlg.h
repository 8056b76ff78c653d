// CAboutDlg: the modal "バージョン情報" box with the program's icon, its
// version line read from "version.txt" of the program folder, and the maker.
#pragma once

#include "core/String.h"

#include <wx/dialog.h>

class wxStaticText;

// "Tessaro Version " followed by the first line of the file (its line end
// dropped, at most 254 bytes); "Tessaro Version ???" when the file is
// missing or empty.
String ReadVersionLine(const String& path);

class CAboutDlg : public wxDialog {
public:
    explicit CAboutDlg(wxWindow* owner);

    String GetVersionText() const;

private:
    wxStaticText* m_version = nullptr;
};
