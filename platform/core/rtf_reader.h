#pragma once

// Reads the rich text the program shows its help and notes in.

#include <string_view>

class QTextDocument;

// Reads RTF text into doc, replacing its content. Never throws, and returns on
// any input: what cannot be understood is skipped, so malformed text yields
// whatever could be read of it.
//
// Read: groups, the font and colour tables, bold, italic, underline, font,
// size and colour of characters, paragraphs, line breaks, tabs, the named
// punctuation marks, code page 1252 bytes and Unicode characters. Everything
// else is skipped. Sizes become pixel sizes at 96 pixels per inch, so the text
// measures the same on every display.
void LoadRtf(QTextDocument& doc, std::string_view rtf);
