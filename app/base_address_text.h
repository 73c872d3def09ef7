#pragma once

#include <string>
#include <string_view>

// Makes a valid base address of whatever the address box holds: only its
// hexadecimal digits count (at most eight, leading zeros aside, read as a
// signed 32-bit value), the address goes to the nearest multiple of 8 (a tie
// to the even multiple) and is kept between 100 and 3F0. The result is
// upper-case hexadecimal without leading zeros. A text without any
// hexadecimal digit gives no address: the result is empty.
std::string NormaliseBaseAddress(std::string_view text);
