// The outside tools of the chart program (set-up, database and update tool):
// their command lines from the settings, the update commands of the Database
// menu with their modes, and what the stock pool drops after each success.
// Nothing here knows windows, so the rules are tested on their own.
#pragma once

#include "core/String.h"
#include "core/VariantMap.h"

class CStockPool;

// What a successful update command drops and reloads; applied in the order
// listed. A command without effects leaves the views alone as well.
enum UpdateEffect : unsigned {
    kClearDivideOfBrand = 1u << 0,
    kClearAllDivides = 1u << 1,
    kClearBrandOfBrand = 1u << 2,
    kClearAllBrands = 1u << 3,
    kClearChartOfBrand = 1u << 4,
    kClearCharts = 1u << 5,
    kClearCurrencyCharts = 1u << 6,
    kClearMarginOfBrand = 1u << 7,
    kClearMargins = 1u << 8,
    kReloadQuickFile = 1u << 9,
};

struct CUpdateCommand {
    int command;       // menu command id
    int mode;          // the update tool's mode, 1 to 15
    bool chartedBrand; // runs for the charted brand only ("-b")
    int years;         // 0: none given
    unsigned effects;  // UpdateEffect flags
};

class CToolCommands {
public:
    // The settings' "Config" section, the program folder (where the tools are
    // looked for by default) and the data folder to use when none is set.
    CToolCommands(const CVariantMap& config, const String& programFolder,
                  const String& defaultDataFolder);

    String GetDataFolder() const;
    // Each list is the tool's path followed by its arguments.
    StringList SetupToolLine() const;
    StringList DatabaseToolLine() const;
    // An empty brand code means none; years 0 means none.
    StringList UpdateToolLine(int mode, const String& brandCode, int years) const;

    // The entry of an update command (10000 to 10017, 32820 to 32822), or null.
    static const CUpdateCommand* FindUpdateCommand(int command);
    // Drops and reloads what the command asks of the pool after its tool
    // succeeded; false only when the price quick file had to be reloaded and
    // could not be.
    static bool ApplyEffects(const CUpdateCommand& command, const String& brandCode,
                             CStockPool& pool);

private:
    String ToolPath(const char* folderKey, const char* program) const;

    const CVariantMap& m_config;
    String m_programFolder;
    String m_defaultDataFolder;
};

// The longest command line, in CP932 bytes without the terminating zero,
// that a tool may be given: the items joined by single blanks.
inline constexpr size_t kMaxCommandLine = 259;

// Starts the first item with the others as its arguments, one argument per
// item. Returns the process id, or -1 when nothing started: a line longer
// than kMaxCommandLine, a path that is not an absolute path of a regular
// executable file, or a failed start.
int StartProcess(const StringList& items);
