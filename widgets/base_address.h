#pragma once

// A bank of address switches set to a hexadecimal base address: a black
// switch body marked "ON", one knob per switch, and a green strip naming the
// address line each switch decodes. The switches stand for the lines A9 down
// to A(10 - NumSwitches). A click on a switch flips it; with the focus, Left
// and Right move between the switches and Space flips the current one.

#include "card/card_settings.h"
#include "widgets/oriented_widget.h"

#include <cstdint>
#include <string>
#include <string_view>

class TBaseAddress : public TOrientedWidget {
public:
    DECLARE_CLASS_NAME(TBaseAddress)
    explicit TBaseAddress(TComponent* owner);
    ~TBaseAddress() override;

    uint8_t NumSwitches() const { return m_numSwitches; }
    // Takes effect on the picture only; the address is not read again.
    void SetNumSwitches(uint8_t value) { StoreAndRepaint(m_numSwitches, value); }
    // Bit n stands for address line An.
    int32_t AddressValue() const { return m_addressValue; }
    // Reads back the canonical text of the shown address (upper-case
    // hexadecimal, no leading zeros), not the text as given.
    const std::string& BaseAddressStr() const { return m_baseAddressStr; }
    // Keeps the hexadecimal digits of the text, whatever else it holds, and
    // shows only the lines the bank has switches for. A text without any
    // digit is ignored. More than eight significant digits raise
    // EConvertError and leave the bank as it was.
    void SetBaseAddressStr(std::string_view text);
    TColor SwitchColor() const { return m_switchColor; }
    void SetSwitchColor(TColor value) { StoreAndRepaint(m_switchColor, value); }
    // False (the default): a switch turned on, its knob toward "ON", stands
    // for a 0 bit.
    bool OnIsOne() const { return m_onIsOne; }
    void SetOnIsOne(bool value) { StoreAndRepaint(m_onIsOne, value); }
    // The leftmost switch of the upright picture shows A9 instead of the
    // lowest line.
    bool LeftToRight() const { return m_leftToRight; }
    void SetLeftToRight(bool value) { StoreAndRepaint(m_leftToRight, value); }

    // --- The switches one by one ---
    // Index 0 is the switch of A9, the next one A8's, and so on down to the
    // lowest line; a bank of more than ten switches has ten that stand for a
    // line. Out-of-range indexes read as off and flip nothing.
    int SwitchCount() const;
    // The address line the switch stands for.
    static int SwitchLine(int index);
    // The switch's knob is toward "ON".
    bool SwitchOn(int index) const;
    // Turns the switch over, changing its address line's bit, makes it the
    // current switch and raises OnChange. Every flip goes through here:
    // clicks, keys and whatever acts for the user.
    void FlipSwitch(int index);
    // Where the switch stands on the widget, label included.
    TRect SwitchRect(int index) const;
    // The switch at a point of the widget; -1 between and beside them.
    int SwitchAt(TPoint p) const;
    // The switch that the keys act on (A9's at first; -1 in a bank without
    // switches). Every move goes through SetCurrentSwitch, which ignores an
    // index out of range.
    int CurrentSwitch() const;
    void SetCurrentSwitch(int index);

    // Raised after a switch was flipped; setting the address raises nothing.
    TNotifyEvent OnChange;

    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // A click that went down and up on one switch flips it; then OnClick
    // fires.
    void Click() override;
    // Left and Right move along the bank as it faces on the screen (on a
    // vertical bank Right goes down); Space flips the current switch.
    void KeyDown(uint16_t& key, TShiftState shift) override;
    // The focus mark surrounds the current switch's slot, in white dots on
    // the black body.
    TRect FocusMarkBounds() const override;
    TColor FocusMarkColor() const override { return clWhite; }

    // "address switch, A9 on, A8 off, ...", from the highest line down; its
    // value is the address.
    TAccessibleInfo Describe() const override;
    // Each switch is a check box, "A7", checked while on; a press flips it.
    int AccessiblePartCount() const override { return SwitchCount(); }
    TAccessibleInfo DescribePart(int index) const override;
    TRect AccessiblePartRect(int index) const override { return SwitchRect(index); }
    void AccessiblePressPart(int index) override { FlipSwitch(index); }

protected:
    void DrawPicture(TCanvas& canvas, int w, int h) override;

private:
    // The upright picture's measures, the same for drawing and for finding
    // the switches.
    struct Layout {
        int ys;         // top of the label strip
        int sw;         // switch width
        int g;          // gap between switches
        int slotBottom; // every slot runs from kSlotTop to here
        int k;          // knob height
        int Left(int position) const { return position * (sw + g) + g + 1; }
    };
    Layout Measure(int w, int h) const;
    // The switch's place from the left of the upright picture.
    int PositionOf(int index) const;
    // Bits of the address lines that have a switch.
    uint32_t ShownLinesMask() const;
    // The lowest address line that has a switch.
    int LowestLine() const;

    uint8_t m_numSwitches { 7 };
    int32_t m_addressValue { 0 };
    std::string m_baseAddressStr { "0" };
    TColor m_switchColor { clWhite };
    bool m_onIsOne { false };
    bool m_leftToRight { false };
    int m_currentSwitch { 0 };
    // The switch a left-button press went down on, and whether that press
    // was the second of a double click.
    int m_pressedSwitch { -1 };
    bool m_doublePress { false };
    // The switch a press went down and up on, until the click takes it.
    int m_clickedSwitch { -1 };
};
