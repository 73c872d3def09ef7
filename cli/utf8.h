#pragma once

#include <cstddef>
#include <string_view>

// One character at the start of a UTF-8 text.
struct TUtf8Character {
    char32_t CodePoint { 0 };
    // Its bytes; 0 when the text starts with a byte that begins no
    // well-formed sequence (an overlong form, a UTF-16 surrogate, a stray
    // continuation byte, a cut sequence).
    std::size_t Length { 0 };
};

// The character text starts with; text must not be empty.
TUtf8Character FirstCharacter(std::string_view text);
