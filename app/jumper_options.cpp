// The jumper options of the card: each option's drop-down list and its drawn
// jumpers are kept in step both ways. Setting a list's index or a jumper's
// state from here fires no event, so every handler that changes the list also
// sets the jumpers itself. A jumper's click handler runs after the jumper has
// already taken its next state. Entering a panel puts its list on the choice
// the jumpers show, so the user's setting survives every return to it.

#include "app/main_form.h"
#include "board/radio_panel.h"
#include "platform/stdctrls.h"
#include "widgets/three_jumper.h"
#include "widgets/two_jumper.h"

#include <string>

namespace {

// Bit-width list entries; JP1 and JP2 always stand in opposite positions.
constexpr int kBits96 = 0;
constexpr int kBits120 = 1;

constexpr int kBufferTristated = 0;
constexpr int kBufferAlwaysEnabled = 1;

constexpr int kInterruptDisabled = 0;
constexpr int kInterruptProgrammable = 1;
constexpr int kInterruptAlwaysEnabled = 2;

constexpr int kIrqNone = 0;
constexpr int kIrqJumperCount = 11;

// Tags 1 to 6 are IRQ2 to IRQ7, left to right after a gap; tags 7 to 11 are
// IRQ10 to IRQ15, placed right to left, so the row reads 15 ... 10, 2 ... 7
// under the panel's labels.
int IrqJumperLeft(int tag)
{
    return tag <= 6 ? 106 + 17 * tag : 206 - 17 * tag;
}

// Open is disabled, left is INP (programmable), right is IEN (always enabled).
int InterruptIndexOf(TJumperState state)
{
    switch (state) {
    case jsOpen:
        return kInterruptDisabled;
    case jsLeft:
        return kInterruptProgrammable;
    case jsRight:
        break;
    }
    return kInterruptAlwaysEnabled;
}

} // namespace

// --- Bit width ---------------------------------------------------------------

void TMainForm::BitsBoxChange(TObject*)
{
    if (BitsBox->ItemIndex() == kBits96) {
        BitsJumperA->SetJumperState(jsLeft);
        BitsJumperB->SetJumperState(jsRight);
    } else {
        BitsJumperA->SetJumperState(jsRight);
        BitsJumperB->SetJumperState(jsLeft);
    }
    CheckPortConflicts();
}

// JP1's left position is 96 bits, JP2's left position 120 bits. A jumper
// stepped to open is put back on its left position at once, so every click
// switches between the two settings.
void TMainForm::BitsJumperAClick(TObject*)
{
    if (BitsJumperA->JumperState() == jsRight) {
        BitsJumperB->SetJumperState(jsLeft);
        BitsBox->SetItemIndex(kBits120);
    } else {
        BitsJumperA->SetJumperState(jsLeft);
        BitsJumperB->SetJumperState(jsRight);
        BitsBox->SetItemIndex(kBits96);
    }
    CheckPortConflicts();
}

void TMainForm::BitsJumperBClick(TObject*)
{
    if (BitsJumperB->JumperState() == jsRight) {
        BitsJumperA->SetJumperState(jsLeft);
        BitsBox->SetItemIndex(kBits96);
    } else {
        BitsJumperB->SetJumperState(jsLeft);
        BitsJumperA->SetJumperState(jsRight);
        BitsBox->SetItemIndex(kBits120);
    }
    CheckPortConflicts();
}

void TMainForm::BitsPanelEnter(TObject*)
{
    BitsBox->SetItemIndex(BitsJumperA->JumperState() == jsRight ? kBits120 : kBits96);
}

// --- Buffer enabling ---------------------------------------------------------

// Left is TST (software tristated), right is BEN (always enabled).
void TMainForm::BufferBoxChange(TObject*)
{
    BufferJumper->SetJumperState(BufferBox->ItemIndex() == kBufferAlwaysEnabled ? jsRight : jsLeft);
}

void TMainForm::BufferJumperClick(TObject*)
{
    if (BufferJumper->JumperState() == jsOpen) {
        BufferJumper->SetJumperState(jsLeft);
        BufferBox->SetItemIndex(kBufferTristated);
    } else {
        BufferBox->SetItemIndex(kBufferAlwaysEnabled);
    }
}

void TMainForm::BufferPanelEnter(TObject*)
{
    BufferBox->SetItemIndex(BufferJumper->JumperState() == jsRight ? kBufferAlwaysEnabled : kBufferTristated);
}

// --- Interrupt enabling ------------------------------------------------------

void TMainForm::IEnableBoxChange(TObject*)
{
    switch (IEnableBox->ItemIndex()) {
    case kInterruptDisabled:
        IEnableJumper->SetJumperState(jsOpen);
        break;
    case kInterruptProgrammable:
        IEnableJumper->SetJumperState(jsLeft);
        break;
    case kInterruptAlwaysEnabled:
        IEnableJumper->SetJumperState(jsRight);
        break;
    default:
        break;
    }
}

void TMainForm::IEnableJumperClick(TObject*)
{
    IEnableBox->SetItemIndex(InterruptIndexOf(IEnableJumper->JumperState()));
}

void TMainForm::IEnablePanelEnter(TObject*)
{
    IEnableBox->SetItemIndex(InterruptIndexOf(IEnableJumper->JumperState()));
}

// --- IRQ level ---------------------------------------------------------------

// List index t and jumper tag t name the same IRQ; index 0 is "None".
void TMainForm::IRQBoxChange(TObject*)
{
    // Whatever reaches the list first, its panel's entry or a choice, finds
    // the jumpers there.
    CreateIRQJumpers();
    const int index = IRQBox->ItemIndex();
    for (int tag = 1; tag <= kIrqJumperCount; ++tag)
        IRQJumpers[tag]->SetClosed(tag == index);
    CheckIrqConflicts();
}

// The IRQ panel is not a radio group of its own: the list decides which one
// jumper is closed.
void TMainForm::IRQJumperClick(TObject* sender)
{
    auto* jumper = static_cast<TTwoJumper*>(sender);
    IRQBox->SetItemIndex(jumper->Closed() ? static_cast<int>(jumper->Tag()) : kIrqNone);
    IRQBoxChange(sender);
}

void PlaceIRQJumper(TTwoJumper& jumper, int tag)
{
    jumper.SetTag(tag);
    // Turned before it is sized, so the box keeps the size given here.
    jumper.SetOrientation(otRight);
    jumper.SetLeft(IrqJumperLeft(tag));
    jumper.SetTop(60);
    jumper.SetHeight(43);
    jumper.SetWidth(18);
}

void TMainForm::IRQPanelEnter(TObject*)
{
    CreateIRQJumpers();
    int closed = kIrqNone;
    for (int tag = 1; tag <= kIrqJumperCount && closed == kIrqNone; ++tag)
        if (IRQJumpers[tag]->Closed())
            closed = tag;
    IRQBox->SetItemIndex(closed);
}

void TMainForm::CreateIRQJumpers()
{
    if (m_irqJumpersCreated)
        return;
    m_irqJumpersCreated = true;
    for (int tag = 1; tag <= kIrqJumperCount; ++tag) {
        auto* jumper = new TTwoJumper(this);
        jumper->SetName(UniqueName(this, "TwoJumper"));
        IRQJumpers[tag] = jumper;
        PlaceIRQJumper(*jumper, tag);
        // "IRQ5" in the list is the jumper "IRQ 5" to a screen reader.
        jumper->SetAccessibleName("IRQ " + IRQBox->Items()[tag].substr(3));
        jumper->SetParent(IRQPanel);
        jumper->SetClosed(false);
        jumper->OnClick = TNotifyEvent(this, &TMainForm::IRQJumperClick);
    }
}
