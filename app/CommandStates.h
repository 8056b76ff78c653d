// Which of the main frame's commands can be chosen in a given state of the
// frame: kept apart from the windows so that the rules are tested as tables.
#pragma once

#include "app/CommandIds.h"
#include "core/String.h"
#include "core/VariantMap.h"

#include <optional>

struct FrameCommandState {
    int layout = kCmdTopList;
    bool previewShown = false;
    // The brand list's CSV table holds a row.
    bool listHasRows = false;
};

// Commands without a rule of their own are always enabled.
inline bool IsCommandEnabledIn(int command, const FrameCommandState& state) {
    // The preview takes the client area the layouts arrange.
    if (IsLayoutCommand(command)) return !state.previewShown;
    if (command == kCmdCsvExport) return state.layout != kCmdChartOnly && state.listHasRows;
    return true;
}

// The check a command takes from the state; none when its check is the
// frame's record of a request (layouts, panes, bars, indicators).
inline std::optional<bool> CommandCheckIn(int command, const FrameCommandState& state) {
    if (command == kCmdPrintPreview) return state.previewShown;
    return std::nullopt;
}

// The commands whose state the frame refreshes from the rules.
inline constexpr int kRuledCommands[] = {kCmdCsvExport, kCmdPrintPreview, kCmdChartOnly,
                                         kCmdLeftNavi,  kCmdTopList,      kCmdBottomList};

// The address of "HomePage" of section "Config" when it is an http or https
// one; anything else could make the desktop run a file or a program.
std::optional<String> HomePageAddress(const CVariantMap& config);
