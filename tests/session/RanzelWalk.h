// The session walk of the database tool's main dialog (see RanzelWalk.cpp).
#pragma once

#include "Walk.h"

namespace session {

class RanzelWalk : public Walk {
public:
    explicit RanzelWalk(const Options& options) : Walk(options) {}

protected:
    bool Prepare() override;
    bool Step() override;
    bool Finish() override;
    Window MainWindow() override { return m_dialog.id; }

private:
    bool FindDialog();
    Client m_dialog;
};

} // namespace session
