/*
 * Sets up an option panel that starts hidden and without a bevel, holds back its final anchors
 * until it is in a popup, and lets one jumper at a time be closed.
 */
#include "board/radio_panel.h"

#include "widgets/two_jumper.h"

TRadioPanel::TRadioPanel(TComponent* owner)
    : TCustomPanel(owner)
{
    SetAnchors(akLeft | akTop);
    // The caption never follows the component's name; it stays empty.
    SetControlStyle(ControlStyle() & ~csSetCaption);
    SetBevelOuter(bvNone);
    SetBounds(Left(), Top(), 194, 100);
    SetVisible(false);
}

void TRadioPanel::SetFinalAnchors(TAnchors anchors)
{
    m_finalAnchors = anchors;
    if (m_inPopup)
        SetAnchors(anchors);
}

// A null jumper, or one that is not on the panel, opens them all. Choosing the jumper that is
// already the only closed one reports nothing.
void TRadioPanel::SelectJumper(TTwoJumper* jumper)
{
    bool changed = false;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* child = Controls(i);
        if (!child->ClassNameIs("TTwoJumper"))
            continue;
        auto* twoJumper = static_cast<TTwoJumper*>(child);
        bool target = twoJumper == jumper;
        if (twoJumper->Closed() != target)
            changed = true;
        twoJumper->SetClosed(target);
    }
    if (changed && OnRadioChange)
        OnRadioChange(jumper);
}
