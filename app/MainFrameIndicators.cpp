// Switching the chart's indicator plug-ins, and their keys of section "Window".
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "chart/CandleChart.h"
#include "chart/IndicatorCommands.h"

#include <algorithm>

void CMainFrame::ShowIndicator(int command, int state) {
    for (const IndicatorCommand* entry = IndicatorCommandTable(); entry->command; ++entry) {
        if (entry->command != command) continue;
        // Toggled from the chart's own state: GTK has flipped the menu item's
        // check before the command arrives.
        if (state < 0) {
            const auto& plugins = m_chart->GetPlugins();
            state = std::find(plugins.begin(), plugins.end(), entry->plugin) == plugins.end();
        }
        CheckCommand(command, state != 0);
        if (state)
            m_chart->AddPlugin(entry->plugin);
        else
            m_chart->RemovePlugin(entry->plugin);
    }
    m_chart->UpdateView(false);
}

void CMainFrame::ShowIndicators() {
    for (const IndicatorToggle& toggle : kIndicatorToggles)
        ShowIndicator(toggle.command, m_window->Get(toggle.key, 0).ToInt() != 0 ? 1 : 0);
}

void CMainFrame::WriteIndicatorKeys() {
    for (const IndicatorToggle& toggle : kIndicatorToggles)
        m_window->Set(toggle.key, IsCommandChecked(toggle.command) ? 1 : 0);
}
