// The option windows' status bars tell whether the card's I/O range and
// interrupt line are free on this computer, and on a clash what uses them
// and what is free instead. The checks run when the Base Address window is
// activated, when an address is set or a switch flipped, when the bit width
// changes, and when an IRQ is chosen; a status bar that does not exist yet
// is not filled.

#include "app/main_form.h"
#include "board/board_highlight.h"
#include "board/popup_form.h"
#include "board/radio_panel.h"
#include "card/card_settings.h"
#include "platform/comctrls.h"
#include "platform/stdctrls.h"
#include "sheet/settings_sheet.h"

#include <ctime>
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

void ShowStatus(TStatusBar* bar, const TStatusText& text)
{
    TStatusPanel& panel = bar->Panels().front();
    const std::string shortText = text.Short == text.Whole ? std::string() : text.Short;
    if (panel.Text == text.Whole && panel.ShortText == shortText)
        return;
    panel.Text = text.Whole;
    panel.ShortText = shortText;
    bar->Invalidate();
}

} // namespace

void TMainForm::BasePanelActivate(TObject*) { CheckPortConflicts(); }

TStatusText BaseAddressStatus(const TCardVerdict& verdict, std::time_t checked, bool a4Ignored)
{
    TStatusText text = PortStatus(verdict);
    // A range found free was free when it was checked: the bar says when, as
    // the window may stay open for long.
    if (verdict.PortsSeen && !verdict.PortClash()) {
        const std::string clock = LocalTimeText(checked, "%H:%M");
        if (verdict.PortsComplete)
            text.Short += " at " + clock;
        text.Whole += " (checked at " + clock + ")";
    }
    // A flip that moved nothing but a knob would otherwise look ignored.
    if (a4Ignored) {
        const std::string note = "Switch A4 counts as 0 at 120 bits";
        text = { note, note + "; " + text.Whole };
    }
    return text;
}

// The checks take the settings from the jumpers and switches, as the card and
// the settings sheet do; a list may hold typed text.
void TMainForm::CheckPortConflicts()
{
    TStatusBar* bar = StatusBarOf(BasePanel);
    if (!bar)
        return;
    const TCardSettings settings = CardSettings();
    ShowStatus(bar, BaseAddressStatus(m_conflicts.Judge(settings), std::time(nullptr),
        m_a4FlipIgnored && settings.BitWidth == bw120Bits));
}

void TMainForm::CheckIrqConflicts()
{
    TStatusBar* bar = StatusBarOf(IRQPanel);
    if (!bar)
        return;
    // Empty for no line: the card then raises no interrupt.
    ShowStatus(bar, IrqStatus(m_conflicts.Judge(CardSettings())));
}
