// The session walk of the database tool's main dialog (see RanzelWalk.cpp).
#pragma once

#include "ControlReading.h"
#include "RanzelFiles.h"
#include "RanzelSite.h"
#include "Walk.h"

#include <functional>
#include <map>
#include <optional>
#include <set>

namespace session {

// A control of the main dialog where its layout puts it, in dialog units.
struct RanzelPlace {
    std::string name;
    int x, y, w, h;
};

// A choice or a text the walk has given the main dialog during the current
// action: a radio button of a group marked, the archive box marked or not,
// or a text box's text.
struct RanzelSetting {
    std::string key; // the radio group, or the control's id
    std::string id;  // the control
    bool typed = false;
    std::string text; // a text box's text
    bool mark = true; // a radio button or check box: marked or not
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
    // Starts the tool on the data folder and waits for its main dialog.
    bool StartTool();
    bool FindDialog();
    std::optional<Client> Box();
    std::optional<Client> AwaitBox(int milliseconds);
    bool CloseBox(const Client& box);
    // A control by its id in the dialog's source ("kIdDownload"), and its label.
    void Press(const std::string& id);
    std::string Label(const std::string& id) const;
    // The control's place on the screen.
    Rect Placed(const std::string& id) const;
    // Each gives the dialog a setting and reads it back (see Land); the
    // setting is read back again before the action's command.
    void Select(const std::string& group, const std::string& id);
    void SetArchive(bool on);
    void TypeInto(const std::string& field, const std::string& text);
    void Set(const RanzelSetting& setting);
    // Sends the setting (when `send`) until the dialog shows it: a loaded
    // desktop may lose a click or a key, and a command run on a choice that
    // never landed does what that choice says. Fails the run when it has
    // not landed within a minute.
    bool Land(const RanzelSetting& setting, bool send);
    void Send(const RanzelSetting& setting);
    // Empty when the screen shows the setting; else what it shows.
    std::string Shows(const RanzelSetting& setting, const Image& screen);
    // Read once the program has taken the input (a ping answered) and, when
    // the setting does not show yet, once the screen has stood still too.
    std::string AwaitShown(const RanzelSetting& setting);
    std::string AwaitShown(const std::function<std::string(const Image&)>& shows);
    // A text box read first as the tool starts it: empty, or today's date.
    bool StartReading(const std::string& field);
    // Every setting of the action read back before its command.
    bool Confirm();
    // Clicks into a text box, replaces its text and leaves it with Tab.
    void TypeAt(int x, int y, const std::string& text);
    // With --lose N, every Nth click or key that gives a setting is not sent.
    bool Lost();
    // Types a chosen brand's code into 個別指定 and gives it; for a price
    // download, the first from it on whose prices the quote portal serves.
    std::string TypeCodes(bool pricesServed = false);
    // Chooses the price or margin table; true for prices.
    bool ChooseSeriesTable();
    // Sets the period: the latest day only, or the days from..to.
    void ChoosePeriod(int from, int to);
    // Waits until `holds` says the files show the action's effect (its
    // text, empty when they do) or the time is up; a failure with the text.
    bool AwaitEffect(int milliseconds, const std::function<std::string()>& holds);
    // Waits for the box that ends a command, which comes after its files are
    // written: the next action must not begin while it is still on its way.
    bool AwaitClosingBox(const std::string& command);
    bool Export();
    // 表示 of a brand's prices or margins, read back from the list's pixels.
    bool Show();
    bool Delete();
    // Presses ダウンロード (the archive box off first) and waits for the job.
    bool RunDownload();
    bool Download();
    bool DownloadSplits();
    // クイックDB作成, or クイックDB追加 when appending.
    bool BuildQuickFile(bool append);
    bool Import();
    // A signal that asks the tool to end (or a kill), after a download or
    // during one; then the tool is started again.
    bool Signal();
    // A second tool started beside the first and ended by SIGTERM.
    bool SecondTool();
    // The private folders in the tools' temporary folder, and those made
    // since the running tool started.
    std::set<std::string> PrivateFolders() const;
    std::set<std::string> NewPrivateFolders() const;

    std::string Daily(const std::string& code) const;
    std::string MarginFile(const std::string& code) const;

    std::map<std::string, RanzelPlace> m_layout;
    Client m_dialog;
    std::vector<std::string> m_codes;
    RanzelSite m_site;
    std::vector<RanzelSetting> m_settings; // the current action's
    std::map<std::string, TextBoxReading> m_boxes;
    long m_inputs = 0;                     // clicks and keys sent for settings
    int m_signals = 0;                     // signal actions so far
    std::set<std::string> m_foldersBefore; // private folders before the tool started
};

} // namespace session
