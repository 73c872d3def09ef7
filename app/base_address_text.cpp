/*
 * Gathers the hexadecimal digits of free text into one 32-bit pattern, so "2x0g8" reads as 208,
 * then leaves rounding and limits to NearestAddress and spelling to HexText.
 */
#include "app/base_address_text.h"

#include "card/card_settings.h"

#include <cstdint>
#include <optional>

namespace {

std::optional<int> HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return std::nullopt;
}

} // namespace

std::string NormaliseBaseAddress(std::string_view text)
{
    bool anyDigit = false;
    uint32_t pattern = 0;
    bool full = false;
    for (char c : text) {
        const auto digit = HexDigit(c);
        if (!digit)
            continue;
        anyDigit = true;
        // Once another digit would overflow 32 bits, the rest of the text
        // is ignored.
        if (pattern > 0x0FFFFFFF)
            full = true;
        if (!full)
            pattern = pattern << 4 | static_cast<uint32_t>(*digit);
    }
    if (!anyDigit)
        return {};

    // The cast makes patterns from 80000000 up negative: FFFFFFFF becomes -1 and so ends at 100,
    // not 3F0.
    return HexText(NearestAddress(static_cast<int32_t>(pattern)));
}
