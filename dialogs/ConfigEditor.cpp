// The settings dialog's steps on the style files and the edited values.
#include "dialogs/ConfigEditor.h"

#include "core/FilePath.h"
#include "core/SettingsDocument.h"
#include "platform/fs.h"

namespace {

constexpr const char* kCaption = "設定";
constexpr const char* kNameLabel = "新規設定の名前";

// Names without folder or extension, in the order ListFiles gives them.
StringList ListNames(const String& folder, const char* extension) {
    StringList files;
    ListFiles(folder, extension, files);
    StringList names;
    for (const String& file : files)
        names.push_back(GetFileStem(file));
    return names;
}

} // namespace

CConfigEditor::CConfigEditor(const String& profileFolder, IConfigPrompts& prompts)
    : m_folder(profileFolder), m_prompts(prompts) {}

void CConfigEditor::Open(const CVariantMap& config) {
    m_items.AddTable();
    // A missing "UserStyle" gives 0, whose text "0" selects a setting of that name if one is
    // listed; otherwise nothing is selected and nothing loads.
    ListUserSettings(config.Get("UserStyle", 0).ToString());
    LoadSelected();
    m_styles = ListNames(m_folder, "qf7");
    // No standard style shows as chosen after opening.
    m_selectedStyle = -1;
}

const CConfigItem& CConfigEditor::ItemOf(int row) const {
    // Its empty key is how every caller tells a row without an item.
    static const CConfigItem blank;
    return row >= 0 && row < static_cast<int>(m_items.size()) ? m_items[row] : blank;
}

CVariant CConfigEditor::GetValue(int row) const {
    return m_values.Get(ItemOf(row).key);
}

String CConfigEditor::GetRowText(int row) const {
    const CConfigItem& item = ItemOf(row);
    auto it = m_values.find(item.key);
    if (item.key.empty() || it == m_values.end()) return String();
    // A null value is shown as the item's fill value without being stored.
    return ValueText(item, it->second.IsNull() ? FillValue(item) : it->second);
}

String CConfigEditor::UserSettingPath(std::string_view name) const {
    return CFilePath(m_folder, name, "qf1").GetFullPath();
}

String CConfigEditor::SelectedName() const {
    return m_selected < 0 ? String() : m_userSettings[m_selected];
}

void CConfigEditor::ListUserSettings(const std::optional<String>& select) {
    m_userSettings = ListNames(m_folder, "qf1");
    m_selected = -1;
    // With no name, or no file of that name, nothing is selected.
    for (size_t i = 0; select && i < m_userSettings.size(); ++i)
        if (m_userSettings[i] == *select) m_selected = static_cast<int>(i);
}

void CConfigEditor::LoadSelected() {
    if (m_selected < 0) return;
    // On a failed load the values and flags stay as they were.
    if (!m_values.LoadFile(UserSettingPath(SelectedName()), false)) {
        m_prompts.Tell("ユーザー設定を読み込めませんでした", kCaption);
        return;
    }
    // Missing values are filled first; then the loaded file counts as saved, no row is current and
    // Apply is off.
    RefreshAll();
    m_modified = false;
    m_current = -1;
    m_applyEnabled = false;
}

void CConfigEditor::Refresh(int row) {
    const CConfigItem& item = ItemOf(row);
    if (item.key.empty()) return;
    CVariant& value = m_values[item.key];
    if (value.IsNull()) value = FillValue(item);
}

void CConfigEditor::RefreshAll() {
    for (int row = 0; row < static_cast<int>(m_items.size()); ++row)
        Refresh(row);
}

void CConfigEditor::MarkModified() {
    m_modified = true;
    m_applyEnabled = true;
}

bool CConfigEditor::IsCurrentInRange() const {
    // With no current item the check passes.
    return m_current < 0 || IsInRange(ItemOf(m_current), GetValue(m_current));
}

bool CConfigEditor::CheckCurrentRange() {
    if (IsCurrentInRange()) return true;
    m_prompts.Tell(RangeMessage(ItemOf(m_current)), kCaption);
    return false;
}

CConfigEditor::RowChoice CConfigEditor::ChooseRow(int row) {
    // Choosing the current row again, or any row while the current value passes, is never blocked.
    if (m_current >= 0 && row != m_current && !CheckCurrentRange()) return kRowBlocked;
    return ItemOf(row).key.empty() ? kRowWithoutItem : kRowShown;
}

void CConfigEditor::ChangeText(int row, std::string_view text) {
    const CConfigItem& item = ItemOf(row);
    if (item.key.empty()) return;
    CVariant& value = m_values[item.key];
    // Equal text returns here, so redisplaying a value leaves it unmodified.
    if (value.ToString() == text) return;
    MarkModified();
    value.SetText(text);
    // A text that left the value null is replaced by the fill value.
    Refresh(row);
}

void CConfigEditor::SetColour(int row, int colour) {
    const CConfigItem& item = ItemOf(row);
    if (item.key.empty()) return;
    m_values.Set(item.key, CVariant(colour));
    MarkModified();
}

void CConfigEditor::SetFont(int row, const CFontSetting& font) {
    const CConfigItem& item = ItemOf(row);
    if (item.key.empty()) return;
    m_values.Set(item.key, CVariant(font.ToString()));
    MarkModified();
}

void CConfigEditor::Write() {
    // The flags are cleared whether or not the save worked.
    if (!m_values.SaveFile(UserSettingPath(SelectedName())))
        m_prompts.Tell("ユーザー設定を保存できませんでした", "設定の変更");
    m_modified = false;
    m_applyEnabled = false;
}

void CConfigEditor::Apply() {
    // Nothing is written without a passing value, a change and a selected setting.
    if (!CheckCurrentRange() || !m_modified || m_selected < 0) return;
    Write();
}

void CConfigEditor::SaveWithQuestion() {
    if (!m_modified || m_selected < 0) return;
    // No leaves the file as it is; the next load replaces the edited values.
    if (m_prompts.AskYesNo("現在の設定は変更されています。保存しますか？", kCaption)) Write();
}

// New and Copy take only names that make a file in the profile folder, and
// never replace a file that is there.
void CConfigEditor::New() {
    if (!CheckCurrentRange()) return;
    SaveWithQuestion();
    const std::optional<String> name = m_prompts.AskName("新規設定の作成", kNameLabel);
    if (!name) return;
    if (!IsAcceptableUserName(*name) ||
        !platform::fs::WriteNewFile(UserSettingPath(*name), std::string_view())) {
        m_prompts.Tell("新しい設定を作成できませんでした", kCaption);
        return;
    }
    // The list is read again and the new name selected before it loads.
    ListUserSettings(*name);
    LoadSelected();
}

void CConfigEditor::Copy() {
    if (!CheckCurrentRange()) return;
    SaveWithQuestion();
    const std::optional<String> name = m_prompts.AskName("設定のコピーの作成", kNameLabel);
    if (!name) return;
    std::string data;
    // The copy is of the file on disk, so edits count only if SaveWithQuestion wrote them.
    if (m_selected < 0 || !IsAcceptableUserName(*name) ||
        !platform::fs::ReadFile(UserSettingPath(SelectedName()), data) ||
        !platform::fs::WriteNewFile(UserSettingPath(*name), data)) {
        m_prompts.Tell("コピーを作成できませんでした", kCaption);
        return;
    }
    ListUserSettings(*name);
    LoadSelected();
}

void CConfigEditor::Delete() {
    // Checked before the selection: with a single setting nothing is deleted, selected or not.
    if (m_userSettings.size() == 1) {
        m_prompts.Tell("唯一の設定なので削除できません", kCaption);
        return;
    }
    if (m_selected < 0) return;
    if (!m_prompts.AskYesNo("削除してよろしいですか？", kCaption)) return;
    platform::fs::Remove(UserSettingPath(SelectedName()));
    // Nothing is selected afterwards; the edited values stay in memory.
    ListUserSettings(std::nullopt);
}

void CConfigEditor::SwitchUserSetting(int index) {
    // Any index outside the list, such as -1 from an empty combo, leaves nothing selected, and
    // LoadSelected then keeps the old values.
    m_selected = index >= 0 && index < static_cast<int>(m_userSettings.size()) ? index : -1;
    LoadSelected();
}

void CConfigEditor::LoadStandardStyle(int index) {
    m_selectedStyle = index >= 0 && index < static_cast<int>(m_styles.size()) ? index : -1;
    if (m_selectedStyle < 0) return;
    const String& name = m_styles[m_selectedStyle];
    if (!m_prompts.AskYesNo(
            FormatText("スタイル(%s)をロードしてよろしいですか？(現在の設定は上書きされます)",
                       name.c_str()),
            kCaption))
        return;
    if (!m_values.LoadFile(CFilePath(m_folder, name, "qf7").GetFullPath(), true)) {
        m_prompts.Tell("スタイルを読み込めませんでした", kCaption);
        return;
    }
    // Marked modified so that Apply or OK writes the style into the selected setting.
    MarkModified();
    RefreshAll();
}

bool CConfigEditor::Accept(CSettingsDocument& settings) {
    if (!CheckCurrentRange()) return false;
    // A modified selected setting is saved first; without a selection OK is refused.
    if (m_modified && m_selected >= 0) Write();
    if (m_selected < 0) {
        m_prompts.Tell("現在の設定をいずれか選択してください", kCaption);
        return false;
    }
    settings.GetSection("Config").Set("UserStyle", CVariant().SetText(SelectedName()));
    // The whole value map becomes the CurrentStyle section.
    settings.GetSection("CurrentStyle") = m_values;
    return true;
}
