// The session walk of the database tool's main dialog (see RanzelWalk.cpp).
#pragma once

#include "Walk.h"

#include <optional>

namespace session {

// A control of the main dialog: its text and its place from the client corner.
struct RanzelPlace {
    const char* name;
    int x, y;
};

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
    std::optional<Client> Box();
    std::optional<Client> AwaitBox(int milliseconds);
    bool CloseBox(const Client& box);
    void Press(const RanzelPlace& place);
    bool TypeCodes();

    Client m_dialog;
    std::vector<std::string> m_codes;
};

} // namespace session
