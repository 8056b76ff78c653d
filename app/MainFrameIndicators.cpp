// Switching the chart's indicator plug-ins, and their keys of section "Window".
#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "chart/CandleChart.h"
#include "chart/IndicatorCommands.h"

void CMainFrame::ShowIndicator(int command, int state) {
    if (state < 0) state = IsCommandChecked(command) ? 0 : 1;
    for (const IndicatorCommand* entry = IndicatorCommandTable(); entry->command; ++entry) {
        if (entry->command != command) continue;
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
