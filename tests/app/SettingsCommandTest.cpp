// The settings command of the main frame on a fresh profile: the dialog
// opens on the shipped user setting and standard style, and after OK the
// browser-tab captions show the new names.
#include "StartupFixture.h"

#include "app/CommandIds.h"
#include "dialogs/ConfigDlg.h"
#include "dialogs/ConfigListView.h"

#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

namespace {

using platform::ui::FromWx;

// Scans the top-level windows for the first one of the settings dialog's type; it returns null
// when none is open, which the queued callback asserts against.
CConfigDlg* FindSettingsDialog() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<CConfigDlg*>(window)) return dialog;
    return nullptr;
}

// Sends a button event, carrying the dialog's child of that id as its object, to that child, as a
// click would; the dialog must hold a child with that id.
void Press(wxWindow* dialog, int id) {
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(dialog->FindWindow(id));
    dialog->FindWindow(id)->ProcessWindowEvent(event);
}

class SettingsCommandTest : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        MakeData();
        WriteTool("Quillet", 0);
    }
};

TEST_F(SettingsCommandTest, OkRenamesTheBrowserTabsAndCancelChangesNothing) {
    // The callback is queued before the menu command is sent because that command does not return
    // while the dialog is open; it then runs from the event loop, fills in the dialog and closes
    // it with OK or Cancel.
    auto runDialog = [](CMainFrame& frame, const char* caption, bool ok) {
        frame.CallAfter([caption, ok] {
            CConfigDlg* dialog = FindSettingsDialog();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(FromWx(dialog->GetUserSettingsCombo()->GetStringSelection()), "0");
            EXPECT_EQ(FromWx(dialog->GetStandardStylesCombo()->GetString(0)), "標準");
            CConfigListViewCtrl* list = dialog->GetList();
            // SetSelection alone raises no list event, so a click with the row index is sent by
            // hand, letting the dialog act on the new selection before the edit is filled.
            const int row = static_cast<int>(list->GetItemCount()) - 9; // "SITE_Descr1"
            list->SetSelection(row);
            wxCommandEvent click(wxEVT_LISTBOX, list->GetId());
            click.SetEventObject(list);
            click.SetInt(row);
            list->ProcessWindowEvent(click);
            dialog->GetEdit()->SetValue(platform::ui::ToWx(caption));
            Press(dialog, ok ? wxID_OK : wxID_CANCEL);
        });
        wxCommandEvent event(wxEVT_MENU, ToWxId(kCmdSettings));
        frame.ProcessWindowEvent(event);
    };
    auto tabCaption = [](CMainFrame& frame) {
        return FromWx(frame.GetToolBar()->FindById(ToWxId(kCmdShowChart + 1))->GetLabel());
    };
    // Cancel must leave the tab caption as it was; OK then renames both the toolbar button and its
    // menu item, the latter with its &1 accelerator.
    ASSERT_EQ(Run([&](CMainFrame& frame) {
                  EXPECT_EQ(tabCaption(frame), "サイト1");
                  runDialog(frame, "ニュース", false);
                  EXPECT_EQ(tabCaption(frame), "サイト1");
                  runDialog(frame, "ニュース", true);
                  EXPECT_EQ(tabCaption(frame), "ニュース");
                  EXPECT_EQ(FromWx(frame.GetMenuBar()->GetLabel(ToWxId(kCmdShowChart + 1))),
                            "ニュース(&1)");
              }),
              1);
    EXPECT_TRUE(boxes.empty());
    // The written file holds the new caption under CurrentStyle, keeps user style 0, and still has
    // all 130 entries in that section.
    EXPECT_EQ(WrittenSection("CurrentStyle").Get("SITE_Descr1").ToString(), "ニュース");
    EXPECT_EQ(WrittenSection("Config").Get("UserStyle").ToString(), "0");
    EXPECT_EQ(WrittenSection("CurrentStyle").size(), 130u);
}

} // namespace
