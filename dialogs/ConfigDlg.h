// CConfigDlg: the modal "設定の変更" dialog in which the user edits, switches,
// creates, copies and deletes user settings, merges standard styles, and on
// OK makes the edited values the current style. The steps live in
// CConfigEditor; the dialog shows its state and asks the user.
#pragma once

#include "core/UserFolders.h"
#include "dialogs/ConfigEditor.h"

#include <functional>
#include <optional>

#include <wx/dialog.h>

class CColorButton;
class CConfigListViewCtrl;
class wxButton;
class wxChoice;
class wxFont;
class wxRadioButton;
class wxTextCtrl;

// The font chooser's answer as a font entry: size in tenths of a point,
// bold from weight 700 up, italic, and the colour chosen beside it.
CFontSetting FontSettingFrom(const wxFont& font, int colour);

class CConfigDlg : public wxDialog, private IConfigPrompts {
public:
    // Control ids, as the dialog has always had them.
    enum {
        kIdUserSettings = 1021,
        kIdStandardStyles = 1022,
        kIdNew = 1005,
        kIdCopy = 1026,
        kIdDelete = 1004,
        kIdList = 1023,
        kIdNumberKind = 1027,
        kIdEdit = 1030,
        kIdColourKind = 1028,
        kIdColourButton = 1031,
        kIdFontKind = 1029,
        kIdFontButton = 1032,
        kIdApply = 1003,
    };

    // The system's choosers and the name prompt; each gives none after Cancel.
    struct Choosers {
        std::function<std::optional<int>(wxWindow* owner, int colour)> colour;
        std::function<std::optional<CFontSetting>(wxWindow* owner, const CFontSetting& current)>
            font;
        std::function<std::optional<String>(wxWindow* owner, const String& caption,
                                            const String& label)>
            name;
    };
    static Choosers SystemChoosers();

    explicit CConfigDlg(wxWindow* parent, const String& profileFolder = GetProfileFolder());

    // wxID_OK after OK, wxID_CANCEL after Cancel or the close box.
    int DoModal() { return ShowModal(); }
    void SetChoosers(Choosers choosers) { m_choosers = std::move(choosers); }

    CConfigEditor& GetEditor() { return m_editor; }
    CConfigListViewCtrl* GetList() const { return m_list; }
    wxChoice* GetUserSettingsCombo() const { return m_userSettings; }
    wxChoice* GetStandardStylesCombo() const { return m_styles; }
    wxTextCtrl* GetEdit() const { return m_edit; }
    CColorButton* GetColourButton() const { return m_colourButton; }
    CColorButton* GetFontButton() const { return m_fontButton; }
    wxRadioButton* GetKindButton(int id) const;

private:
    void CreateControls();
    void BindEvents();
    // Combos, value column and "適用" from the editor.
    void ShowState();
    // After a failed range check the current item's row is selected again.
    void KeepCurrentRow();
    void ShowItem(int row);
    void ShowColourSample(int colour);
    void ShowFontSample(const CFontSetting& font);
    void EnableKind(int kindId);

    void OnRowSelected();
    void OnEditChanged();
    void OnColourButton();
    void OnFontButton();
    void OnOk();

    void Tell(const String& text, const String& caption) override;
    bool AskYesNo(const String& text, const String& caption) override;
    std::optional<String> AskName(const String& caption, const String& label) override;

    CConfigEditor m_editor;
    Choosers m_choosers;
    CConfigListViewCtrl* m_list = nullptr;
    wxChoice* m_userSettings = nullptr;
    wxChoice* m_styles = nullptr;
    wxTextCtrl* m_edit = nullptr;
    CColorButton* m_colourButton = nullptr;
    CColorButton* m_fontButton = nullptr;
    wxRadioButton* m_kinds[3] = {};
    wxButton* m_apply = nullptr;
};
