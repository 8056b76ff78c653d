// The column-spec editor's rules: the working copy, its columns, and the
// specs created, copied and removed through the column-spec manager.
#include "navigation/BCSEditor.h"

#include "core/SettingsDocument.h"
#include "core/TextUtil.h"
#include "navigation/ColumnSpecManager.h"

#include <functional>
#include <utility>
#include <vector>

namespace {

const char kQuestionCaption[] = "Ostrala";
const char kNewSpecLabel[] = "新規リストビューの名前";
// Returned by both label functions for a code they do not know.
const char kOther[] = "その他";

// Asks for a name and makes a spec of it; the name, or nothing after a
// cancelled prompt or a refusal (which is told).
std::optional<String> NameNewSpec(IBCSEditorHost& host, const char* caption, const char* failure,
                                  const std::function<bool(const String&)>& make) {
    // A cancelled prompt never calls make and shows no message.
    std::optional<String> name = host.AskName(caption, kNewSpecLabel);
    if (!name) return std::nullopt;
    // When make refuses, the failure text is shown and the caller gets nothing.
    if (make(*name)) return name;
    host.Message(failure, "", platform::ui::kButtonsOk);
    return std::nullopt;
}

} // namespace

// Indexes into AlignmentLabel's table, top to bottom: right, left, centre.
const int CBCSEditor::kAlignmentOrder[3] = {1, 0, 2};

CBCSEditor::CBCSEditor(CColumnSpecManager& manager, IBCSEditorHost& host, String specName)
    : m_manager(manager), m_host(host), m_specName(std::move(specName)) {}

ChoiceList<CBrandColumnSpec> CBCSEditor::ListSpecs() const {
    // The current name is looked up on each call, so after Create, Copy or Delete changes it, the
    // refilled list selects accordingly.
    return ListSpecChoices(m_manager, m_manager.Find(m_specName));
}

void CBCSEditor::Show(const CBrandColumnSpec* selected) {
    // Deselecting asks nothing about saving; the working copy keeps its contents but is no longer
    // shown.
    if (!selected) {
        m_modified = false;
        m_current = -1;
        m_shown = false;
        return;
    }
    // With nothing shown the working copy is a leftover (a deleted spec's),
    // never the edits of a spec that now has its name.
    if (m_shown && selected->GetName() == m_working.GetName()) return;
    // Asks about the edits of the spec being left; after No they are lost, since the working copy
    // is overwritten below.
    Save(true);
    m_modified = false;
    m_current = -1;
    m_working.Assign(*selected);
    m_shown = true;
}

const CBrandColumnItem* CBCSEditor::SelectColumn(int index) {
    // m_current changes only for a valid row; a bad index leaves the previous current column in
    // place.
    if (!m_shown || index < 0 || static_cast<size_t>(index) >= m_working.size()) return nullptr;
    m_current = index;
    return m_working[index].get();
}

CBCSEditor::ColumnResult CBCSEditor::CheckFields(const BCSColumnFields& fields, String& name,
                                                 String& formula) const {
    // A title in the shape of a block header would end the table on reload.
    if (!fields.name) return ColumnResult::kBadName;
    // Only trailing blanks are cut; leading ones stay in the name.
    name = TrimRightCopy(*fields.name);
    if (IsBlockHeader(name)) return ColumnResult::kBadName;
    if (!fields.formula) return ColumnResult::kBadFormula;
    formula = TrimRightCopy(*fields.formula);
    // A temporary calculator only checks that the formula parses; it is discarded afterwards.
    return CScreeningCalculator().SetExpression(formula.c_str()) ? ColumnResult::kDone
                                                                 : ColumnResult::kBadFormula;
}

CBCSEditor::ColumnResult CBCSEditor::AddColumn(const BCSColumnFields& fields) {
    if (!m_shown) return ColumnResult::kIgnored;
    // Set before the checks, so even a refused add marks the working copy modified.
    m_modified = true;
    String name, formula;
    const ColumnResult checked = CheckFields(fields, name, formula);
    if (checked != ColumnResult::kDone) return checked;
    // New columns take the fixed width kNewColumnWidth, 100.
    m_working.AddColumn(name, formula, fields.format, kNewColumnWidth, fields.alignment);
    return ColumnResult::kDone;
}

CBCSEditor::ColumnResult CBCSEditor::ChangeColumn(const BCSColumnFields& fields) {
    // The current column must still exist in the working copy; otherwise nothing is marked
    // modified.
    if (!m_shown || m_current < 0 || static_cast<size_t>(m_current) >= m_working.size())
        return ColumnResult::kIgnored;
    m_modified = true;
    String name, formula;
    const ColumnResult checked = CheckFields(fields, name, formula);
    if (checked != ColumnResult::kDone) return checked;
    CBrandColumnItem& column = *m_working[m_current];
    column.name = name;
    column.formula = formula;
    // The list evaluates the compiled form: it must be the new formula's.
    column.compiled.SetExpression(formula.c_str());
    column.format = fields.format;
    column.alignment = fields.alignment;
    return ColumnResult::kDone;
}

bool CBCSEditor::RemoveColumn() {
    if (!m_shown || m_current < 0) return false;
    m_working.RemoveColumn(m_current);
    m_modified = true;
    // No row is current after removal; Change, Remove and Move do nothing until a row is selected
    // again.
    m_current = -1;
    return true;
}

int CBCSEditor::MoveColumn(int step) {
    // For example, with current 0 and step -1 the target is -1, and with 3 columns, current 2 and
    // step 1 it is 3; both are refused.
    const int target = m_current + step;
    if (!m_shown || m_current < 0 || target < 0 || static_cast<size_t>(target) >= m_working.size())
        return -1;
    m_working.SwapColumns(m_current, target);
    m_modified = true;
    // The current index follows the swapped column, so repeated moves carry the same column along.
    m_current = target;
    return target;
}

bool CBCSEditor::CreateSpec() {
    const std::optional<String> name =
        NameNewSpec(m_host, "新規リストビューの作成", "新しいビューを作成できませんでした",
                    [this](const String& typed) { return m_manager.CreateNew(typed); });
    if (!name) return false;
    // The new name becomes the one ListSpecs selects when the host refills; the working copy is
    // untouched until Show gets the new spec.
    m_specName = *name;
    return true;
}

bool CBCSEditor::CopySpec() {
    // With nothing shown there is no working copy to copy.
    if (!m_shown) return false;
    // The copy takes the working copy, unsaved edits included.
    const std::optional<String> name =
        NameNewSpec(m_host, "リストビューのコピーの作成", "ビューをコピーできませんでした",
                    [this](const String& typed) { return m_manager.CreateCopy(typed, m_working); });
    if (!name) return false;
    m_specName = *name;
    return true;
}

bool CBCSEditor::DeleteSpec() {
    if (!m_shown) return false;
    if (m_host.Message("削除してよろしいですか？", kQuestionCaption, platform::ui::kButtonsYesNo) !=
        platform::ui::kAnswerYes)
        return false;
    m_manager.Remove(m_working.GetName());
    // With the name cleared, the refilled list is not asked to select any spec by name.
    m_specName.clear();
    return true;
}

void CBCSEditor::Save(bool ask) {
    // Unmodified or nothing shown: no question and no write.
    if (!m_modified || !m_shown) return;
    if (ask &&
        m_host.Message(m_working.GetName() + "は編集されています。保存しますか？", kQuestionCaption,
                       platform::ui::kButtonsYesNo) != platform::ui::kAnswerYes)
        return;
    // The working copy is matched to the manager's spec by name; if no spec has that name, the
    // edits are not written.
    CBrandColumnSpec* spec = m_manager.Find(m_working.GetName());
    if (!spec) return;
    spec->Assign(m_working);
    spec->Save();
}

String CBCSEditor::FormatLabel(int format) {
    std::vector<std::pair<int, String>> formats;
    CBrandColumnSpec::GetFormats(formats);
    // Linear search of the same table the format list is built from.
    for (const auto& [code, label] : formats)
        if (code == format) return label;
    return kOther;
}

String CBCSEditor::AlignmentLabel(int alignment) {
    static const char* const kLabels[] = {"左寄せ", "右寄せ", "中央"};
    // Only 0 to 2 index the table; for example 3 or -1 gives kOther.
    return alignment >= 0 && alignment < 3 ? String(kLabels[alignment]) : String(kOther);
}
