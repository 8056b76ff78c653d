// CNewNameDlg: the small modal prompt for the name of something about to be
// created (a screening, a list view, a setting); the callers judge the name.
#pragma once

#include "core/String.h"

#include <string>

class wxWindow;

class CNewNameDlg {
public:
    enum { kIdName = 1004 };
    // The longest name in bytes; a longer one is cut there.
    static constexpr size_t kMaxNameBytes = 254;

    CNewNameDlg(std::string caption, std::string label);

    // 1 after OK, 2 after cancel or the close box, -1 when the window cannot
    // be made.
    int DoModal(wxWindow* parent);
    // The name as typed (not trimmed, possibly empty); empty unless the
    // prompt ended with OK.
    String GetName() const { return m_name; }

private:
    String m_caption;
    String m_label;
    String m_name;
};
