#pragma once

// A bank of address switches set to a hexadecimal base address: a black
// switch body marked "ON", one knob per switch, and a green strip naming the
// address line each switch decodes. The switches stand for the lines A9 down
// to A(10 - NumSwitches). It only displays; it has no click of its own.

#include "widgets/oriented_widget.h"

#include <cstdint>
#include <string>
#include <string_view>

// The I/O addresses the card answers at for the address on its switches:
// 16 from there, or in 120-bit mode 32, with switch A4 read as zero.
struct TDecodedPorts {
    int32_t First { 0 };
    int32_t Count { 0 };
    int32_t Last() const { return First + Count - 1; }
};
TDecodedPorts DecodedPorts(int32_t switchAddress, bool bits120);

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

    // "address switch, A9 on, A8 off, ...", from the highest line down; its
    // value is the address.
    TAccessibleInfo Describe() const override;

protected:
    void DrawPicture(TCanvas& canvas, int w, int h) override;

private:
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
};
