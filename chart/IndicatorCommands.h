// The seventeen plug-in instances with the chart-menu commands that switch
// them: the table the main frame looks a command up in.
#pragma once

class CCandlePlugin;

struct IndicatorCommand {
    int command;
    CCandlePlugin* plugin;
};

// In menu-command order, ended by an entry with command 0 and no plug-in.
const IndicatorCommand* IndicatorCommandTable();
