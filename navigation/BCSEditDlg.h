// CBCSEditDlg: the column-spec editor. For now it takes its arguments and
// ends at once without a change, as a cancelled editor does.
#pragma once

#include "core/String.h"

class wxWindow;

class CBCSEditDlg {
public:
    // The spec to preselect (empty: the first) and whether another may be chosen.
    CBCSEditDlg(const String& specName, bool enableChoice)
        : m_specName(specName), m_enableChoice(enableChoice) {}

    // The end code: 1 for OK, 2 for cancel.
    int DoModal(wxWindow*) { return 2; }

private:
    String m_specName;
    bool m_enableChoice;
};
