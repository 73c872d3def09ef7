// The option windows' status bars tell what on this computer already uses the
// card's I/O range or interrupt line. The checks run when the Base Address
// window is activated, when an address is set or a switch flipped, when the
// bit width changes, and when an IRQ is chosen; a status bar that does not
// exist yet is not filled.

#include "app/main_form.h"
#include "board/board_highlight.h"
#include "board/popup_form.h"
#include "board/radio_panel.h"
#include "card/card_settings.h"
#include "platform/comctrls.h"
#include "platform/stdctrls.h"

#include <cstdint>
#include <string>

namespace {

TStatusBar* StatusBarOf(const TRadioPanel* panel)
{
    TWinControl* popup = panel ? panel->Parent() : nullptr;
    if (!popup || !popup->ClassNameIs("TPopupForm"))
        return nullptr;
    TStatusBar* bar = static_cast<TPopupForm*>(popup)->PopupStatus();
    return bar && !bar->Panels().empty() ? bar : nullptr;
}

void ShowStatus(TStatusBar* bar, std::string text)
{
    if (bar->Panels().front().Text == text)
        return;
    bar->Panels().front().Text = std::move(text);
    bar->Invalidate();
}

} // namespace

void TMainForm::BasePanelActivate(TObject*) { CheckPortConflicts(); }

// The checks take the settings from the jumpers and switches, as the card and
// the settings sheet do; a list may hold typed text.
void TMainForm::CheckPortConflicts()
{
    TStatusBar* bar = StatusBarOf(BasePanel);
    if (!bar)
        return;
    const TCardSettings settings = CardSettings();
    const TCardVerdict verdict = m_conflicts.Judge(settings);
    // An empty bar is a range checked and free.
    std::string text = verdict.PortClash() || !verdict.PortsComplete ? PortStatus(verdict).Whole : std::string();
    // A flip that moved nothing but a knob would otherwise look ignored.
    if (m_a4FlipIgnored && settings.BitWidth == bw120Bits)
        text = "Switch A4 counts as 0 at 120 bits" + (text.empty() ? "" : "; " + text);
    ShowStatus(bar, std::move(text));
}

void TMainForm::CheckIrqConflicts()
{
    TStatusBar* bar = StatusBarOf(IRQPanel);
    if (!bar)
        return;
    const TCardSettings settings = CardSettings();
    const TCardVerdict verdict = m_conflicts.Judge(settings);
    ShowStatus(bar, verdict.IrqClash() || (settings.Irq > 0 && !verdict.LinesComplete) ? IrqStatus(verdict).Whole : std::string());
}
