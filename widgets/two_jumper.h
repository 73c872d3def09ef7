#pragma once

// A two-pin jumper header seen from above, open (a rounded body with two
// pins) or closed (a shunt over both pins). A click toggles it; on a radio
// panel that acts as a radio group, a click makes it the one closed jumper.

#include "platform/forms.h"
#include "widgets/oriented_widget.h"

class TTwoJumper : public TOrientedWidget {
public:
    DECLARE_CLASS_NAME(TTwoJumper)
    explicit TTwoJumper(TComponent* owner);
    ~TTwoJumper() override;

    // The radio panel opens and closes its jumpers through this setter, so it
    // never calls back into the panel.
    bool Closed() const { return m_closed; }
    void SetClosed(bool value) { StoreAndRepaint(m_closed, value); }
    TColor BaseColor() const { return m_baseColor; }
    void SetBaseColor(TColor value) { StoreAndRepaint(m_baseColor, value); }
    TColor PinColor() const { return m_pinColor; }
    void SetPinColor(TColor value) { StoreAndRepaint(m_pinColor, value); }
    TColor JumperColor() const { return m_jumperColor; }
    void SetJumperColor(TColor value) { StoreAndRepaint(m_jumperColor, value); }
    // bsSingle outlines body and shunt in black; bsNone leaves them plain.
    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TFormBorderStyle value) { StoreAndRepaint(m_borderStyle, value); }

    // Toggles, lets a radio-enabled parent panel settle the group, and only
    // then fires OnClick, which sees the final state.
    void Click() override;
    // A check box, "IRQ 5 jumper", checked while closed.
    TAccessibleInfo Describe() const override;

protected:
    void DrawPicture(TCanvas& canvas, int w, int h) override;

private:
    bool m_closed { false };
    TColor m_baseColor { clGray };
    TColor m_jumperColor { clMaroon };
    TColor m_pinColor { clYellow };
    TFormBorderStyle m_borderStyle { bsSingle };
};
