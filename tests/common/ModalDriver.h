// Drives a modal dialog from inside its own loop, as a person would: typed
// text, button clicks, captured message boxes. A dialog the steps leave open
// is cancelled and fails the test, so a wrong step never hangs the run.
#pragma once

#include "platform/ui.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// The modal dialog that is showing (the innermost when several are).
inline wxDialog* ShownModal() {
    wxDialog* shown = nullptr;
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog && dialog->IsModal()) shown = dialog;
    }
    return shown;
}

// Runs `run` (which shows a modal dialog) and performs `steps` once its loop runs.
inline int RunModal(const std::function<int()>& run, const std::function<void()>& steps) {
    wxTheApp->CallAfter([steps] {
        steps();
        while (wxDialog* dialog = ShownModal()) {
            ADD_FAILURE() << "a modal dialog was left open";
            dialog->EndModal(wxID_CANCEL);
        }
    });
    return run();
}

// A click on the child button, delivered to its handler as the toolkit does.
inline void Click(wxWindow* parent, int id) {
    ASSERT_NE(parent, nullptr) << "no dialog is showing";
    wxWindow* button = parent->FindWindow(id);
    ASSERT_NE(button, nullptr) << "no control " << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// An entry of the child list chosen as a person does: the selection, then
// its notice.
inline void Choose(wxWindow* parent, int id, int index) {
    ASSERT_NE(parent, nullptr) << "no dialog is showing";
    auto* choice = dynamic_cast<wxChoice*>(parent->FindWindow(id));
    ASSERT_NE(choice, nullptr) << "no list " << id;
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetEventObject(choice);
    event.SetInt(index);
    choice->GetEventHandler()->ProcessEvent(event);
}

// Types text into the child edit box, replacing what it held.
inline void Type(wxWindow* parent, int id, const wxString& text) {
    ASSERT_NE(parent, nullptr) << "no dialog is showing";
    auto* edit = dynamic_cast<wxTextCtrl*>(parent->FindWindow(id));
    ASSERT_NE(edit, nullptr) << "no edit " << id;
    edit->SetValue(text);
}
// The same with CP932 text, as the program's literals are.
inline void Type(wxWindow* parent, int id, const std::string& cp932) {
    Type(parent, id, platform::ui::ToWx(cp932));
}
inline void Type(wxWindow* parent, int id, const char* cp932) {
    Type(parent, id, std::string(cp932));
}

// Every label of the window can be read whole: inside its client area and
// under no other control.
inline void ExpectLabelsClear(wxWindow* window) {
    ASSERT_NE(window, nullptr) << "no dialog is showing";
    const wxRect client(window->GetClientSize());
    for (wxWindow* label : window->GetChildren()) {
        if (!dynamic_cast<wxStaticText*>(label)) continue;
        const wxRect rect = label->GetRect();
        const std::string text = platform::ui::FromWx(label->GetLabel());
        EXPECT_TRUE(client.Contains(rect)) << text;
        for (wxWindow* other : window->GetChildren()) {
            if (other == label || !other->IsShown()) continue;
            EXPECT_FALSE(rect.Intersects(other->GetRect()))
                << text << " under " << platform::ui::FromWx(other->GetLabel());
        }
    }
}

// No label or closed list's value is cut: each is as wide as its text needs
// at the dialog's font (a list: its longest entry), inside the dialog.
inline void ExpectTextsWhole(wxWindow* window) {
    ASSERT_NE(window, nullptr) << "no dialog is showing";
    for (wxWindow* child : window->GetChildren()) {
        const auto* list = dynamic_cast<wxChoice*>(child);
        if (!list && !dynamic_cast<wxStaticText*>(child)) continue;
        const std::string text =
            platform::ui::FromWx(list ? list->GetStringSelection() : child->GetLabel());
        EXPECT_GE(child->GetSize().x, child->GetBestSize().x) << text;
        EXPECT_TRUE(wxRect(window->GetClientSize()).Contains(child->GetRect())) << text;
    }
}

// Message boxes shown while it lives, answered with OK (or the given answer).
class CapturedBoxes {
public:
    struct Box {
        std::string text;
        std::string caption;
    };
    explicit CapturedBoxes(int answer = platform::ui::kAnswerOk) {
        platform::ui::SetMessageBoxHook(
            [this, answer](const std::string& text, const std::string& caption, int) {
                boxes.push_back({text, caption});
                return answer;
            });
    }
    ~CapturedBoxes() { platform::ui::SetMessageBoxHook({}); }
    CapturedBoxes(const CapturedBoxes&) = delete;
    CapturedBoxes& operator=(const CapturedBoxes&) = delete;

    std::vector<Box> boxes;
};
