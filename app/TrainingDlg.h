// CTrainingDlg: the training simulator's modeless dialog over the main frame.
// It shows what CTrainingSimulator decides; the object outlives its window,
// which the frame creates and destroys with its training command.
#pragma once

#include "app/TrainingSimulator.h"
#include "core/MessageBus.h"

#include <functional>
#include <memory>

class wxDialog;
class wxWindow;

class CTrainingDlg : public CMessageListener {
public:
    // Control ids of the dialog.
    enum {
        kIdDate = 1060,
        kIdStep = 1061,
        kIdLong = 1062,
        kIdExit = 1063,
        kIdShort = 1064,
        kIdUnits = 1066,
        kIdFund = 1067,
        kIdStop = 1068,
        kIdCapital = 1069,
        kIdUnrealised = 1070,
        kIdPosition = 1071,
        kIdAverage = 1072,
        kIdBrand = 1073,
        kIdMessage = 1074,
        kIdLeverage = 1075,
        kIdLimit = 1076,
    };
    // The owner's command that closes the dialog; the dialog posts it itself
    // when a training ends.
    static constexpr int kCloseCommand = 32934;

    CTrainingDlg();
    ~CTrainingDlg() override;
    CTrainingDlg(const CTrainingDlg&) = delete;
    CTrainingDlg& operator=(const CTrainingDlg&) = delete;

    // Creates the window centred over the owner, shows it and gives the focus
    // back to the owner; a new training starts, not yet running, on the brand
    // that `chartBrand` names. False when the window cannot be made.
    bool Create(wxWindow* owner, std::function<String()> chartBrand);
    // Restores the settings' cut-off date, refreshes the views, leaves the bus
    // and closes the window.
    void Destroy() { Close(true); }
    bool IsCreated() const { return m_window != nullptr; }
    wxDialog* GetWindow() const;
    // Null while the window does not exist.
    const CTrainingSimulator* GetSimulator() const { return m_simulator.get(); }

    void OnMessage(const String& name, const void* sender, const CVariantMap& params) override;

    // The controls' handlers.
    void OnStep();
    void OpenPosition(bool isLong);
    void ClosePosition();
    void OnBrandButton();
    void OnDateChange();
    void CheckQuantity();
    void CheckExitLimit();
    void CheckExitStop();
    // Every field from the simulator, with the message line's text.
    void UpdateState(const String& message);

private:
    class Window;

    void Close(bool refreshViews);
    void Apply(const TrainingOutcome& outcome);
    void ShowBox(const String& text);
    // The window is going: the cut-off date comes back, the views reload
    // when asked, and the bus forgets the dialog.
    void OnWindowDestroyed(bool refreshViews);

    Window* m_window = nullptr;
    std::unique_ptr<CTrainingSimulator> m_simulator;
};
