// Runs with the complete stand-in driver library on the library path.

#include "supporter_fixture.h"

#include "platform/dynlib.h"
#include "platform/comctrls.h"
#include "platform/stdctrls.h"
#include "supporter/driver_library.h"
#include "supporter/help_form.h"
#include "supporter/pci_form.h"

#include <gtest/gtest.h>

#include <map>

using namespace supporter_test;

namespace {

// Sets the number that the driver library reports through GetNumCards. The number is held by the
// library and not by a supporter, so a test here that starts a supporter sets it first and doesn't
// rely on what an earlier test left.
void SetDriverCardCount(int32_t count)
{
    using TSetter = void (*)(int32_t);
    // The lookup yields an untyped address, so TSetter has to match the exported function exactly;
    // the compiler cannot check it.
    auto setter = reinterpret_cast<TSetter>(GetProcAddress(LoadLibraryByName("QXLWDM.dll"), "FakeSetNumCards"));
    // A failed ASSERT returns from this helper only. The calling test goes on with the count
    // unchanged.
    ASSERT_NE(setter, nullptr) << "the stand-in driver library is not on the library path";
    setter(count);
}

// Lines by card index; a card missing from the map gets an empty line.
TPCIEvent CardLines(std::map<int32_t, std::string> lines, std::vector<int32_t>* asked = nullptr)
{
    // The map is moved into the handler and lives as long as it does, but asked is a plain
    // pointer: the vector must outlive the last call of the handler.
    return TPCIEvent([lines = std::move(lines), asked](TObject*, int32_t cardIndex) {
        if (asked)
            asked->push_back(cardIndex);
        // The captured map is const inside the lambda, so the lookup uses find; operator[] would
        // not compile.
        auto it = lines.find(cardIndex);
        return it == lines.end() ? std::string() : it->second;
    });
}

// Needs the complete library: a single entry point that cannot be found fails the test and is
// named in the message.
TEST(DriverLibrary, CompleteLibraryIsLoadedWithEveryEntryPoint)
{
    SetDriverCardCount(2);
    LoadDriverLibrary();
    EXPECT_TRUE(DriverLoaded());
    for (std::string_view name : kDriverEntryPointNames)
        EXPECT_NE(DriverEntryPoint(name), nullptr) << name;
    EXPECT_EQ(GetNumCards(), 2);
    // The count is changed after loading, so the second answer shows that GetNumCards asks the
    // driver again and hands on a negative number unaltered.
    SetDriverCardCount(-1);
    EXPECT_EQ(GetNumCards(), -1);
}

// Follows one start from the driver's count through the handler to the memo, the header and the
// help text.
TEST(InstalledCards, ListsEachCardWithALineInCardOrder)
{
    MainWindow w;
    SetDriverCardCount(3);
    std::vector<int32_t> asked;
    // Card 1 has no entry, so the handler answers with an empty string. It is still asked for, but
    // adds no line: three questions give two lines.
    w.Supporter->OnGetCardString = CardLines({ { 0, "DPX-508 at 300" }, { 2, "DPX-508 at 2F8" } }, &asked);
    // Installed before Startup, so that a message box would be answered and recorded; the empty
    // record at the end then proves that none opened.
    BoxAnswerer boxes;
    w.Supporter->Startup();

    TPCIForm* form = w.Supporter->PCIForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(asked, (std::vector<int32_t> { 0, 1, 2 }));
    EXPECT_EQ(form->PCIMemo->Lines().Lines(), (std::vector<std::string> { "DPX-508 at 300", "DPX-508 at 2F8" }));
    // One line that isn't empty is enough for the usual header; the missing line of card 1 doesn't
    // matter.
    EXPECT_EQ(w.Supporter->HeaderLabel()->Caption(), "DPX-508 Series Settings Program");
    // The main form owns the window, so deleting the form deletes the window too.
    EXPECT_EQ(form->Owner(), w.Form);
    EXPECT_EQ(form->Name(), "PCIForm");
    EXPECT_EQ(form->Caption(), "DPX-508 Cards installed");
    EXPECT_EQ(form->FormStyle(), fsStayOnTop);
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(form->PCIMemo->ReadOnly());
    EXPECT_EQ(form->PCIMemo->Font().Name(), "Tahoma");
    EXPECT_EQ(form->PCIMemo->Font().Size(), 10);
    EXPECT_EQ(form->PCIMemo->Font().Style(), fsBold);
    EXPECT_TRUE(DriverLoaded());
    EXPECT_TRUE(boxes.Asked.empty());

    // Assigning the handler also switches on the sentence about the File menu in the help text.
    const std::string shown = w.Supporter->HelpForm()->HelpRich->PlainText();
    EXPECT_NE(shown.find("To see a list of DPX-508 cards installed, click \"Display DPX-508 Cards Installed\" under the File menu."),
        std::string::npos);
}

TEST(InstalledCards, NoCardFoundWhenTheDriverCountsNoneOrEveryLineIsEmpty)
{
    struct Case {
        int32_t Count;
        std::map<int32_t, std::string> Lines;
    };
    // The first two cases hold a line for card 0 that would turn up in the memo if the handler
    // were asked despite a count of 0 or -1. In the third, two cards are asked for and both
    // answers are empty.
    const Case cases[] = {
        { 0, { { 0, "never asked" } } },
        { -1, { { 0, "never asked" } } },
        { 2, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Count);
        // Startup does its work once per supporter, so each case needs a new main window.
        MainWindow w;
        SetDriverCardCount(c.Count);
        w.Supporter->OnGetCardString = CardLines(c.Lines);
        w.Supporter->Startup();
        EXPECT_EQ(w.Supporter->PCIForm()->PCIMemo->Lines().Lines(), std::vector<std::string> { "No Card Found" });
        EXPECT_EQ(w.Supporter->HeaderLabel()->Caption(), "No DPX-508 Series Card Found");
    }
}

// The help window is due 100 ms after the activation, not 100 ms after a
// build that may take a while: the timer already runs while the windows are
// built and the cards are asked for.
TEST(InstalledCards, AreAskedForWhileTheHelpTimerRuns)
{
    MainWindow w;
    SetDriverCardCount(1);
    std::vector<bool> timerRunning;
    // The handler looks at the timer in the middle of Startup, which a check after the call could
    // not do.
    w.Supporter->OnGetCardString = TPCIEvent([&](TObject*, int32_t) {
        timerRunning.push_back(w.Supporter->TimerRunning());
        return std::string("a card");
    });
    w.Supporter->Startup();
    // A single true says both that the one card was asked for once and that the timer was already
    // running then.
    EXPECT_EQ(timerRunning, std::vector<bool> { true });
}

TEST(InstalledCards, HeaderWordingFollowsCardNameSeriesAndOutcome)
{
    struct Case {
        bool UseCardNameB;
        bool Series;
        bool Handler;
        int32_t Count;
        const char* Header;
    };
    // The first three cases have no handler, so the count of 0 is never turned into a "No ...
    // Found" header. When nothing is found, the word "Card" comes and goes with "Series": "No
    // DPX-508 Series Card Found", but "No DPX-508 Found".
    const Case cases[] = {
        { false, true, false, 0, "DPX-508 Series Settings Program" },
        { false, false, false, 0, "DPX-508 Settings Program" },
        { true, true, false, 0, "QZ-9 Series Settings Program" },
        { false, true, true, 1, "DPX-508 Series Settings Program" },
        { true, false, true, 1, "QZ-9 Settings Program" },
        { false, true, true, 0, "No DPX-508 Series Card Found" },
        { false, false, true, 0, "No DPX-508 Found" },
        { true, true, true, 0, "No QZ-9 Series Card Found" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Header);
        MainWindow w;
        SetDriverCardCount(c.Count);
        // The second name is set in every case, so it is the flag alone that chooses between the
        // names.
        w.Supporter->SetCardNameB("QZ-9");
        w.Supporter->SetUseCardNameB(c.UseCardNameB);
        w.Supporter->SetbSeries(c.Series);
        if (c.Handler)
            w.Supporter->OnGetCardString = CardLines({ { 0, "a card" } });
        w.Supporter->Startup();
        EXPECT_EQ(w.Supporter->HeaderLabel()->Caption(), c.Header);
    }
}

// The command is inserted at index 0 and pushes Exit to index 1.
TEST(InstalledCards, CommandGoesFirstInTheFileMenuAndShowsTheWindow)
{
    MainWindow w;
    SetDriverCardCount(1);
    w.Supporter->SetCardNameB("QZ-9");
    w.Supporter->SetUseCardNameB(true);
    w.Supporter->OnGetCardString = CardLines({ { 0, "a card" } });
    w.Supporter->Startup();

    ASSERT_EQ(w.File->Count(), 2);
    TMenuItem* command = w.File->Items(0);
    EXPECT_EQ(w.File->Items(1), w.Exit);
    EXPECT_EQ(command->Name(), "DisplayPCI");
    EXPECT_EQ(command->Owner(), w.File);
    EXPECT_EQ(command->Caption(), "Display QZ-9 Cards Installed");
    EXPECT_EQ(w.Supporter->PCIForm()->Caption(), "QZ-9 Cards installed");

    TPCIForm* form = w.Supporter->PCIForm();
    // Startup has already shown the window, so it is closed first; otherwise the click on the
    // command would prove nothing.
    form->CloseButton->Click();
    EXPECT_FALSE(form->Visible());
    command->Click();
    EXPECT_TRUE(form->Visible());
    // Closing only hides the window, so the list is still there when it comes back.
    EXPECT_EQ(form->PCIMemo->Lines().Lines(), std::vector<std::string> { "a card" });
}

// The File menu is recognised by its exact caption, "&File": a missing ampersand or a small letter
// is enough to miss it. Then just the menu command is left out.
TEST(InstalledCards, WithoutAnExactFileMenuTheWindowIsStillBuilt)
{
    const MainWindowOptions cases[] = {
        { .WithMenu = true, .FileCaption = "File" },
        { .WithMenu = true, .FileCaption = "&file" },
        { .WithMenu = false },
    };
    for (const MainWindowOptions& options : cases) {
        // The case without a menu keeps the default caption, so its trace reads "&File".
        SCOPED_TRACE(options.FileCaption);
        MainWindow w(options);
        SetDriverCardCount(1);
        w.Supporter->OnGetCardString = CardLines({ { 0, "a card" } });
        w.Supporter->Startup();
        // File is null when the window was built without a menu. Otherwise Exit must still be its
        // only item.
        if (w.File) {
            EXPECT_EQ(w.File->Count(), 1);
        }
        ASSERT_NE(w.Supporter->PCIForm(), nullptr);
        EXPECT_TRUE(w.Supporter->PCIForm()->Visible());
        EXPECT_EQ(w.Supporter->PCIForm()->PCIMemo->Lines().Lines(), std::vector<std::string> { "a card" });
    }
}

TEST(InstalledCards, AHugeCountIsCutAndTheListSaysSo)
{
    MainWindow w;
    // This is the largest int32_t. A loop up to it would ask the handler more than two billion
    // times.
    SetDriverCardCount(2147483647);
    int32_t asked = 0;
    w.Supporter->OnGetCardString = TPCIEvent([&asked](TObject*, int32_t cardIndex) {
        ++asked;
        return "card " + std::to_string(cardIndex);
    });
    w.Supporter->Startup();

    EXPECT_EQ(asked, kMaxListedCards);
    const std::vector<std::string>& lines = w.Supporter->PCIForm()->PCIMemo->Lines().Lines();
    // The extra line is the notice, which comes after the listed cards and isn't counted against
    // the limit.
    ASSERT_EQ(lines.size(), std::size_t(kMaxListedCards) + 1);
    EXPECT_EQ(lines.front(), "card 0");
    EXPECT_EQ(lines[kMaxListedCards - 1], "card " + std::to_string(kMaxListedCards - 1));
    // The limit is written out as 64 here, so changing kMaxListedCards means changing this text
    // too.
    EXPECT_EQ(lines.back(), "The driver reports 2147483647 cards; only the first 64 are listed.");
    EXPECT_EQ(w.Supporter->HeaderLabel()->Caption(), "DPX-508 Series Settings Program");
}

TEST(InstalledCards, HugeLinesAreCutOnce)
{
    MainWindow w;
    SetDriverCardCount(2);
    // 1 << 20 is 1,048,576 characters.
    const std::string megabyte(1 << 20, 'x');
    w.Supporter->OnGetCardString = CardLines({ { 0, megabyte }, { 1, megabyte } });
    w.Supporter->Startup();
    // The ellipsis comes on top of the limit, so a shortened line is one character longer than
    // kMaxCardLineLength.
    const std::string shown = std::string(kMaxCardLineLength, 'x') + "\u2026";
    EXPECT_EQ(w.Supporter->PCIForm()->PCIMemo->Lines().Lines(), (std::vector<std::string> { shown, shown }));
}

TEST(InstalledCards, CardLinesAreShownSafely)
{
    const std::string longest(kMaxCardLineLength, 'x');
    std::string accents;
    // Each of these letters takes two bytes in UTF-8, and there are five more of them than fit.
    // The limit counts characters, so the expected text is cut after 2 * kMaxCardLineLength bytes.
    for (std::size_t i = 0; i < kMaxCardLineLength + 5; ++i)
        accents += "\u00E9";
    // Each stray byte becomes its own U+FFFD, so FF FE gives two, and a lead byte without its
    // second byte gives one. Each control character becomes one space: CR LF turns into two, while
    // C2 85 is a single character in two bytes and turns into one.
    const struct {
        const char* name;
        std::string line, shown;
    } cases[] = {
        { "plain", "DPX-508 at 300", "DPX-508 at 300" },
        { "as long as shown", longest, longest },
        { "one character too long", longest + "y", longest + "\u2026" },
        { "cut between characters, not bytes", accents, accents.substr(0, 2 * kMaxCardLineLength) + "\u2026" },
        { "not UTF-8", "DPX\xFF\xFE-508", "DPX\uFFFD\uFFFD-508" },
        { "a character cut short", "at 300\xC3", "at 300\uFFFD" },
        { "control characters", "a\r\nb\tc\x7F\xC2\x85", "a  b c  " },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownCardLine(c.line), c.shown) << c.name;
}

} // namespace
