#pragma once

#include <string>
#include <string_view>

// The program's texts are UTF-8. Where the user's locale names another
// character set (LC_ALL=C, a Latin-1 locale), a terminal shows their
// non-ASCII characters as garbage: there they are put in plain ASCII.

// Whether the locale the environment names (LC_ALL, else LC_CTYPE, else
// LANG) writes UTF-8.
bool LocaleWritesUtf8();

// Whether a character set's name ("UTF-8", "utf8", "ANSI_X3.4-1968") is UTF-8.
bool IsUtf8Charset(std::string_view name);

// The text for the terminal: as it is where it takes UTF-8; else the dash
// as a hyphen, the ellipsis as three dots, typographic quotes as plain
// ones, and any other character that is not ASCII, or byte that is no
// UTF-8, as a question mark.
std::string TerminalText(std::string_view text, bool utf8);
