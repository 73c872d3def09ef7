/*
 * Builds the supporter's controls and windows once, then drives the help window and calibration
 * from one timer. BuildAll marks the help window as due and starts the timer before it constructs
 * anything; the tick that finds the mark shows the window, and other ticks each run a calibration
 * cycle. UpdateTimer decides from m_helpPending and m_calibrating whether the timer is needed, so
 * code that changes either flag must bring the timer into line. A cycle stops the run when the
 * reading handler is absent, a call raises or no channel reads well.
 */
#include "supporter/setup_supporter.h"

#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/menus.h"
#include "platform/stdctrls.h"
#include "platform/utility_window.h"
#include "supporter/driver_library.h"
#include "supporter/help_form.h"
#include "supporter/pci_form.h"
#include "supporter/tech_form.h"

#include <algorithm>

namespace {

constexpr unsigned kTimerId = 1;
constexpr unsigned kTimerPeriodMs = 100;

// The word Card goes with Series: for a card named X that was not found, the text is "No X Series
// Card Found" for a series and "No X Found" otherwise.
std::string HeaderText(const std::string& cardName, bool series, bool cardsFound)
{
    if (cardsFound)
        return cardName + (series ? " Series" : "") + " Settings Program";
    return "No " + cardName + (series ? " Series Card" : "") + " Found";
}

// Compares top-level captions exactly, ampersand included, so a File menu captioned differently is
// not found and the caller adds no command.
TMenuItem* FindFileMenu(const TForm& mainForm)
{
    const TMainMenu* menu = mainForm.Menu();
    if (!menu)
        return nullptr;
    for (int i = 0; i < menu->Items()->Count(); ++i) {
        TMenuItem* item = menu->Items()->Items(i);
        if (item->Caption() == "&File")
            return item;
    }
    return nullptr;
}

} // namespace

TSetupSupporter::TSetupSupporter(TComponent* owner)
    : TComponent(owner)
    , m_timerWindow(std::make_unique<TUtilityWindow>([this](TMessage& message) { TimerWndProc(message); }))
{
}

TSetupSupporter::~TSetupSupporter()
{
    BeginDestroy();
    // Stopped outright: restarting it for a pending help window could raise,
    // and nothing may be raised from here.
    m_timerWindow->KillTimer(kTimerId);
    // Destroyed here because its callback captures this, and members declared after it, such as
    // m_calibEntries, would otherwise be gone before it.
    m_timerWindow.reset();
}

// Zero becomes 1: a cycle over no channels would leave its all-bad flag set and report a total
// failure.
void TSetupSupporter::SetChannels(uint8_t value) { m_channels = std::max<uint8_t>(value, 1); }

void TSetupSupporter::SetOnBeginCalib(TNotifyEvent handler)
{
    m_onBeginCalib = std::move(handler);
    UpdateTimer();
}

// --- Building ---------------------------------------------------------------

void TSetupSupporter::Startup()
{
    if (m_started)
        return;
    // The supporter sits on the main window, which owns it.
    auto* mainForm = dynamic_cast<TForm*>(Owner());
    if (!mainForm && Application)
        mainForm = Application->MainForm();
    if (!mainForm)
        throw Exception("The setup supporter needs a main window to start");
    try {
        BuildAll(mainForm);
    } catch (...) {
        // The next activation tries again; it must not find half a build.
        TakeDownBuilt();
        throw;
    }
    m_started = true;
}

void TSetupSupporter::BuildAll(TForm* mainForm)
{
    m_cardName = m_useCardNameB ? m_cardNameB : m_cardNameA;
    // The timer runs from the start of the build, so the help window is due
    // 100 ms after the activation however long building takes.
    m_helpPending = true;
    UpdateTimer();

    auto* header = new TLabel(mainForm);
    // Recorded as soon as it exists, so TakeDownBuilt can delete it if a later step raises.
    m_headerLabel = header;
    header->SetName("HeaderLabel");
    header->SetAlign(alTop);
    header->SetAlignment(taCenter);
    header->Font().SetName("Tahoma");
    header->Font().SetSize(18);
    header->Font().SetStyle(fsBold);
    header->Font().SetColor(clBlack);
    header->FontChanged();
    header->SetParent(mainForm);

    m_helpForm = new THelpForm(mainForm,
        BuildHelpRtf({ .CompanyName = m_companyName,
            .CardName = m_cardName,
            .bSeries = m_bSeries,
            .MultiPort = m_multiPort,
            .ListsCards = OnGetCardString.Assigned() }));

    m_techForm = new TTechForm(mainForm, BuildSupportText(m_companyName, m_callHow),
        TNotifyEvent(this, &TSetupSupporter::CloseButtonClick));

    // With no card handler nothing is looked up, and the header shows the ordinary title instead
    // of a not-found text.
    const bool cardsFound = OnGetCardString ? BuildInstalledCards(mainForm) : true;
    header->SetCaption(HeaderText(m_cardName, m_bSeries, cardsFound));
}

bool TSetupSupporter::BuildInstalledCards(TForm* mainForm)
{
    if (TMenuItem* fileMenu = FindFileMenu(*mainForm)) {
        auto* command = new TMenuItem(fileMenu);
        m_displayPCI = command;
        command->SetName("DisplayPCI");
        command->SetCaption("Display " + m_cardName + " Cards Installed");
        command->OnClick = TNotifyEvent(this, &TSetupSupporter::DisplayPCIClick);
        fileMenu->Insert(0, command);
    }

    auto* form = new TPCIForm(mainForm, m_cardName, TNotifyEvent(this, &TSetupSupporter::CloseButtonClick));
    m_pciForm = form;

    LoadDriverLibrary();
    const int32_t count = GetNumCards();
    return form->ListCards(count, [this](int32_t cardIndex) { return OnGetCardString(this, cardIndex); });
}

void TSetupSupporter::TakeDownBuilt()
{
    delete m_displayPCI.Get();
    delete m_pciForm.Get();
    delete m_techForm.Get();
    delete m_helpForm.Get();
    delete m_headerLabel.Get();
    m_helpPending = false;
    // A run in progress keeps its timer. KillTimer is called directly because UpdateTimer can
    // raise, which would replace the exception Startup is about to rethrow.
    if (!m_calibrating)
        m_timerWindow->KillTimer(kTimerId);
}

// --- Timer ------------------------------------------------------------------

void TSetupSupporter::UpdateTimer()
{
    // Stopping first means each call that needs the timer begins a full new period.
    m_timerWindow->KillTimer(kTimerId);
    if ((m_calibrating || m_helpPending) && !m_timerWindow->SetTimer(kTimerId, kTimerPeriodMs))
        throw EOutOfResources("Not enough timers available");
}

bool TSetupSupporter::TimerRunning() const { return m_timerWindow->TimerRunning(kTimerId); }

void TSetupSupporter::TimerWndProc(TMessage& message)
{
    if (message.Msg != WM_TIMER) {
        TUtilityWindow::DefWindowProc(message);
        return;
    }
    // Noted before the tick, which clears m_helpPending itself once the window is shown.
    const bool cycle = !m_helpPending;
    try {
        TimerTick();
    } catch (...) {
        // The report is modal and the timer would go on ticking under it, so
        // a cycle that keeps failing would stack report upon report: a failed
        // cycle ends the run, as a failed reading does.
        const bool endRun = cycle || m_calibrating;
        SafeInvoke([&] {
            if (endRun)
                SetCalibrating(false);
            if (Application)
                Application->HandleCurrentException();
            if (endRun)
                ResetButtons();
        });
    }
}

void TSetupSupporter::TimerTick()
{
    if (!m_helpPending) {
        CalibrationCycle();
        return;
    }
    if (THelpForm* help = m_helpForm) {
        help->Show();
        help->BringToFront();
    }
    // Cleared even when the help window is already gone, or calibration cycles would never get
    // their turn.
    m_helpPending = false;
    UpdateTimer();
}

// --- Calibration --------------------------------------------------------------

void TSetupSupporter::SetCalibrating(bool value)
{
    if (value == m_calibrating)
        return;
    m_calibrating = value;
    try {
        UpdateTimer();
    } catch (...) {
        // A run that cannot have its timer does not start.
        if (value) {
            m_calibrating = false;
            // With the flag cleared, this asks for a timer only if the help window is still due.
            UpdateTimer();
        }
        throw;
    }
}

void TSetupSupporter::AddCalibEntry(TComboBox** resultList, TButton** runButton, TControl** hideOnRun)
{
    m_calibEntries.Add({ .ResultList = resultList, .RunButton = runButton, .HideOnRun = hideOnRun });
}

void TSetupSupporter::ShowChannelResult(uint8_t channel, const std::string& text)
{
    m_calibEntries.ShowChannelResult(channel, text);
}

void TSetupSupporter::ResetButtons()
{
    if (m_changeButtons)
        m_calibEntries.RestoreRunButtons(OnStartButtonClick);
    SetCalibrating(false);
}

void TSetupSupporter::CalibrationCycle()
{
    if (m_onBeginCalib)
        m_onBeginCalib(this);

    if (!OnGetCalibString) {
        // Stopped before the modal message, or further ticks would start cycles beneath it.
        SetCalibrating(false);
        MessageBox("Error: calibration begun, but OnGetCalibString isn't assigned.", "OnGetCalibString Not Assigned",
            MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST);
        ResetButtons();
        return;
    }

    m_calibEntries.HideAll();
    // Shared by the whole pass: with 8 channels, one handler call that clears it keeps the run
    // going even if the other seven read badly, as long as no later call sets it again.
    bool itsAllBad = true;
    for (unsigned channel = 0; channel < m_channels; ++channel) {
        const std::string reading = OnGetCalibString(this, static_cast<uint8_t>(channel), itsAllBad);
        ShowChannelResult(static_cast<uint8_t>(channel), reading);
    }
    if (!itsAllBad)
        return;

    SetCalibrating(false);
    const int answer = MessageBox(
        "Total A/D failure. The card may not be installed, or it may be installed at a different base address.",
        "Total A/D failure", MB_RETRYCANCEL | MB_ICONWARNING | MB_DEFBUTTON2 | MB_SETFOREGROUND | MB_TOPMOST);
    // Retry resumes with the run buttons untouched; Cancel is the default button and goes through
    // ResetButtons.
    if (answer == IDRETRY)
        SetCalibrating(true);
    else
        ResetButtons();
}

// --- Handlers -----------------------------------------------------------------

void TSetupSupporter::CloseButtonClick(TObject* sender)
{
    // Serves the Close buttons of both the support and the card window. The window is hidden, not
    // destroyed, so it can be shown again.
    if (auto* control = dynamic_cast<TControl*>(sender); control && control->Parent())
        control->Parent()->Hide();
}

void TSetupSupporter::DisplayPCIClick(TObject*)
{
    // Shows the list as Startup filled it; the cards are not asked for again.
    if (TPCIForm* form = m_pciForm) {
        form->Show();
        form->BringToFront();
    }
}
