/*
 * Decodes and validates one UTF-8 sequence: the lead byte fixes the length and the range of the
 * second byte, then each following byte adds six bits.
 */
#include "cli/utf8.h"

TUtf8Character FirstCharacter(std::string_view text)
{
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead < 0x80)
        return { lead, 1 };
    // C0 and C1 could only begin overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // No overlong forms, no UTF-16 surrogates.
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        // F4 90 would already lie beyond U+10FFFF.
        if (lead == 0xF4)
            high = 0x8F;
    } else
        return {};
    if (text.size() < length)
        return {};
    if (byte(1) < low || byte(1) > high)
        return {};
    // E2 80 93: the mask 0x0F leaves 2, then 0x80, then 0x2013.
    char32_t codePoint = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return {};
        codePoint = codePoint << 6 | (byte(i) & 0x3F);
    }
    return { codePoint, length };
}
