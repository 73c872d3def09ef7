#pragma once

// The setup supporter: a non-visual component of the main window that carries
// the product texts and, at the main window's first activation, builds what
// the layout does not hold: the header label, the help and technical-support
// windows and, with a card-listing handler, the installed-cards window and its
// File-menu command. Its 100 ms timer shows the help window once and drives
// calibration runs.

#include "platform/classes.h"
#include "platform/messages.h"
#include "supporter/calib_entries.h"

#include <cstdint>
#include <memory>
#include <string>

class TButton;
class TComboBox;
class TControl;
class TForm;
class TLabel;
class TUtilityWindow;
class THelpForm;
class TTechForm;
class TPCIForm;

// One line describing installed card number cardIndex, counted from 0.
using TPCIEvent = TEvent<std::string(TObject* sender, int32_t cardIndex)>;
// What is shown for one calibration channel; the handler clears itsAllBad
// when its channel reads sensibly.
using TCalibEvent = TEvent<std::string(TObject* sender, uint8_t channel, bool& itsAllBad)>;

class TSetupSupporter : public TComponent {
public:
    DECLARE_CLASS_NAME(TSetupSupporter)
    explicit TSetupSupporter(TComponent* owner);
    ~TSetupSupporter() override;

    // --- Properties ---
    const std::string& CompanyName() const { return m_companyName; }
    void SetCompanyName(std::string value) { m_companyName = std::move(value); }
    const std::string& CardNameA() const { return m_cardNameA; }
    void SetCardNameA(std::string value) { m_cardNameA = std::move(value); }
    const std::string& CardNameB() const { return m_cardNameB; }
    void SetCardNameB(std::string value) { m_cardNameB = std::move(value); }
    bool UseCardNameB() const { return m_useCardNameB; }
    void SetUseCardNameB(bool value) { m_useCardNameB = value; }
    // When and at which number support answers; spliced into the support text.
    const std::string& CallHow() const { return m_callHow; }
    void SetCallHow(std::string value) { m_callHow = std::move(value); }
    bool MultiPort() const { return m_multiPort; }
    void SetMultiPort(bool value) { m_multiPort = value; }
    // Channels read in each calibration cycle; at least 1.
    uint8_t Channels() const { return m_channels; }
    void SetChannels(uint8_t value);
    bool ChangeButtons() const { return m_changeButtons; }
    void SetChangeButtons(bool value) { m_changeButtons = value; }
    bool bSeries() const { return m_bSeries; }
    void SetbSeries(bool value) { m_bSeries = value; }

    // --- Events ---
    // Called at the start of every calibration cycle.
    const TNotifyEvent& OnBeginCalib() const { return m_onBeginCalib; }
    void SetOnBeginCalib(TNotifyEvent handler);
    // Assigned, it also makes Startup build the installed-cards window.
    TPCIEvent OnGetCardString;
    TCalibEvent OnGetCalibString;
    // Kept for the code that runs calibrations; the supporter never calls it.
    TNotifyEvent OnStopButtonClick;
    // Handed back to the run buttons when a run ends.
    TNotifyEvent OnStartButtonClick;

    // --- Building ---
    // Builds everything at the main window's first activation. When it fails,
    // what it had built is taken down again, so a later call starts afresh;
    // after a successful start further calls do nothing.
    void Startup();
    const std::string& CardName() const { return m_cardName; }
    TLabel* HeaderLabel() const { return m_headerLabel; }
    THelpForm* HelpForm() const { return m_helpForm; }
    TTechForm* TechForm() const { return m_techForm; }
    TPCIForm* PCIForm() const { return m_pciForm; }

    // --- Timer ---
    bool HelpPending() const { return m_helpPending; }
    // Runs the timer exactly while the help window is due or a run is on;
    // raises EOutOfResources when the system refuses the timer.
    void UpdateTimer();
    bool TimerRunning() const;
    // The work of one tick: the pending help window, else a calibration cycle.
    void TimerTick();

    // --- Calibration ---
    bool Calibrating() const { return m_calibrating; }
    // True starts or resumes a run, False pauses or ends it.
    void SetCalibrating(bool value);
    // Registers the variables that hold an entry's controls; see TCalibEntries.
    void AddCalibEntry(TComboBox** resultList, TButton** runButton, TControl** hideOnRun);
    const TCalibEntries& CalibEntries() const { return m_calibEntries; }
    void ShowChannelResult(uint8_t channel, const std::string& text);
    // Ends a run, giving the run buttons back their Start role when
    // ChangeButtons is set.
    void ResetButtons();

    // --- Handlers ---
    // Hides the window that directly holds the clicked button.
    void CloseButtonClick(TObject* sender);
    void DisplayPCIClick(TObject* sender);

private:
    void TimerWndProc(TMessage& message);
    void CalibrationCycle();
    // Adds the File-menu command, builds the installed-cards window and lists
    // the cards; true when at least one card got a line.
    bool BuildInstalledCards(TForm* mainForm);
    void BuildAll(TForm* mainForm);
    void TakeDownBuilt();

    std::string m_companyName;
    std::string m_cardNameA;
    std::string m_cardNameB;
    bool m_useCardNameB { false };
    std::string m_callHow;
    bool m_multiPort { false };
    uint8_t m_channels { 8 };
    bool m_changeButtons { true };
    bool m_bSeries { true };
    TNotifyEvent m_onBeginCalib;

    std::string m_cardName;
    bool m_started { false };
    bool m_helpPending { false };
    bool m_calibrating { false };
    std::unique_ptr<TUtilityWindow> m_timerWindow;
    // Built by Startup and owned by the main window (the command by the File
    // menu); the supporter only refers to them.
    TWeak<TLabel> m_headerLabel;
    TWeak<THelpForm> m_helpForm;
    TWeak<TTechForm> m_techForm;
    TWeak<TPCIForm> m_pciForm;
    TWeak<TComponent> m_displayPCI;
    TCalibEntries m_calibEntries;
};
