/*
 * Checks the two builders that produce the help and support texts by comparing their output with
 * complete expected strings, so a changed byte in the wording or the RTF markup fails a test. The
 * two RTF constants are opposites: each optional part of the help document stands in one of them
 * and is absent from the other. Names that contain RTF markup are checked another way, by loading
 * the built document into a rich edit control and reading back its plain text. The builders get
 * their inputs as arguments, so these tests need no supporter, main window or driver.
 */
#include "platform/comctrls.h"
#include "supporter/help_form.h"
#include "supporter/tech_form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The program's own layout: multi-port card, no installed-cards command.
const std::string kLayoutHelp =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Verdana;}}{\\colortbl\\red64\\green64\\blue64;\\red255\\green255\\blue64;\\red64\\green64\\blue255;\\red255\\green64\\blue64;}\\viewkind4\\uc1\\pard\\f0\\fs32\\cf0\r\n"
    "{\\b KELIX DPX-508 Series Settings Program}\\par\\par\\fs24\r\n"
    "This program will help you configure the option jumpers and settings associated with this product. You should have the product in-hand when first using this program.\\par\\par\r\n"
    "{\\cf1\\fs24\\b Yellow circles} provide information on configuring jumpers and switches.\\par\\par\r\n"
    "{\\cf2\\fs24\\b Blue circles} are informational only. They provide information on standard and optional features of the product family.\\par\\par\r\n"
    "{\\cf3\\fs24\\b Red circles} handle calibration and types of configuration that require actually controlling the hardware device. Run this settings program again once the card is installed. Repeat the {\\cf1 setup circles} (using the same settings) to configure this program, then perform the {\\cf3 calibration circles}.\\par\\par\r\n"
    "Mouse over the highlight circles to see configuration or information popups for {\\cf1 setup}, {\\cf2 features}, and {\\cf3 calibration}. Click a highlight circle to make its popup remain on-screen. You can have all or as many of these popups onscreen at the same time as you desire.\\par\\par\r\n"
    "{\\fs32\\b Note:} Make sure to set the jumpers for each option group \\emdash  the configuration options for each port are handled identically; this program only shows the setup once, but you need to perform this setup for each group of options on your device.\\par\\par\r\n"
    "}";

// Every optional part flipped: no " Series", no multi-port note, and the
// pointer to the installed-cards command.
const std::string kListingHelp =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Verdana;}}{\\colortbl\\red64\\green64\\blue64;\\red255\\green255\\blue64;\\red64\\green64\\blue255;\\red255\\green64\\blue64;}\\viewkind4\\uc1\\pard\\f0\\fs32\\cf0\r\n"
    "{\\b Acme QZ-9 Settings Program}\\par\\par\\fs24\r\n"
    "This program will help you configure the option jumpers and settings associated with this product. You should have the product in-hand when first using this program.\\par\\par\r\n"
    "{\\cf1\\fs24\\b Yellow circles} provide information on configuring jumpers and switches.\\par\\par\r\n"
    "{\\cf2\\fs24\\b Blue circles} are informational only. They provide information on standard and optional features of the product family.\\par\\par\r\n"
    "{\\cf3\\fs24\\b Red circles} handle calibration and types of configuration that require actually controlling the hardware device. Run this settings program again once the card is installed. Repeat the {\\cf1 setup circles} (using the same settings) to configure this program, then perform the {\\cf3 calibration circles}.\\par\\par\r\n"
    "Mouse over the highlight circles to see configuration or information popups for {\\cf1 setup}, {\\cf2 features}, and {\\cf3 calibration}. Click a highlight circle to make its popup remain on-screen. You can have all or as many of these popups onscreen at the same time as you desire.\\par\\par\r\n"
    "To see a list of QZ-9 cards installed, click \"Display QZ-9 Cards Installed\" under the File menu.\\par\\par\r\n"
    "}";

// Both calls set bSeries and MultiPort to the same value, so this test alone cannot tell those two
// apart. The next test sets bSeries without MultiPort and does.
TEST(HelpDocument, IsByteExactForTheLayoutAndItsOpposite)
{
    // The series word goes straight after the card name, and the port note follows the paragraph
    // about the mouse. The document ends with a closing brace and no line break after it.
    EXPECT_EQ(BuildHelpRtf({ .CompanyName = "KELIX", .CardName = "DPX-508", .bSeries = true, .MultiPort = true, .ListsCards = false }),
        kLayoutHelp);
    // The card name enters the last sentence twice. The quoted words repeat the caption of the
    // File menu command, so the sentence and the command have to change together.
    EXPECT_EQ(BuildHelpRtf({ .CompanyName = "Acme", .CardName = "QZ-9", .bSeries = false, .MultiPort = false, .ListsCards = true }),
        kListingHelp);
}

// An empty name removes only itself: the fixed spaces and words around it stay, and no part of the
// document is dropped.
TEST(HelpDocument, EmptyNamesLeaveTheirPlacesEmpty)
{
    const std::string rtf = BuildHelpRtf({ .CompanyName = "", .CardName = "", .bSeries = true, .MultiPort = false, .ListsCards = true });
    // The three spaces are the one that ends the \b control word, the one between company and card
    // name, and the one that begins " Series".
    EXPECT_NE(rtf.find("{\\b   Series Settings Program}"), std::string::npos);
    // Two spaces remain at each place where the card name would stand between two others.
    EXPECT_NE(rtf.find("To see a list of  cards installed, click \"Display  Cards Installed\""), std::string::npos);
}

// Names are text, not markup: braces, backslashes and letters beyond ASCII
// come out on the screen as typed.
TEST(HelpDocument, ShowsNamesWithRtfCharactersAsTyped)
{
    // The control lives on the stack, so it gets no owner that would delete it as well.
    TRichEdit rich(nullptr);
    // The company name holds a two-byte UTF-8 letter, both braces and a backslash; the card name
    // begins with the euro sign, whose code point is above 255. A hex escape runs on as long as
    // hex digits follow, so a new test name must not put a digit or a letter from a to f right
    // after one.
    rich.LoadRtf(BuildHelpRtf({ .CompanyName = "Gr\xC3\xBC{n}\\wald", .CardName = "\xE2\x82\xAC-8", .bSeries = true, .MultiPort = false, .ListsCards = true }));
    const std::string shown = rich.PlainText();
    // The title ends at the first \par, which the control gives back as "\r\n"; the raw line
    // breaks in the RTF source are not text. Cutting there leaves just the title to compare.
    EXPECT_EQ(shown.substr(0, shown.find("\r\n")), "Gr\xC3\xBC{n}\\wald \xE2\x82\xAC-8 Series Settings Program");
    // The card name is inserted at three places in this document, and it has to be escaped at each
    // one, not just in the title.
    EXPECT_NE(shown.find("To see a list of \xE2\x82\xAC-8 cards installed, click \"Display \xE2\x82\xAC-8 Cards Installed\" under the File menu."),
        std::string::npos);
}

// The company name is inserted twice and the call line once, both as plain text without any
// escaping.
TEST(SupportText, IsByteExact)
{
    // The call line follows "You can call us " directly, so it has to bring its own "at".
    EXPECT_EQ(BuildSupportText("KELIX", "at (555) 010-4477"),
        "There are several ways to get technical support. First and fastest is to skim the relevant sections of the "
        "manual. However, some questions require personal assistance, and KELIX stands ready to provide that help. "
        "You can call us at (555) 010-4477 for any of your product questions.\r\n\r\n"
        "In order to provide the best and fastest support possible, we ask that you be at your computer when you "
        "call, and have the KELIX product manual and Dravex CD at hand.");
    // As in the help text, empty arguments leave the spaces on both sides, which gives the double
    // spaces before "stands", "for" and "product".
    EXPECT_EQ(BuildSupportText("", ""),
        "There are several ways to get technical support. First and fastest is to skim the relevant sections of the "
        "manual. However, some questions require personal assistance, and  stands ready to provide that help. "
        "You can call us  for any of your product questions.\r\n\r\n"
        "In order to provide the best and fastest support possible, we ask that you be at your computer when you "
        "call, and have the  product manual and Dravex CD at hand.");
}

} // namespace
