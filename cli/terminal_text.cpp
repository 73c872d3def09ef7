#include "cli/terminal_text.h"

#include "cli/utf8.h"

#include <cctype>
#include <cstdlib>

#include <langinfo.h>
#include <locale.h>

namespace {

std::string NamedLocale()
{
    // An empty variable counts as unset, and the next one is tried.
    for (const char* variable : { "LC_ALL", "LC_CTYPE", "LANG" })
        if (const char* value = std::getenv(variable); value && *value)
            return value;
    return "C";
}

const char* AsciiFor(char32_t c)
{
    switch (c) {
    case U'\u2010':
    case U'\u2011':
    case U'\u2012':
    case U'\u2013':
    case U'\u2014':
    case U'\u2212':
        return "-";
    case U'\u2018':
    case U'\u2019':
        return "'";
    case U'\u201C':
    case U'\u201D':
        return "\"";
    case U'\u2026':
        return "...";
    case U'\u00A0':
        return " ";
    default:
        return "?";
    }
}

} // namespace

bool IsUtf8Charset(std::string_view name)
{
    std::string squeezed;
    // The cast matters: tolower is undefined for negative char values.
    for (char c : name)
        if (c != '-' && c != '_')
            squeezed += char(std::tolower(static_cast<unsigned char>(c)));
    return squeezed == "utf8";
}

bool LocaleWritesUtf8()
{
    // A separate locale object leaves the program's global locale as it was.
    if (locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t(0))) {
        const bool utf8 = IsUtf8Charset(nl_langinfo_l(CODESET, locale));
        freelocale(locale);
        return utf8;
    }
    // A locale that is not installed: its name still says what the
    // terminal was set up to show ("de_DE.UTF-8@euro").
    std::string name = NamedLocale();
    name = name.substr(0, name.find('@'));
    const std::size_t dot = name.find('.');
    return dot != std::string::npos && IsUtf8Charset(std::string_view(name).substr(dot + 1));
}

std::string TerminalText(std::string_view text, bool utf8)
{
    if (utf8)
        return std::string(text);
    std::string ascii;
    ascii.reserve(text.size());
    while (!text.empty()) {
        const TUtf8Character character = FirstCharacter(text);
        // Length 1 means plain ASCII, copied as it is.
        if (character.Length == 1)
            ascii += text.front();
        else
            ascii += AsciiFor(character.Length == 0 ? U'\uFFFD' : character.CodePoint);
        text.remove_prefix(character.Length == 0 ? 1 : character.Length);
    }
    return ascii;
}
