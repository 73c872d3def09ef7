/*
 * Turns the chosen settings into what the card decodes and into the words for it. The address is
 * masked to the lines the switches hold, that value gives the I/O range, and the texts are built
 * from both. The overloads that take settings pass their parts to the plain ones, so each rule
 * stands in one place. No function here changes any shared state.
 */
#include "card/card_settings.h"

#include <algorithm>
#include <cstdio>

namespace {

// The highest address line the switches decode.
constexpr int kTopLine = 9;

} // namespace

int32_t NearestAddress(int64_t value)
{
    // Division truncates toward zero, so a negative rest is first moved up into 0 to 7. 2FC is 95
    // steps and rest 4; 95 is odd, so it goes up to 300, while 2F4, with 94 steps and rest 4, goes
    // down to 2F0.
    int64_t steps = value / kAddressStep;
    int64_t rest = value % kAddressStep;
    if (rest < 0) {
        rest += kAddressStep;
        --steps;
    }
    if (rest > kAddressStep / 2 || (rest == kAddressStep / 2 && steps % 2 != 0))
        ++steps;
    return static_cast<int32_t>(std::clamp<int64_t>(steps * kAddressStep, kLowestAddress, kHighestAddress));
}

std::string HexText(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    return text;
}

int32_t SwitchLines(int numSwitches)
{
    int32_t lines = 0;
    for (int line = kTopLine; line > kTopLine - numSwitches && line >= 0; --line)
        lines |= int32_t(1) << line;
    return lines;
}

int32_t SwitchAddress(const TCardSettings& settings) { return settings.Address & SwitchLines(kAddressSwitches); }

TDecodedPorts DecodedPorts(int32_t switchAddress, bool bits120)
{
    constexpr int32_t kA4 = 0x10;
    // Switches at 2F0 give 2E0 to 2FF here, but 2F0 to 2FF in 96-bit mode.
    if (bits120)
        return { switchAddress & ~kA4, 32 };
    return { switchAddress, 16 };
}

TDecodedPorts DecodedPorts(const TCardSettings& settings)
{
    return DecodedPorts(SwitchAddress(settings), settings.BitWidth == bw120Bits);
}

std::string BaseAddressChoice(const std::string& entered, int32_t switchAddress, bool bits120)
{
    const TDecodedPorts ports = DecodedPorts(switchAddress, bits120);
    std::string text = entered.empty() ? HexText(ports.First) : entered;
    // The comparison is between texts, so entered has to be written the way HexText writes it. 2F8
    // at 96 bits gives "2F8, decoded as 2F0: I/O range 2F0–2FF (16 bytes)".
    if (HexText(ports.First) != text)
        text += ", decoded as " + HexText(ports.First) + ":";
    else
        text += ",";
    return text + " I/O range " + HexText(ports.First) + "\u2013" + HexText(ports.Last()) + " ("
        + std::to_string(ports.Count) + " bytes)";
}

std::string BaseAddressChoice(const TCardSettings& settings)
{
    return BaseAddressChoice(HexText(settings.Address), SwitchAddress(settings), settings.BitWidth == bw120Bits);
}

std::string SwitchesInWords(int32_t address, int numSwitches, bool onIsOne)
{
    std::string text;
    for (int line = kTopLine; line > kTopLine - numSwitches && line >= 0; --line) {
        const bool set = (address >> line) & 1;
        if (!text.empty())
            text += ", ";
        text += "A" + std::to_string(line) + (set == onIsOne ? " ON" : " OFF");
    }
    return text;
}

std::string SwitchesInWords(const TCardSettings& settings)
{
    return SwitchesInWords(SwitchAddress(settings), kAddressSwitches, false);
}

int IrqIndex(int irq)
{
    const auto found = std::find(kIrqLines.begin(), kIrqLines.end(), irq);
    return found == kIrqLines.end() ? -1 : int(found - kIrqLines.begin());
}

std::string IrqChoice(int irq)
{
    const int index = IrqIndex(irq);
    return index < 0 ? std::string() : kIrqChoices[index];
}
