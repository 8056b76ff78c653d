// Command lines of the outside tools and the update-command table.
#include "app/ToolCommands.h"

#include "core/FilePath.h"
#include "core/StockPool.h"
#include "platform/process.h"

namespace {

// The columns are command id, tool mode, charted-brand flag, years and effects; 10010 to 10013
// share one mode and differ only in years, and so do 10014 to 10017.
const CUpdateCommand kUpdateCommands[] = {
    {10000, 13, false, 0, kClearCharts | kReloadQuickFile},
    {10001, 4, true, 0, kClearDivideOfBrand | kClearChartOfBrand},
    {10002, 5, false, 0, kClearAllDivides | kClearCharts | kReloadQuickFile},
    {10003, 2, true, 0, kClearBrandOfBrand},
    {10004, 3, false, 0, kClearAllBrands},
    {10005, 11, false, 0, kClearMargins},
    {10006, 6, false, 0, kClearCharts | kReloadQuickFile},
    {10007, 8, false, 0, kClearCharts | kReloadQuickFile},
    {10008, 9, false, 0, kClearCurrencyCharts},
    {10009, 7, false, 0, kClearCurrencyCharts},
    {10010, 10, true, 1, kClearChartOfBrand},
    {10011, 10, true, 3, kClearChartOfBrand},
    {10012, 10, true, 5, kClearChartOfBrand},
    {10013, 10, true, 10, kClearChartOfBrand},
    {10014, 12, true, 1, kClearMarginOfBrand},
    {10015, 12, true, 3, kClearMarginOfBrand},
    {10016, 12, true, 5, kClearMarginOfBrand},
    {10017, 12, true, 10, kClearMarginOfBrand},
    {32820, 1, false, 0, 0},
    {32821, 14, false, 0, 0},
    {32822, 15, false, 0, 0},
};

} // namespace

CToolCommands::CToolCommands(const CVariantMap& config, const String& programFolder,
                             const String& defaultDataFolder)
    : m_config(config), m_programFolder(programFolder), m_defaultDataFolder(defaultDataFolder) {}

String CToolCommands::GetDataFolder() const {
    // The DBFolder key, falling back to the default folder given at construction; every tool line
    // passes it as its first argument.
    return m_config.Get("DBFolder", CVariant(m_defaultDataFolder)).ToString();
}

String CToolCommands::ToolPath(const char* folderKey, const char* program) const {
    // A folder key missing from the settings means the program folder; trailing backslashes are
    // cut before "/" and the program name are appended.
    return RemoveTrailingBackslashes(
               m_config.Get(folderKey, CVariant(m_programFolder)).ToString()) +
           "/" + program;
}

StringList CToolCommands::SetupToolLine() const {
    return {ToolPath("OrvalleDir", "Orvalle"), GetDataFolder()};
}

StringList CToolCommands::DatabaseToolLine() const {
    return {ToolPath("DBEditorDir", "Ranzel"), GetDataFolder()};
}

StringList CToolCommands::UpdateToolLine(int mode, const String& brandCode, int years) const {
    StringList items{ToolPath("QuilletDir", "Quillet"), GetDataFolder(), FormatText("%d", mode)};
    // A brand code takes precedence, and with -b the market list is not passed at all; for
    // example, mode 10, brand 1301 and 3 years give the path, the data folder, 10, -b, 1301, -y, 3
    // and -na.
    const String markets = m_config.Get("IncludeMarkets", "").ToString();
    if (!brandCode.empty()) {
        items.push_back("-b");
        items.push_back(brandCode);
    } else if (!markets.empty()) {
        items.push_back("-m");
        items.push_back(markets);
    }
    if (years != 0) {
        items.push_back("-y");
        items.push_back(FormatText("%d", years));
    }
    // Years always come from the web pages, never from the archive.
    if (years != 0 || !m_config.Get("QuilletUseArchive", 1).IsTrue()) items.push_back("-na");
    return items;
}

const CUpdateCommand* CToolCommands::FindUpdateCommand(int command) {
    // A linear search of the table; ids not listed give null, and OnDatabaseDownload then does
    // nothing.
    for (const CUpdateCommand& entry : kUpdateCommands)
        if (entry.command == command) return &entry;
    return nullptr;
}

bool CToolCommands::ApplyEffects(const CUpdateCommand& command, const String& brandCode,
                                 CStockPool& pool) {
    // Each flag is tested in turn, so the order of these lines is the order of the effects; the
    // all-brand flags pass an empty code to the same pool calls that the per-brand flags give the
    // brand code.
    const unsigned effects = command.effects;
    if (effects & kClearDivideOfBrand) pool.ClearDivide(brandCode);
    if (effects & kClearAllDivides) pool.ClearDivide("");
    if (effects & kClearBrandOfBrand) pool.ClearBrand(brandCode);
    if (effects & kClearAllBrands) pool.ClearBrand("");
    if (effects & kClearChartOfBrand) pool.ClearChart(brandCode);
    if (effects & kClearCharts) pool.ClearCharts();
    if (effects & kClearCurrencyCharts) pool.ClearCurrencyCharts();
    if (effects & kClearMarginOfBrand) pool.ClearMargin(brandCode);
    if (effects & kClearMargins) pool.ClearMargins();
    // The reload comes after every clear: 10000 clears the charts and then returns the load's
    // result, while 10001 returns true without loading.
    return !(effects & kReloadQuickFile) || pool.LoadQuickFile();
}

int StartProcess(const StringList& items) {
    // The items joined by single blanks are measured first; a line whose length is 260 is refused
    // with -1 before anything is started.
    if (items.Join(' ').size() > kMaxCommandLine) return -1;
    return platform::process::Start(std::vector<std::string>(items.begin(), items.end()));
}
