#pragma once

// Base addresses as a user gives them, with the bit width, and what the
// settings sheet words for them: the address and the I/O range the card
// decodes, and the switch positions. The window's tests type them into the
// address box, the command line's tests pass them as options; one table, so
// both must word every case alike.

#include <vector>

namespace address_cases {

struct TAddressCase {
    const char* Given;
    bool Bits120;
    const char* Choice;
    const char* Switches;
};

inline const std::vector<TAddressCase> kCases {
    { "200", false, "200, I/O range 200\u2013""20F (16 bytes)", "A9 OFF, A8 ON, A7 ON, A6 ON, A5 ON, A4 ON" },
    // The bank has no A3 switch: the card answers from 2F0.
    { "2f8", false, "2F8, decoded as 2F0: I/O range 2F0\u2013""2FF (16 bytes)", "A9 OFF, A8 ON, A7 OFF, A6 OFF, A5 OFF, A4 OFF" },
    // In 120-bit mode A4 counts as 0 as well; the switch still shows it.
    { "0x2f8", true, "2F8, decoded as 2E0: I/O range 2E0\u2013""2FF (32 bytes)", "A9 OFF, A8 ON, A7 OFF, A6 OFF, A5 OFF, A4 OFF" },
    { "3E0", true, "3E0, I/O range 3E0\u2013""3FF (32 bytes)", "A9 OFF, A8 OFF, A7 OFF, A6 OFF, A5 OFF, A4 ON" },
    { "3F0h", false, "3F0, I/O range 3F0\u2013""3FF (16 bytes)", "A9 OFF, A8 OFF, A7 OFF, A6 OFF, A5 OFF, A4 OFF" },
    // Made a multiple of 8 as the box makes it: the nearest, a tie to the even one.
    { "101", false, "100, I/O range 100\u2013""10F (16 bytes)", "A9 ON, A8 OFF, A7 ON, A6 ON, A5 ON, A4 ON" },
    { "3EC", true, "3F0, decoded as 3E0: I/O range 3E0\u2013""3FF (32 bytes)", "A9 OFF, A8 OFF, A7 OFF, A6 OFF, A5 OFF, A4 OFF" },
};

} // namespace address_cases
