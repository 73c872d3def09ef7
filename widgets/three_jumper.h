#pragma once

// A three-pin jumper header seen from above: a rounded body, three pins in a
// row and, when placed, a shunt over two neighbouring pins. A click moves the
// shunt on to its next position.

#include "platform/forms.h"
#include "widgets/oriented_widget.h"

#include <array>
#include <string>

class TThreeJumper : public TOrientedWidget {
public:
    DECLARE_CLASS_NAME(TThreeJumper)
    explicit TThreeJumper(TComponent* owner);
    ~TThreeJumper() override;

    TJumperState JumperState() const { return m_jumperState; }
    // jsOpen is refused while AllowOpen is False.
    void SetJumperState(TJumperState value);
    TColor BaseColor() const { return m_baseColor; }
    void SetBaseColor(TColor value) { StoreAndRepaint(m_baseColor, value); }
    TColor PinColor() const { return m_pinColor; }
    void SetPinColor(TColor value) { StoreAndRepaint(m_pinColor, value); }
    TColor JumperColor() const { return m_jumperColor; }
    void SetJumperColor(TColor value) { StoreAndRepaint(m_jumperColor, value); }
    // bsSingle outlines the body in black; bsNone leaves it plain.
    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TFormBorderStyle value) { StoreAndRepaint(m_borderStyle, value); }
    // Without it the jumper is never open: an open jumper moves to jsLeft.
    bool AllowOpen() const { return m_allowOpen; }
    void SetAllowOpen(bool value);

    // What a position means, in words, for a screen reader: "96 bits".
    const std::string& StateCaption(TJumperState state) const { return m_stateCaptions[state]; }
    void SetStateCaption(TJumperState state, std::string caption) { m_stateCaptions[state] = std::move(caption); }

    // Steps the shunt before OnClick fires, so the handler sees the new state.
    void Click() override;
    // "JP1, 3-pin jumper", and as its value where the shunt sits as seen on
    // the screen, whichever way the jumper faces: "shunt on the left pins
    // (96 bits)".
    TAccessibleInfo Describe() const override;

protected:
    void DrawPicture(TCanvas& canvas, int w, int h) override;

private:
    TJumperState m_jumperState { jsOpen };
    TColor m_baseColor { clGray };
    TColor m_jumperColor { clMaroon };
    TColor m_pinColor { clYellow };
    TFormBorderStyle m_borderStyle { bsSingle };
    bool m_allowOpen { true };
    std::array<std::string, 3> m_stateCaptions;
};
