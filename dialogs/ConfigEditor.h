// CConfigEditor: what the settings dialog does, without its windows: the
// user settings (qf1) and standard styles (qf7) of the profile folder, the
// edited values with their range checks, and the questions it asks.
#pragma once

#include "core/FontSetting.h"
#include "dialogs/ConfigItem.h"

#include <optional>

class CSettingsDocument;

// The boxes and the name prompt of the settings dialog; tests answer them.
class IConfigPrompts {
public:
    virtual ~IConfigPrompts() = default;
    // A message with an OK button.
    virtual void Tell(const String& text, const String& caption) = 0;
    virtual bool AskYesNo(const String& text, const String& caption) = 0;
    // The typed name, or none after Cancel.
    virtual std::optional<String> AskName(const String& caption, const String& label) = 0;
};

class CConfigEditor {
public:
    enum RowChoice { kRowBlocked, kRowWithoutItem, kRowShown };

    CConfigEditor(const String& profileFolder, IConfigPrompts& prompts);

    // The items, the user setting named by "UserStyle" of the section (default
    // "0"), loaded when its file exists, and the list of standard styles.
    void Open(const CVariantMap& config);

    const CConfigItemList& GetItems() const { return m_items; }
    // The item of a row; a blank item when there is none.
    const CConfigItem& ItemOf(int row) const;
    CVariant GetValue(int row) const;
    // The value column of a row: empty until the row's value was filled in.
    String GetRowText(int row) const;
    const CVariantMap& GetValues() const { return m_values; }

    const StringList& GetUserSettings() const { return m_userSettings; }
    int GetSelectedUserSetting() const { return m_selected; }
    const StringList& GetStandardStyles() const { return m_styles; }
    int GetSelectedStandardStyle() const { return m_selectedStyle; }
    String UserSettingPath(std::string_view name) const;

    bool IsModified() const { return m_modified; }
    bool IsApplyEnabled() const { return m_applyEnabled; }
    int GetCurrentItem() const { return m_current; }

    // A click on a row. Blocked when the current item fails its range check
    // (the dialog then selects the current row again); otherwise the row
    // becomes current once the dialog has shown its value.
    RowChoice ChooseRow(int row);
    void MakeCurrent(int row) { m_current = row; }
    // The edit box's text for the row; a change of the value's text marks
    // the values modified.
    void ChangeText(int row, std::string_view text);
    void SetColour(int row, int colour);
    void SetFont(int row, const CFontSetting& font);

    void Apply();
    void New();
    void Copy();
    void Delete();
    void SwitchUserSetting(int index);
    void LoadStandardStyle(int index);
    // OK: true when the dialog may close, "UserStyle" and "CurrentStyle" set.
    bool Accept(CSettingsDocument& settings);
    // The range check of the current item, with its message when it fails.
    bool CheckCurrentRange();
    bool IsCurrentInRange() const;

private:
    String SelectedName() const;
    void ListUserSettings(const std::optional<String>& select);
    void LoadSelected();
    void Write();
    void SaveWithQuestion();
    // Fills a missing or null value of the row's item.
    void Refresh(int row);
    void RefreshAll();
    void MarkModified();

    String m_folder;
    IConfigPrompts& m_prompts;
    CConfigItemList m_items;
    CVariantMap m_values;
    StringList m_userSettings;
    StringList m_styles;
    int m_selected = -1;
    int m_selectedStyle = -1;
    bool m_modified = false;
    // Enabled as the dialog opens, until the first load or write.
    bool m_applyEnabled = true;
    int m_current = -1;
};
