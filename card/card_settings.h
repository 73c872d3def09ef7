#pragma once

// The settings chosen for the card, as a plain value: what goes onto the
// card's switches and jumpers, whoever chose it (the main window from its
// jumpers, the command line from its options). Beside it the rules that
// turn it into what the card decodes and into the words the lists and the
// settings sheet use. Nothing here knows of windows.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum TBitWidth : uint8_t { bw96Bits, bw120Bits };
enum TBufferChoice : uint8_t { bcSoftwareTristated, bcAlwaysEnabled };
enum TInterruptChoice : uint8_t { icDisabled, icProgrammable, icAlwaysEnabled };

struct TCardSettings {
    // The base address as entered: 100 to 3F0, a multiple of 8; or as the
    // switches were set by hand, which may be below 100. The switches hold
    // only its lines A9 to A4.
    int32_t Address { 0x200 };
    TBitWidth BitWidth { bw96Bits };
    // The interrupt line, or 0 for none.
    int Irq { 0 };
    TBufferChoice Buffer { bcSoftwareTristated };
    TInterruptChoice Interrupt { icProgrammable };

    bool operator==(const TCardSettings&) const = default;
};

// --- Base address ---

// The card decodes base addresses from 100 to 3F0 in steps of 8.
constexpr int32_t kLowestAddress = 0x100;
constexpr int32_t kHighestAddress = 0x3F0;
constexpr int32_t kAddressStep = 8;
// The card's switch bank: six switches, A9 down to A4; a switch turned on
// stands for a 0 bit.
constexpr int kAddressSwitches = 6;

// The valid base address nearest to value: the nearest multiple of 8 (a tie
// to the even multiple), kept between 100 and 3F0.
int32_t NearestAddress(int64_t value);
// Upper-case hexadecimal without leading zeros.
std::string HexText(int32_t value);
// The bits of the address lines that numSwitches switches from A9 down hold.
int32_t SwitchLines(int numSwitches);
// The address the card's switches hold for the settings.
int32_t SwitchAddress(const TCardSettings& settings);

// The I/O addresses the card answers at for the address on its switches:
// 16 from there, or in 120-bit mode 32, with switch A4 read as zero.
struct TDecodedPorts {
    int32_t First { 0 };
    int32_t Count { 0 };
    int32_t Last() const { return First + Count - 1; }
};
TDecodedPorts DecodedPorts(int32_t switchAddress, bool bits120);
TDecodedPorts DecodedPorts(const TCardSettings& settings);

// The address entered and the I/O range the card takes from its switches:
// the six switches stop at A4, and in 120-bit mode A4 counts as 0, so the
// card may answer lower than the address entered.
std::string BaseAddressChoice(const std::string& entered, int32_t switchAddress, bool bits120);
std::string BaseAddressChoice(const TCardSettings& settings);
// "A9 OFF, A8 ON, ..." from the highest address line down, as a switch bank
// with these properties shows the address.
std::string SwitchesInWords(int32_t address, int numSwitches, bool onIsOne);
// The card's own bank for the settings.
std::string SwitchesInWords(const TCardSettings& settings);

// --- The options' choices, in the words and order of their lists ---

inline constexpr std::array<const char*, 2> kBitWidthChoices { "96 Bits", "120 Bits" };
inline constexpr std::array<const char*, 2> kBufferChoices { "Software Tristated", "Always Enabled" };
inline constexpr std::array<const char*, 3> kInterruptChoices { "Disabled", "Programmable", "Always Enabled" };
inline constexpr std::array<const char*, 12> kIrqChoices { "None", "IRQ2", "IRQ3", "IRQ4", "IRQ5", "IRQ6", "IRQ7",
    "IRQ10", "IRQ11", "IRQ12", "IRQ14", "IRQ15" };
// The interrupt line of each item of the IRQ list; 0 is none.
inline constexpr std::array<int, 12> kIrqLines { 0, 2, 3, 4, 5, 6, 7, 10, 11, 12, 14, 15 };

// The IRQ list's item for the line, or -1 for a line the card cannot use.
int IrqIndex(int irq);
// The IRQ list's words for the line ("None", "IRQ5").
std::string IrqChoice(int irq);
