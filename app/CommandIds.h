// Command ids of the main frame's menu, toolbar and posted commands; the
// numbers are the ones the settings file stores (the layout) and the
// Database menu's update commands are looked up by.
#pragma once

enum CommandId {
    kCmdAutoPriceCheck = 10000, // 10000 to 10017: the update tool's download modes
    kCmdLastDownload = 10017,
    kCmdBrandCombo = 32775,
    kCmdChartOnly = 32779,
    kCmdLeftNavi = 32780,
    kCmdTopList = 32781,
    kCmdBottomList = 32782,
    kCmdScreeningEdit = 32791,
    kCmdColumnSpecEdit = 32796,
    kCmdSettings = 32799,
    kCmdNewScreening = 32802,
    kCmdNewBookmark = 32803,
    kCmdDatabaseEdit = 32810,
    kCmdDatabaseStatus = 32820,
    kCmdRebuildQuickPrice = 32821,
    kCmdRebuildQuickMargin = 32822,
    kCmdDailyChart = 32850,
    kCmdWeeklyChart = 32851,
    kCmdMonthlyChart = 32852,
    kCmdCursorWindow = 32854,
    kCmdWiderCandles = 32855,
    kCmdNarrowerCandles = 32856,
    kCmdHelp = 32857,
    kCmdHomePage = 32858,
    kCmdShowChart = 32900, // 32901 to 32905: browser tabs 1 to 5
    kCmdBrowserBack = 32919,
    kCmdBrowserForward = 32920,
    kCmdCsvExport = 32923,
    kCmdTraining = 32934,
    // 57600 to 57603, 57634 to 57643, 57680 and 57681: commands of the
    // frame's keys that no handler takes.
    kCmdFileNew = 57600,
    kCmdFileOpen = 57601,
    kCmdFileSave = 57603,
    kCmdPageSetup = 57606,
    kCmdPrint = 57607,
    kCmdPrintPreview = 57609,
    kCmdEditCopy = 57634,
    kCmdEditCut = 57635,
    kCmdEditPaste = 57637,
    kCmdEditUndo = 57643,
    kCmdAbout = 57664,
    kCmdExit = 57665,
    kCmdNextPane = 57680,
    kCmdPreviousPane = 57681,
    kCmdToolBar = 59392,
    kCmdStatusBar = 59393,
};

inline constexpr int kLayoutCommands[] = {kCmdChartOnly, kCmdLeftNavi, kCmdTopList, kCmdBottomList};
inline constexpr int kBrowserTabs = 5;

// wx takes menu and tool ids below 0x7FFF only: the commands above it are
// moved into ranges of their own, clear of wx's stock ids, where they meet wx.
constexpr int ToWxId(int command) {
    if (command >= 0xE000) return command - 0xE000 + 21000; // 57344 and up: 21000 and up
    if (command >= 0x8000) return command - 0x8000 + 20000; // 32768 and up: 20000 and up
    return command;
}

inline bool IsLayoutCommand(int command) {
    return command >= kCmdChartOnly && command <= kCmdBottomList;
}

// The indicator toggles of section "Window" with their commands, in the order
// the indicator plug-ins are listed and the keys are written.
struct IndicatorToggle {
    const char* key;
    int command;
};

inline constexpr IndicatorToggle kIndicatorToggles[] = {
    {"HighlowToggle", 32828},  {"VolumeToggle", 32829},    {"BBToggle", 32835},
    {"MarginToggle", 32830},   {"WRToggle", 32837},        {"VRToggle", 32838},
    {"PsychoToggle", 32839},   {"MAToggle", 32831},        {"RSIToggle", 32833},
    {"RCIToggle", 32834},      {"KairiToggle", 32840},     {"MACDToggle", 32832},
    {"STCToggle", 32836},      {"SARToggle", 32841},       {"DMIToggle", 32842},
    {"IchimokuToggle", 32843}, {"TrendLineToggle", 32944},
};
