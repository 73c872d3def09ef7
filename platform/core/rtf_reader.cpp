/*
 * Reads RTF in a single pass and rebuilds its text and character formatting in a QTextDocument.
 * The lexer cuts the source into tokens, and the reader applies each to the state of the current
 * group, which braces save and restore. Characters gather into a run of equal formatting that is
 * inserted when the formatting changes, a paragraph ends or the input ends. Font and colour
 * numbers are looked up at insertion, so the tables have to precede the text that uses them.
 * Malformed input raises no error: it is dropped, replaced by U+FFFD or read as plain text.
 */
#include "platform/core/rtf_reader.h"

#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace {

// --- Tokens -----------------------------------------------------------------

struct Token {
    enum class Kind { End, GroupStart, GroupEnd, Word, Symbol, Char };

    Kind kind { Kind::End };
    // A view into the source text, which must outlive the token.
    std::string_view word;
    // Tells \b (on) from \b0 (off), which both carry a param of 0.
    bool hasParam { false };
    int param { 0 };
    // Symbol: the character after the backslash. Char: the byte itself.
    unsigned char byte { 0 };
    // A Char written as \'hh or \{ \} \\ is always text, never a separator.
    bool escaped { false };
};

Token MakeToken(Token::Kind kind, unsigned char byte = 0, bool escaped = false)
{
    Token token;
    token.kind = kind;
    token.byte = byte;
    token.escaped = escaped;
    return token;
}

Token MakeWord(std::string_view word)
{
    Token token;
    token.kind = Token::Kind::Word;
    token.word = word;
    return token;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for anything but a hexadecimal digit, the end of input included.
int HexValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

class Lexer {
public:
    explicit Lexer(std::string_view text)
        : m_text(text)
    {
    }

    Token Next();

    // Binary data follows \bin; its bytes are neither text nor syntax.
    void SkipBytes(int count)
    {
        // Clamping to what is left keeps m_pos from passing the end, so the subtraction cannot
        // wrap.
        if (count > 0)
            m_pos += std::min(static_cast<std::size_t>(count), m_text.size() - m_pos);
    }

private:
    bool AtEnd() const { return m_pos >= m_text.size(); }
    char Peek(std::size_t ahead = 0) const
    {
        // Past the end this yields a null character, neither letter nor digit, so the scanning
        // loops stop there without a test of their own.
        return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0';
    }
    Token ReadWord();
    std::optional<Token> ReadHexByte();

    std::string_view m_text;
    std::size_t m_pos { 0 };
};

Token Lexer::Next()
{
    while (!AtEnd()) {
        const char c = m_text[m_pos++];
        // Line breaks in the source are layout, not text. This also swallows the \n of a backslash
        // followed by \r\n, whose \r has already produced the one \par.
        if (c == '\r' || c == '\n')
            continue;
        if (c == '{')
            return MakeToken(Token::Kind::GroupStart);
        if (c == '}')
            return MakeToken(Token::Kind::GroupEnd);
        if (c != '\\')
            return MakeToken(Token::Kind::Char, static_cast<unsigned char>(c));

        if (AtEnd())
            break;
        const char next = Peek();
        if (IsLetter(next))
            return ReadWord();
        ++m_pos;
        if (next == '\'') {
            if (auto token = ReadHexByte())
                return *token;
            // A malformed \' is dropped along with its first digit if that was valid; the
            // offending character is read afresh. In \'4z, the z becomes text.
            continue;
        }
        // A backslash ending a line is an old way of writing \par.
        if (next == '\r' || next == '\n')
            return MakeWord("par");
        if (next == '{' || next == '}' || next == '\\')
            return MakeToken(Token::Kind::Char, static_cast<unsigned char>(next), true);
        return MakeToken(Token::Kind::Symbol, static_cast<unsigned char>(next));
    }
    return {};
}

// Reads the letters, an optional signed number and one closing space: \fs24 gives "fs" with 24.
Token Lexer::ReadWord()
{
    const std::size_t start = m_pos;
    while (IsLetter(Peek()))
        ++m_pos;
    Token token = MakeWord(m_text.substr(start, m_pos - start));

    // A minus belongs to the number only if a digit follows; otherwise it stays behind as text.
    const bool negative = Peek() == '-' && IsDigit(Peek(1));
    if (negative)
        ++m_pos;
    if (IsDigit(Peek())) {
        // Writers keep parameters within 16 bits; anything longer saturates
        // rather than overflowing.
        constexpr std::int64_t kLimit = 2'000'000'000;
        std::int64_t value = 0;
        while (IsDigit(Peek()))
            value = std::min(value * 10 + (m_text[m_pos++] - '0'), kLimit);
        token.hasParam = true;
        token.param = static_cast<int>(negative ? -value : value);
    }
    // One space merely ends the word; a second one is text.
    if (Peek() == ' ')
        ++m_pos;
    return token;
}

std::optional<Token> Lexer::ReadHexByte()
{
    const int high = HexValue(Peek());
    if (high < 0)
        return std::nullopt;
    ++m_pos;
    const int low = HexValue(Peek());
    if (low < 0)
        return std::nullopt;
    ++m_pos;
    return MakeToken(Token::Kind::Char, static_cast<unsigned char>(high * 16 + low), true);
}

// --- Characters ---------------------------------------------------------------

constexpr char32_t kReplacement = 0xFFFD;

char32_t FromCodePage1252(unsigned char byte)
{
    // 0x80-0x9F differ from Latin-1; the five unassigned bytes have no character.
    static constexpr std::array<char16_t, 32> kHigh {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
    };
    if (byte >= 0x80 && byte <= 0x9F)
        return kHigh[byte - 0x80];
    // The remaining bytes have the same numbers in Unicode.
    return byte;
}

struct NamedChar {
    std::string_view word;
    char32_t ch;
};

// \line becomes the line separator, which breaks the line inside the paragraph, where \par starts
// a new block.
constexpr std::array kNamedChars {
    NamedChar { "line", 0x2028 },
    NamedChar { "tab", '\t' },
    NamedChar { "emdash", 0x2014 },
    NamedChar { "endash", 0x2013 },
    NamedChar { "bullet", 0x2022 },
    NamedChar { "lquote", 0x2018 },
    NamedChar { "rquote", 0x2019 },
    NamedChar { "ldblquote", 0x201C },
    NamedChar { "rdblquote", 0x201D },
};

// Destinations whose content is not text of the document. Those written with
// \* are skipped without being listed.
constexpr std::string_view kSkippedDestinations[] {
    "author", "buptim", "comment", "creatim", "doccomm", "footer", "footerf",
    "footerl", "footerr", "footnote", "header", "headerf", "headerl", "headerr",
    "info", "keywords", "object", "operator", "pict", "printim", "revtim",
    "stylesheet", "subject", "title",
};

bool Contains(const auto& list, std::string_view word)
{
    return std::ranges::find(list, word) != std::end(list);
}

// --- Reader -------------------------------------------------------------------

constexpr int kDefaultFont = -1;
constexpr int kNoColor = -1;
// 12 pt, which PixelSize turns into (48 + 1) / 3 = 16 pixels.
constexpr int kDefaultHalfPoints = 24;
// 1638 points, the largest size writers offer.
constexpr int kMaxHalfPoints = 3276;
// Deeper groups do not save state of their own; real documents nest a few
// levels, and the cap keeps hostile input from growing the stack without end.
constexpr std::size_t kMaxDepth = 1000;

// Formatting as the source states it, with font and colour still as table numbers. Equality
// decides whether a character may join the pending run.
struct CharState {
    bool bold { false };
    bool italic { false };
    bool underline { false };
    int font { kDefaultFont };
    int halfPoints { kDefaultHalfPoints };
    int color { kNoColor };

    bool operator==(const CharState&) const = default;
};

// Where the characters of the current group go. ColorTable takes none: its entries come from words
// and semicolons alone.
enum class Destination { Text, FontTable, ColorTable, Skip };

// All that an opening brace saves and its closing brace restores. Since the destination is
// included, a table or skipped part ends with its group.
struct GroupState {
    CharState chars;
    Destination destination { Destination::Text };
    int fallbackLength { 1 };
};

// At 96 pixels per inch, rounded to the nearest pixel: 16 pt is 21.33 px, so 21.
int PixelSize(int halfPoints) { return std::max(1, (halfPoints * 2 + 1) / 3); }

bool IsHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

class Reader {
public:
    Reader(QTextDocument& doc, std::string_view rtf)
        : m_cursor(&doc)
        , m_lexer(rtf)
    {
    }

    void Read();

private:
    void Handle(const Token& token);
    void HandleWord(const Token& token);
    void HandleCharWord(std::string_view word, bool hasParam, int param);
    void HandleSymbol(unsigned char symbol);
    void HandleChar(const Token& token);
    void HandleUnicode(int param);

    void StartGroup();
    void EndGroup();

    void Char(char32_t ch);
    void AddText(char32_t ch);
    void EndParagraph();
    void DropLoneSurrogate();
    void Flush();
    QTextCharFormat Format(const CharState& chars) const;

    QTextCursor m_cursor;
    Lexer m_lexer;

    GroupState m_state;
    std::vector<GroupState> m_saved;
    // Open groups beyond kMaxDepth, counted so that each closing brace still meets its own opening
    // one.
    int m_unsavedDepth { 0 };
    // Characters of a \u fallback still to be passed over.
    int m_fallbackLeft { 0 };
    // First half of a surrogate pair waiting for its second; 0 when there is none.
    char16_t m_highSurrogate { 0 };

    int m_defaultFont { 0 };
    std::map<int, QString> m_fonts;
    // Number of the font table entry being read; empty between entries.
    std::optional<int> m_fontEntry;
    QString m_fontName;

    // Indexed by the number of \cf. An entry without components stays empty and leaves the colour
    // to the document.
    std::vector<std::optional<QColor>> m_colors;
    std::array<int, 3> m_rgb { 0, 0, 0 };
    // Tells an empty entry from black spelled out as \red0\green0\blue0, since m_rgb is zero in
    // both cases.
    bool m_rgbGiven { false };

    // Text not yet inserted, all of it in the formatting held by m_pendingChars.
    QString m_pending;
    CharState m_pendingChars;
};

void Reader::Read()
{
    m_cursor.beginEditBlock();
    for (Token token = m_lexer.Next(); token.kind != Token::Kind::End; token = m_lexer.Next())
        Handle(token);
    // The input may stop after half a surrogate pair. Its replacement joins the pending run, so
    // this comes before the final flush.
    DropLoneSurrogate();
    Flush();
    m_cursor.endEditBlock();
}

void Reader::Handle(const Token& token)
{
    switch (token.kind) {
    case Token::Kind::GroupStart:
        StartGroup();
        return;
    case Token::Kind::GroupEnd:
        EndGroup();
        return;
    default:
        break;
    }

    // Handled before the tests for fallback and skipping, because binary data also sits in skipped
    // groups, where any brace among its bytes would upset the nesting.
    if (token.kind == Token::Kind::Word && token.word == "bin") {
        m_lexer.SkipBytes(token.param);
        return;
    }
    if (m_fallbackLeft > 0) {
        --m_fallbackLeft;
        return;
    }
    // Braces were dealt with above, so the end of a skipped group is still seen.
    if (m_state.destination == Destination::Skip)
        return;
    if (token.kind == Token::Kind::Word)
        HandleWord(token);
    else if (token.kind == Token::Kind::Symbol)
        HandleSymbol(token.byte);
    else
        HandleChar(token);
}

void Reader::StartGroup()
{
    // A brace ends the fallback early; otherwise a count too high would eat text beyond the group.
    m_fallbackLeft = 0;
    DropLoneSurrogate();
    if (m_saved.size() < kMaxDepth)
        m_saved.push_back(m_state);
    else
        ++m_unsavedDepth;
}

void Reader::EndGroup()
{
    m_fallbackLeft = 0;
    // Done before the state is restored, so that the replacement gets the formatting and
    // destination of the group it was written in.
    DropLoneSurrogate();
    // The unsaved groups are the innermost, so they close first. A closing brace with no group
    // open changes nothing.
    if (m_unsavedDepth > 0) {
        --m_unsavedDepth;
    } else if (!m_saved.empty()) {
        m_state = m_saved.back();
        m_saved.pop_back();
    }
}

void Reader::HandleWord(const Token& token)
{
    const std::string_view word = token.word;
    const int param = token.param;

    if (word == "u") {
        HandleUnicode(param);
        return;
    }
    if (word == "uc") {
        m_state.fallbackLength = std::max(param, 0);
        return;
    }
    if (word == "deff") {
        m_defaultFont = param;
        return;
    }
    if (word == "fonttbl") {
        // Stays in force until the group that holds the word closes.
        m_state.destination = Destination::FontTable;
        return;
    }
    if (word == "colortbl") {
        m_state.destination = Destination::ColorTable;
        return;
    }
    if (Contains(kSkippedDestinations, word)) {
        m_state.destination = Destination::Skip;
        return;
    }

    switch (m_state.destination) {
    case Destination::Text:
        break;
    case Destination::FontTable:
        // Opens an entry whose name is the text up to the semicolon: {\f0\fswiss Arial;} stores
        // "Arial" under 0, \fswiss being ignored.
        if (word == "f") {
            m_fontEntry = param;
            m_fontName.clear();
        }
        return;
    case Destination::ColorTable: {
        constexpr std::array<std::string_view, 3> kComponents { "red", "green", "blue" };
        const auto it = std::find(kComponents.begin(), kComponents.end(), word);
        if (it != kComponents.end()) {
            // Clamped to the range QColor accepts for a component.
            m_rgb[static_cast<std::size_t>(it - kComponents.begin())] = std::clamp(param, 0, 255);
            m_rgbGiven = true;
        }
        return;
    }
    case Destination::Skip:
        return;
    }

    if (word == "par") {
        EndParagraph();
        return;
    }
    for (const NamedChar& named : kNamedChars) {
        if (word == named.word) {
            Char(named.ch);
            return;
        }
    }
    // Words unknown there too have no effect, while the text around them is kept.
    HandleCharWord(word, token.hasParam, param);
}

void Reader::HandleCharWord(std::string_view word, bool hasParam, int param)
{
    // A reference into the group's state, so changes last until the closing brace.
    CharState& chars = m_state.chars;
    // A toggle without a number switches on; with 0 it switches off.
    const bool on = !hasParam || param != 0;
    if (word == "b")
        chars.bold = on;
    else if (word == "i")
        chars.italic = on;
    else if (word == "ul")
        chars.underline = on;
    else if (word == "ulnone")
        chars.underline = false;
    else if (word == "f")
        chars.font = param;
    else if (word == "fs")
        chars.halfPoints = param > 0 ? std::min(param, kMaxHalfPoints) : kDefaultHalfPoints;
    else if (word == "cf")
        chars.color = param;
    else if (word == "plain")
        chars = CharState {};
}

void Reader::HandleSymbol(unsigned char symbol)
{
    // \* marks a destination that a reader may ignore. The word after it is then never looked at,
    // so the whole group is skipped even if the word is a known one.
    if (symbol == '*')
        m_state.destination = Destination::Skip;
    else if (symbol == '~')
        Char(0x00A0);
    else if (symbol == '_')
        Char(0x2011);
}

void Reader::HandleChar(const Token& token)
{
    // An unescaped semicolon closes a table entry; in ordinary text it falls through and is a
    // character like any other.
    if (!token.escaped && token.byte == ';') {
        if (m_state.destination == Destination::FontTable && m_fontEntry) {
            m_fonts[*m_fontEntry] = m_fontName.trimmed();
            m_fontEntry.reset();
            m_fontName.clear();
            return;
        }
        // Each semicolon adds one entry: ";\red255\green0\blue0;" leaves entry 0 empty and makes
        // entry 1 red, so \cf1 is red and \cf0 has no colour of its own.
        if (m_state.destination == Destination::ColorTable) {
            if (m_rgbGiven)
                m_colors.emplace_back(QColor(m_rgb[0], m_rgb[1], m_rgb[2]));
            else
                m_colors.emplace_back(std::nullopt);
            m_rgb = { 0, 0, 0 };
            m_rgbGiven = false;
            return;
        }
    }
    Char(FromCodePage1252(token.byte));
}

void Reader::HandleUnicode(int param)
{
    // Values above 32767 are written as negative numbers.
    const int unit = param < 0 ? param + 65536 : param;
    m_fallbackLeft = m_state.fallbackLength;
    if (IsHighSurrogate(unit)) {
        DropLoneSurrogate();
        m_highSurrogate = static_cast<char16_t>(unit);
        return;
    }
    if (IsLowSurrogate(unit)) {
        if (m_highSurrogate == 0) {
            Char(kReplacement);
            return;
        }
        const char32_t ch = 0x10000 + ((m_highSurrogate - 0xD800) << 10) + (unit - 0xDC00);
        // Cleared before Char(), which would otherwise emit a replacement for a half that has just
        // been used.
        m_highSurrogate = 0;
        Char(ch);
        return;
    }
    // Numbers outside 16 bits even after the correction are no UTF-16 unit.
    Char(unit >= 0 && unit <= 0xFFFF ? static_cast<char32_t>(unit) : kReplacement);
}

void Reader::Char(char32_t ch)
{
    // Any character arriving while a first half waits proves that half to be alone, so its
    // replacement goes in ahead of it.
    DropLoneSurrogate();
    // Control characters have no place in a paragraph; a line feed would even
    // split it.
    if ((ch < 0x20 && ch != '\t') || ch == 0x7F)
        return;
    if (m_state.destination == Destination::Text)
        AddText(ch);
    else if (m_state.destination == Destination::FontTable)
        m_fontName.append(QString::fromUcs4(&ch, 1));
}

void Reader::AddText(char32_t ch)
{
    // Compared only when a character arrives, so formatting switched on and off again with no text
    // between does not split the run. The flush has to come before m_pendingChars is overwritten.
    if (!m_pending.isEmpty() && m_pendingChars != m_state.chars)
        Flush();
    if (m_pending.isEmpty())
        m_pendingChars = m_state.chars;
    // A character above 0xFFFF becomes two UTF-16 units here.
    m_pending.append(QString::fromUcs4(&ch, 1));
}

void Reader::DropLoneSurrogate()
{
    if (m_highSurrogate == 0)
        return;
    // Reset before Char(), which calls back into this method; the other order would recurse
    // without end.
    m_highSurrogate = 0;
    Char(kReplacement);
}

void Reader::EndParagraph()
{
    DropLoneSurrogate();
    // The pending text belongs to the paragraph being closed, so it goes in before the new block.
    Flush();
    // The new block carries the current format so that an empty paragraph is
    // as tall as a line of the text around it.
    m_cursor.insertBlock(QTextBlockFormat(), Format(m_state.chars));
}

void Reader::Flush()
{
    if (m_pending.isEmpty())
        return;
    // Uses the formatting kept with the run, as the group's state may have moved on since.
    m_cursor.insertText(m_pending, Format(m_pendingChars));
    m_pending.clear();
}

QTextCharFormat Reader::Format(const CharState& chars) const
{
    QFont font;
    // Text without an \f of its own, or after \plain, takes the font that \deff names.
    const int index = chars.font == kDefaultFont ? m_defaultFont : chars.font;
    if (const auto it = m_fonts.find(index); it != m_fonts.end() && !it->second.isEmpty())
        font.setFamily(it->second);
    font.setPixelSize(PixelSize(chars.halfPoints));
    font.setBold(chars.bold);
    font.setItalic(chars.italic);
    font.setUnderline(chars.underline);

    QTextCharFormat format;
    // Only what the text sets: a font missing from the table leaves the family
    // to the document's default font.
    format.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    // kNoColor, a number beyond the table and an empty entry all leave the foreground unset.
    if (chars.color >= 0 && static_cast<std::size_t>(chars.color) < m_colors.size()) {
        if (const auto& color = m_colors[static_cast<std::size_t>(chars.color)])
            format.setForeground(*color);
    }
    return format;
}

} // namespace

// Replaces the whole content of doc; an empty rtf leaves it empty.
void LoadRtf(QTextDocument& doc, std::string_view rtf)
{
    // Loading is not an edit the user could undo.
    const bool undo = doc.isUndoRedoEnabled();
    // Switching undo off also discards the history the document had, so earlier edits cannot be
    // undone after loading.
    doc.setUndoRedoEnabled(false);
    doc.clear();
    Reader(doc, rtf).Read();
    // Puts back the caller's setting, which may have been off.
    doc.setUndoRedoEnabled(undo);
}
