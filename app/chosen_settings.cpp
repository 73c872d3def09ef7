// The settings the window's controls stand for. Each option is read from its
// jumpers, which are what goes onto the card: a list may still show its
// starting choice, or typed text, while the jumpers stand elsewhere.

#include "app/base_address_text.h"
#include "app/main_form.h"
#include "platform/stdctrls.h"
#include "widgets/base_address.h"
#include "widgets/three_jumper.h"
#include "widgets/two_jumper.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The last address confirmed with Enter: the box's text when it still agrees
// with the switches, else what the switches show.
int32_t EnteredAddress(TEdit* edit, TBaseAddress* bank)
{
    const std::string normalised = NormaliseBaseAddress(edit->Text());
    const int32_t entered = normalised.empty() ? -1 : int32_t(std::strtol(normalised.c_str(), nullptr, 16));
    if (entered >= 0 && (entered & SwitchLines(bank->NumSwitches())) == bank->AddressValue())
        return entered;
    return bank->AddressValue();
}

} // namespace

TCardSettings TMainForm::CardSettings() const
{
    TCardSettings settings;
    settings.Address = EnteredAddress(BaseEdit, BaseBA);
    settings.BitWidth = BitsJumperA->JumperState() == jsRight ? bw120Bits : bw96Bits;
    // Before the IRQ panel's first entry its jumpers do not exist yet; they
    // will all be open.
    for (int tag = 1; tag < int(IRQJumpers.size()); ++tag)
        if (IRQJumpers[tag] && IRQJumpers[tag]->Closed())
            settings.Irq = kIrqLines[tag];
    settings.Buffer = BufferJumper->JumperState() == jsRight ? bcAlwaysEnabled : bcSoftwareTristated;
    // Open is disabled, left is INP (programmable), right is IEN (always enabled).
    switch (IEnableJumper->JumperState()) {
    case jsOpen:
        settings.Interrupt = icDisabled;
        break;
    case jsLeft:
        settings.Interrupt = icProgrammable;
        break;
    case jsRight:
        settings.Interrupt = icAlwaysEnabled;
        break;
    }
    return settings;
}

void TMainForm::SetCardSettings(const TCardSettings& settings)
{
    const std::string address = HexText(settings.Address);
    BaseEdit->SetText(address);
    BaseBA->SetBaseAddressStr(address);

    const bool bits120 = settings.BitWidth == bw120Bits;
    BitsJumperA->SetJumperState(bits120 ? jsRight : jsLeft);
    BitsJumperB->SetJumperState(bits120 ? jsLeft : jsRight);
    BitsBox->SetItemIndex(settings.BitWidth);

    // The IRQ jumpers come into being only for a line to close; until then
    // the row stands open.
    const int irqIndex = IrqIndex(settings.Irq);
    if (irqIndex > 0 || m_irqJumpersCreated) {
        CreateIRQJumpers();
        for (int tag = 1; tag < int(IRQJumpers.size()); ++tag)
            IRQJumpers[tag]->SetClosed(tag == irqIndex);
        IRQBox->SetItemIndex(std::max(irqIndex, 0));
    }

    BufferJumper->SetJumperState(settings.Buffer == bcAlwaysEnabled ? jsRight : jsLeft);
    BufferBox->SetItemIndex(settings.Buffer);

    constexpr TJumperState kInterruptJumper[] { jsOpen, jsLeft, jsRight };
    IEnableJumper->SetJumperState(kInterruptJumper[settings.Interrupt]);
    IEnableBox->SetItemIndex(settings.Interrupt);
}
