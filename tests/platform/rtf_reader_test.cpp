/*
 * Feeds RTF text to LoadRtf and checks the QTextDocument it fills, first the plain text and then
 * the character formats. Load runs the reader and returns the blocks through Text, while FormatOf
 * looks up a letter or phrase in the same document and hands back its format for comparison. The
 * tables of TextCase rows cover characters and malformed input; the other tests cover group scope,
 * the colour and font tables, sizes and deep nesting. The tests need the application object that
 * the registered environment creates before the first of them runs.
 */
#include "platform/core/rtf_reader.h"

#include <QColor>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace std::literals;

namespace {

// A text document measures its fonts, which needs a GUI application.
class GuiEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // Qt reads this variable while the application object is being built, so it has to be set
        // before that. A platform chosen by whoever runs the tests is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QGuiApplication holds on to argc by reference and to the argv array, so both must
        // outlive this function; hence the statics.
        static int argc = 1;
        static char name[] = "rtf_reader_test";
        static char* argv[] = { name, nullptr };
        // If an application already exists, m_app stays null and TearDown deletes nothing that
        // belongs to someone else.
        if (!QGuiApplication::instance())
            m_app = new QGuiApplication(argc, argv);
    }
    void TearDown() override { delete m_app; }

private:
    QGuiApplication* m_app { nullptr };
};

// The registration runs during static initialization, before the tests start. GoogleTest takes
// ownership of the environment, so it must not be deleted here.
[[maybe_unused]] testing::Environment* const kGui = testing::AddGlobalTestEnvironment(new GuiEnvironment);

// Block texts joined with '\n'; raw, so no-break spaces and line separators
// stay as they were read.
QString Text(const QTextDocument& doc)
{
    QStringList blocks;
    // An empty paragraph is a block with empty text, so it shows up as two '\n' in a row, or as a
    // trailing '\n' when it is the last one.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        blocks << block.text();
    return blocks.join(u'\n');
}

QString Load(QTextDocument& doc, std::string_view rtf)
{
    LoadRtf(doc, rtf);
    return Text(doc);
}

// The format of the first character of the first occurrence of needle.
QTextCharFormat FormatOf(const QTextDocument& doc, const QString& needle)
{
    // The search ignores case and stays within one block, so a needle must not span paragraphs,
    // and its first match in any case must be the one meant. A missing needle records a failure
    // but does not stop the test.
    const QTextCursor found = doc.find(needle);
    EXPECT_FALSE(found.isNull()) << needle.toStdString();
    // The cursor's constructor wants a non-const document; here the cursor only moves and reads,
    // so the document is not changed.
    QTextCursor cursor(const_cast<QTextDocument*>(&doc));
    // charFormat() describes the character before the cursor, so the cursor goes one past the
    // start of the match.
    cursor.setPosition(found.selectionStart() + 1);
    return cursor.charFormat();
}

// Turns each '\n' of a raw literal into "\r\n". The input must not hold "\r\n" already, or the
// '\r' would be doubled.
std::string WithCrLf(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// The program's own introduction, as its editor saves it.
const std::string kIntroduction = WithCrLf(
    R"({\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl{\f0\fswiss\fprq2\fcharset0 Verdana;}}{\colortbl\red64\green64\blue64;\red255\green255\blue64;\red64\green64\blue255;\red255\green64\blue64;}\viewkind4\uc1\pard\f0\fs32\cf0
{\b KELIX DPX-508 Series Settings Program}\par\par\fs24
This program will help you set up your card. \par\par
{\cf1\fs24\b Yellow circles} provide information on configuring jumpers and switches.\par\par
{\cf3\b Red circles} mark the options that conflict.\par\par
{\fs32\b Note:} Make sure to set the jumpers for each option group \emdash  the configuration options depend on each other.
}
)");

TEST(RtfReader, ReadsTheIntroduction)
{
    QTextDocument doc;
    // Only \par starts a new block; the CR LF pairs in the source add nothing. Of the two spaces
    // after \emdash the first ends the control word and the second is text, and the space before
    // \par after "card." is kept.
    EXPECT_EQ(Load(doc, kIntroduction),
        QStringList({
                        "KELIX DPX-508 Series Settings Program",
                        "",
                        "This program will help you set up your card. ",
                        "",
                        "Yellow circles provide information on configuring jumpers and switches.",
                        "",
                        "Red circles mark the options that conflict.",
                        "",
                        QString::fromUtf16(u"Note: Make sure to set the jumpers for each option group "
                                           u"\u2014 the configuration options depend on each other."),
                    })
            .join(u'\n'));

    const QTextCharFormat title = FormatOf(doc, "KELIX");
    EXPECT_EQ(title.fontWeight(), QFont::Bold);
    // \fs32 is 16 pt, 21.33 px at 96 px/inch, rounded to the nearest pixel.
    EXPECT_EQ(title.font().pixelSize(), 21);
    // This colour table has no empty first entry, so \cf0 names a real colour, 64,64,64. By the
    // same count \cf1 is the yellow and \cf3 the red checked below.
    EXPECT_EQ(title.foreground().color(), QColor(64, 64, 64));
    EXPECT_TRUE(title.fontFamilies().toStringList().contains("Verdana"));

    const QTextCharFormat body = FormatOf(doc, "This program");
    EXPECT_NE(body.fontWeight(), QFont::Bold);
    // \fs counts half points: \fs24 is 12 pt, which is 16 px at 96 px/inch.
    EXPECT_EQ(body.font().pixelSize(), 16);
    EXPECT_EQ(body.foreground().color(), QColor(64, 64, 64));
    EXPECT_TRUE(body.fontFamilies().toStringList().contains("Verdana"));

    const QTextCharFormat yellow = FormatOf(doc, "Yellow circles");
    EXPECT_EQ(yellow.foreground().color(), QColor(255, 255, 64));
    EXPECT_EQ(yellow.fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatOf(doc, "Red circles").foreground().color(), QColor(255, 64, 64));
    // The group ends the colour and the weight.
    const QTextCharFormat after = FormatOf(doc, " provide information");
    EXPECT_EQ(after.foreground().color(), QColor(64, 64, 64));
    EXPECT_NE(after.fontWeight(), QFont::Bold);

    EXPECT_EQ(FormatOf(doc, "Note:").font().pixelSize(), 21);
    // The \fs32 sits inside the group with "Note:", so the text after the group falls back to the
    // \fs24 set outside it.
    EXPECT_EQ(FormatOf(doc, " Make sure").font().pixelSize(), 16);
}

TEST(RtfReader, ReplacesWhatTheDocumentHeld)
{
    QTextDocument doc;
    doc.setPlainText("old\ntext");
    EXPECT_EQ(Load(doc, R"({\rtf1 new})"), "new");
    // Loading must leave no undo step, or an undo could bring back the text that was replaced.
    EXPECT_FALSE(doc.isUndoAvailable());
}

struct TextCase {
    const char* what;
    // A view carries its length, so a row can hold NUL bytes in the middle of its input.
    std::string_view rtf;
    std::u16string_view text;
};

TEST(RtfReader, ReadsCharacters)
{
    const TextCase cases[] = {
        { "escaped braces and backslash", R"({\rtf1 a\{b\}c\\d})", u"a{b}c\\d" },
        { "code page byte", R"({\rtf1 caf\'e9})", u"caf\u00e9" },
        { "code page byte unlike Latin-1", R"({\rtf1 \'93q\'94})", u"\u201cq\u201d" },
        { "upper case hex", R"({\rtf1 \'C9})", u"\u00c9" },
        { "unicode skips one fallback character", R"({\rtf1 a\u8212?b})", u"a\u2014b" },
        { "fallback written as a code page byte", R"({\rtf1 a\u8212\'97 b})", u"a\u2014 b" },
        { "\\uc0 has no fallback", R"({\rtf1\uc0 a\u8212 b})", u"a\u2014b" },
        { "\\uc2 skips two", R"({\rtf1\uc2 a\u8212--b})", u"a\u2014b" },
        { "\\uc belongs to its group", R"({\rtf1 {\uc0 \u8212}\u8212?x})", u"\u2014\u2014x" },
        { "a group end cuts the fallback short", R"({\rtf1\uc3 {\u8212?}x})", u"\u2014x" },
        { "negative unicode", R"({\rtf1 \u-3913?})", u"\uf0b7" },
        { "surrogate pair", R"({\rtf1 \u-10179?\u-8704?})", u"\U0001F600" },
        { "lone surrogate", R"({\rtf1 \u-10179?x})", u"\ufffdx" },
        { "control word eats one space", R"({\rtf1 group \emdash  the})", u"group \u2014 the" },
        { "named characters", R"({\rtf1 \endash\bullet\lquote\rquote\ldblquote\rdblquote})",
            u"\u2013\u2022\u2018\u2019\u201c\u201d" },
        { "tab, line and no-break space", R"({\rtf1 a\tab b\line c\~d\-e})", u"a\tb\u2028c\u00a0de" },
        { "paragraphs", R"({\rtf1 a\par b\par\par})", u"a\nb\n\n" },
        { "backslash line end is a paragraph", "{\\rtf1 a\\\r\nb}", u"a\nb" },
        { "line ends are not text", "{\\rtf1 a\r\nb\rc\nd}", u"abcd" },
        { "unknown words with parameters", R"({\rtf1\ansi\ansicpg1252\deflang1033\viewkind4\foo-12 x\bar y})",
            u"xy" },
        { "starred destination", R"({\rtf1 a{\*\foo b{c}d}e})", u"ae" },
        { "known destinations", R"({\rtf1{\stylesheet{\s0 Normal;}}{\info{\title t}}{\pict 89504e47}a})",
            u"a" },
        { "font and colour tables are not text", R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red1\green2\blue3;}a})",
            u"a" },
        { "binary data", "{\\rtf1{\\pict\\bin4 }}{x}b}", u"b" },
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTextDocument doc;
        EXPECT_EQ(Load(doc, c.rtf), QStringView(c.text).toString());
    }
}

TEST(RtfReader, RestoresFormattingAtGroupEnd)
{
    QTextDocument doc;
    // Each letter occurs once, so FormatOf can pick out a nesting level by its letter. The \b0
    // around "c" drops only the weight; italic still comes from the enclosing group.
    LoadRtf(doc, R"({\rtf1 a{\b\i\ul\fs40 b{\b0 c}d}e})");
    EXPECT_EQ(Text(doc), "abcde");
    EXPECT_NE(FormatOf(doc, "a").fontWeight(), QFont::Bold);
    const QTextCharFormat b = FormatOf(doc, "b");
    EXPECT_EQ(b.fontWeight(), QFont::Bold);
    EXPECT_TRUE(b.fontItalic());
    EXPECT_TRUE(b.fontUnderline());
    // \fs40 is 20 pt, 26.67 px, rounded to 27.
    EXPECT_EQ(b.font().pixelSize(), 27);
    EXPECT_NE(FormatOf(doc, "c").fontWeight(), QFont::Bold);
    EXPECT_TRUE(FormatOf(doc, "c").fontItalic());
    EXPECT_EQ(FormatOf(doc, "d").fontWeight(), QFont::Bold);
    const QTextCharFormat e = FormatOf(doc, "e");
    EXPECT_NE(e.fontWeight(), QFont::Bold);
    EXPECT_FALSE(e.fontItalic());
    EXPECT_FALSE(e.fontUnderline());
    // Text that names no size gets 16 px, the same as \fs24.
    EXPECT_EQ(e.font().pixelSize(), 16);
}

TEST(RtfReader, PlainAndOffSwitchesResetFormatting)
{
    QTextDocument doc;
    LoadRtf(doc, R"({\rtf1{\colortbl;\red255\green0\blue0;}\b\i\ul\cf1\fs40 a\plain b\b\ul c\b0\ulnone d})");
    const QTextCharFormat a = FormatOf(doc, "a");
    EXPECT_TRUE(a.fontItalic());
    EXPECT_EQ(a.foreground().color(), QColor(255, 0, 0));
    const QTextCharFormat b = FormatOf(doc, "b");
    EXPECT_NE(b.fontWeight(), QFont::Bold);
    EXPECT_FALSE(b.fontItalic());
    EXPECT_FALSE(b.fontUnderline());
    // The property must be absent, not set to black, so that the text takes whatever default
    // colour it is drawn with.
    EXPECT_FALSE(b.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(b.font().pixelSize(), 16);
    EXPECT_TRUE(FormatOf(doc, "c").fontUnderline());
    EXPECT_NE(FormatOf(doc, "d").fontWeight(), QFont::Bold);
    EXPECT_FALSE(FormatOf(doc, "d").fontUnderline());
}

TEST(RtfReader, ColourIndexWithoutAColourLeavesTextDefault)
{
    // Entry 0 is "auto"; 9 is past the table's end.
    QTextDocument doc;
    // The ';' right after \colortbl ends an empty entry 0, which makes the blue entry 1.
    LoadRtf(doc, R"({\rtf1{\colortbl;\red0\green0\blue255;}\cf1 a\cf0 b\cf9 c})");
    EXPECT_EQ(FormatOf(doc, "a").foreground().color(), QColor(0, 0, 255));
    EXPECT_FALSE(FormatOf(doc, "b").hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_FALSE(FormatOf(doc, "c").hasProperty(QTextFormat::ForegroundBrush));
}

TEST(RtfReader, ReadsTheFontTable)
{
    // Entries with and without their own group, with a skipped alternative
    // name inside; \deff picks the font of text that names none.
    QTextDocument doc;
    // \deff1 comes before the table that defines font 1, so the number can only be turned into a
    // name once the table has been read. The space between "Times New Roman" and the skipped group
    // must not end up in the name.
    LoadRtf(doc,
        R"({\rtf1\deff1{\fonttbl{\f0\froman\fcharset0 Times New Roman {\*\falt Roman};})"
        R"(\f1\fswiss\fprq2 Arial;{\f2 Caf\'e9;}}a\f0 b\f2 c\f7 d})");
    EXPECT_EQ(Text(doc), "abcd");
    EXPECT_EQ(FormatOf(doc, "a").fontFamilies().toStringList(), QStringList("Arial"));
    EXPECT_EQ(FormatOf(doc, "b").fontFamilies().toStringList(), QStringList("Times New Roman"));
    EXPECT_EQ(FormatOf(doc, "c").fontFamilies().toStringList(), QStringList(QString::fromUtf16(u"Caf\u00e9")));
    // A font missing from the table leaves the family to the document.
    EXPECT_FALSE(FormatOf(doc, "d").hasProperty(QTextFormat::FontFamilies));
}

TEST(RtfReader, EmptyParagraphsKeepTheSizeOfTheirText)
{
    QTextDocument doc;
    // The size changes after the last character, so only the paragraph mark
    // carries it.
    LoadRtf(doc, R"({\rtf1 a\fs48\par\par b})");
    // Stops the test here on a wrong count, since the next line relies on block 1 being the empty
    // paragraph between "a" and "b".
    ASSERT_EQ(doc.blockCount(), 3);
    // \fs48 is 24 pt, or 32 px.
    EXPECT_EQ(doc.findBlockByNumber(1).charFormat().font().pixelSize(), 32);
}

TEST(RtfReader, SurvivesMalformedInput)
{
    const TextCase cases[] = {
        { "too many closing braces", R"({\rtf1 {\b a}}} b}})", u"a b" },
        { "unclosed groups", R"({\rtf1 {\b a{\i b)", u"ab" },
        { "truncated code page byte", R"({\rtf1 a\'4)", u"a" },
        { "code page byte without digits", R"({\rtf1 a\'zb})", u"azb" },
        { "lone backslash at the end", "{\\rtf1 a\\", u"a" },
        { "control word at the end", "{\\rtf1 a\\par", u"a\n" },
        { "huge parameters",
            R"({\rtf1\fs99999999999999\f99999999999\cf-99999999999\uc99999999999 a\u99999999999 b}c)", u"a\ufffdc" },
        { "binary data running past the end", R"({\rtf1 a\bin99999999999 b})", u"a" },
        { "negative binary length", R"({\rtf1 a\bin-5 b})", u"ab" },
        { "control characters", "{\\rtf1 a\0b\x01\\'00\\u0?c}"sv, u"abc" },
        { "not rtf at all", "plain text", u"plain text" },
        { "empty", "", u"" },
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTextDocument doc;
        EXPECT_EQ(Load(doc, c.rtf), QStringView(c.text).toString());
    }
}

TEST(RtfReader, HugeFontSizeStaysUsable)
{
    QTextDocument doc;
    LoadRtf(doc, R"({\rtf1\fs99999999999999 a\fs-5 b\fs0 c})");
    const int huge = FormatOf(doc, "a").font().pixelSize();
    EXPECT_GT(huge, 0);
    // The limit keeps an absurd \fs from asking the font engine for an enormous size.
    EXPECT_LE(huge, 4096);
    // Zero and negative sizes must come out positive as well, because QFont does not accept a
    // pixel size of 0 or less.
    EXPECT_GT(FormatOf(doc, "b").font().pixelSize(), 0);
    EXPECT_GT(FormatOf(doc, "c").font().pixelSize(), 0);
}

TEST(RtfReader, DeepNestingNeitherOverflowsNorHangs)
{
    // Deep enough that a reader using one level of call stack per brace would be likely to run out
    // of it.
    constexpr int kDepth = 100000;
    const std::string open = "{\\rtf1 " + std::string(kDepth, '{') + "\\b deep";
    QTextDocument unclosed;
    EXPECT_EQ(Load(unclosed, open), "deep");

    // Groups past the depth the reader keeps still close in order, so text
    // after them is read with the formatting of its own group.
    QTextDocument closed;
    // The 100000 closing braces match the inner groups and leave the \rtf1 group open for " flat".
    // If groups past the kept depth were not counted, these braces would close the wrong ones and
    // the \b of the innermost group could leak out.
    EXPECT_EQ(Load(closed, open + std::string(kDepth, '}') + " flat}"), "deep flat");
    EXPECT_NE(FormatOf(closed, " flat").fontWeight(), QFont::Bold);
}

} // namespace
