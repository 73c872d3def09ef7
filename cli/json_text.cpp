/*
 * Builds an ASCII-only JSON literal by taking one decoded character at a time off the front of the
 * text and escaping what is not printable ASCII.
 */
#include "cli/json_text.h"

#include "cli/utf8.h"

#include <cstdio>

namespace {

void AppendEscaped(std::string& json, unsigned unit)
{
    // Six characters and the terminator fit, since the callers pass no unit above 0xFFFF.
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04X", unit);
    json += escaped;
}

} // namespace

std::string JsonString(std::string_view text)
{
    std::string json = "\"";
    while (!text.empty()) {
        const TUtf8Character character = FirstCharacter(text);
        if (character.Length == 0) {
            AppendEscaped(json, 0xFFFD);
            // Only the bad byte is dropped, so decoding resumes at the next one.
            text.remove_prefix(1);
            continue;
        }
        const char32_t c = character.CodePoint;
        if (c == '"' || c == '\\') {
            json += '\\';
            json += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            json += char(c);
        } else if (c <= 0xFFFF) {
            AppendEscaped(json, unsigned(c));
        } else {
            // Beyond the first plane, as a UTF-16 surrogate pair.
            AppendEscaped(json, 0xD800 + ((c - 0x10000) >> 10));
            AppendEscaped(json, 0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        text.remove_prefix(character.Length);
    }
    return json + "\"";
}
