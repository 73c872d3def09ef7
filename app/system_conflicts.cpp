// The option windows' status bars tell what on this computer already uses the
// card's I/O range or interrupt line. The checks run when the Base Address
// window is activated, when an address is set or the bit width changes, and
// when an IRQ is chosen; a status bar that does not exist yet is not filled.

#include "app/main_form.h"
#include "board/board_highlight.h"
#include "board/popup_form.h"
#include "board/radio_panel.h"
#include "platform/comctrls.h"
#include "platform/stdctrls.h"
#include "widgets/base_address.h"
#include "widgets/three_jumper.h"
#include "widgets/two_jumper.h"

#include <charconv>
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

void TMainForm::CheckPortConflicts()
{
    TStatusBar* bar = StatusBarOf(BasePanel);
    if (!bar)
        return;
    // The jumpers decide the width, as on the card and on the settings sheet;
    // the list may hold typed text.
    const TDecodedPorts ports = DecodedPorts(BaseBA->AddressValue(), BitsJumperA->JumperState() == jsRight);
    ShowStatus(bar, PortText(m_conflicts.CheckPorts(static_cast<uint32_t>(ports.First), static_cast<uint32_t>(ports.Last()))));
}

void TMainForm::CheckIrqConflicts()
{
    TStatusBar* bar = StatusBarOf(IRQPanel);
    if (!bar)
        return;
    // The closed jumper is the card's line; the list may hold typed text.
    // Jumper tag t stands for the list's item t, "IRQ2" to "IRQ15".
    int irq = 0;
    for (int tag = 1; tag < int(IRQJumpers.size()); ++tag)
        if (IRQJumpers[tag] && IRQJumpers[tag]->Closed() && tag < IRQBox->Items().Count()) {
            const std::string& item = IRQBox->Items()[tag];
            if (item.starts_with("IRQ"))
                std::from_chars(item.data() + 3, item.data() + item.size(), irq);
        }
    ShowStatus(bar, irq > 0 ? IrqText(m_conflicts.CheckIrq(irq)) : std::string());
}
