/*
 * Drives a supporter's calibration run and checks the effect on the registered controls, the
 * reading handler and the message boxes. A test sets its handlers before SetCalibrating(true),
 * since each tick then runs one cycle: the begin handler, the reading of every channel, and the
 * list lines. A cycle in which no channel reads well, or which fails, stops the timer before a box
 * is shown, and the answer or the failure decides whether the run goes on. Some tests call
 * TimerTick themselves for an exact number of cycles, while others process messages and let the
 * real timer tick.
 */
#include "supporter_fixture.h"

#include "platform/stdctrls.h"

#include <gtest/gtest.h>

using namespace supporter_test;
using namespace std::chrono_literals;

namespace {

// A calibration page: a result list with room for every channel, a run
// button that currently reads "Stop", and a hint hidden while a run is on.
struct CalibPage {
    // A cycle writes to existing lines by index and adds none, so listItems must be at least the
    // channel count. The text "empty" shows later which lines were never written.
    explicit CalibPage(TForm* owner, int listItems = 8)
    {
        ResultList = new TComboBox(owner);
        for (int i = 0; i < listItems; ++i)
            ResultList->Items().Add("empty");
        RunButton = new TButton(owner);
        RunButton->SetCaption("Stop");
        // The handler captures this, so a page must not be copied or moved while its button can
        // still be clicked.
        RunButton->OnClick = TNotifyEvent([this](TObject*) { ++StopClicks; });
        Hint = new TLabel(owner);
    }
    // Hands over the addresses of the members, not the controls they point to, so the page must
    // stay in place while the supporter uses the entry.
    void Register(TSetupSupporter& sup) { sup.AddCalibEntry(&ResultList, &RunButton, &Hint); }

    TComboBox* ResultList { nullptr };
    TButton* RunButton { nullptr };
    TControl* Hint { nullptr };
    int StopClicks { 0 };
};

// Reads channel n as "v<n>"; only the channels in good read sensibly.
TCalibEvent Readings(std::vector<int> good, std::vector<int>* read = nullptr)
{
    // The flag is only ever cleared, so one good channel is enough for the whole cycle: with good
    // = { 5 }, channels 0 to 4 leave it alone, 5 clears it, and 6 and 7 keep it cleared. With an
    // empty good it stays as the caller set it. The read vector is held by pointer and must
    // outlive the handler.
    return TCalibEvent([good, read](TObject*, uint8_t channel, bool& itsAllBad) {
        if (read)
            read->push_back(channel);
        if (std::find(good.begin(), good.end(), channel) != good.end())
            itsAllBad = false;
        return "v" + std::to_string(channel);
    });
}

// Compared in full, so a change to any flag shows. MB_DEFBUTTON2 makes Cancel the default button.
constexpr unsigned kFailureFlags = MB_RETRYCANCEL | MB_ICONWARNING | MB_DEFBUTTON2 | MB_SETFOREGROUND | MB_TOPMOST;

TEST(Calibration, AGoodChannelKeepsTheRunGoingAndEveryListShowsEveryChannel)
{
    MainWindow w;
    CalibPage first(w.Form), second(w.Form);
    first.Register(*w.Supporter);
    second.Register(*w.Supporter);
    int begun = 0;
    w.Supporter->SetOnBeginCalib(TNotifyEvent([&](TObject* sender) {
        EXPECT_EQ(sender, w.Supporter);
        ++begun;
    }));
    std::vector<int> read;
    w.Supporter->OnGetCalibString = Readings({ 5 }, &read);
    BoxAnswerer boxes;

    w.Supporter->SetCalibrating(true);
    w.Supporter->TimerTick();
    w.Supporter->TimerTick();

    // The begin handler runs for each cycle, not once for each run.
    EXPECT_EQ(begun, 2);
    // Two lists are registered, yet two cycles give 16 readings, not 32: a channel is read once
    // and its text goes to both lists.
    EXPECT_EQ(read, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_TRUE(boxes.Asked.empty());
    EXPECT_TRUE(w.Supporter->Calibrating());
    EXPECT_TRUE(w.Supporter->TimerRunning());
    for (CalibPage* page : { &first, &second }) {
        EXPECT_EQ(page->ResultList->Items()[0], "Channel 0\tv0");
        EXPECT_EQ(page->ResultList->Items()[7], "Channel 7\tv7");
        EXPECT_FALSE(page->Hint->Visible());
        EXPECT_EQ(page->RunButton->Caption(), "Stop");
    }
}

TEST(Calibration, AllBadAsksToRetryWithTheRunPaused)
{
    for (const int answer : { IDRETRY, IDCANCEL }) {
        SCOPED_TRACE(answer);
        MainWindow w;
        CalibPage page(w.Form);
        page.Register(*w.Supporter);
        int started = 0;
        w.Supporter->OnStartButtonClick = TNotifyEvent([&](TObject*) { ++started; });
        w.Supporter->OnGetCalibString = Readings({});
        BoxAnswerer boxes({ answer });
        // Checked while the box is open, because a tick during that time would start another cycle
        // and could open a second box.
        boxes.WhileShown = [&](const TMessageBoxRequest&) {
            EXPECT_FALSE(w.Supporter->Calibrating());
            EXPECT_FALSE(w.Supporter->TimerRunning());
        };

        w.Supporter->SetCalibrating(true);
        w.Supporter->TimerTick();

        // An assertion, not an expectation, since the lines below index Asked[0].
        ASSERT_EQ(boxes.Asked.size(), 1u);
        EXPECT_EQ(boxes.Asked[0].Text,
            "Total A/D failure. The card may not be installed, or it may be installed at a different base address.");
        EXPECT_EQ(boxes.Asked[0].Caption, "Total A/D failure");
        EXPECT_EQ(boxes.Asked[0].Flags, kFailureFlags);
        // The readings are written to the list even when all of them are bad.
        EXPECT_EQ(page.ResultList->Items()[3], "Channel 3\tv3");
        const bool retried = answer == IDRETRY;
        EXPECT_EQ(w.Supporter->Calibrating(), retried);
        EXPECT_EQ(w.Supporter->TimerRunning(), retried);
        EXPECT_EQ(page.RunButton->Caption(), retried ? "Stop" : "Start");
        // The click reveals which handler the button now holds. After Cancel it is
        // OnStartButtonClick, so started is 1 and StopClicks 0; after Retry the page's own handler
        // is still there and the counts are reversed.
        page.RunButton->Click();
        EXPECT_EQ(started, retried ? 0 : 1);
        EXPECT_EQ(page.StopClicks, retried ? 1 : 0);
    }
}

TEST(Calibration, WithoutChangeButtonsEndingARunLeavesTheButtonsAlone)
{
    MainWindow w;
    CalibPage page(w.Form);
    page.Register(*w.Supporter);
    w.Supporter->SetChangeButtons(false);
    w.Supporter->OnStartButtonClick = TNotifyEvent([](TObject*) { ADD_FAILURE() << "the button kept its handler"; });
    w.Supporter->OnGetCalibString = Readings({});
    BoxAnswerer boxes({ IDCANCEL });

    w.Supporter->SetCalibrating(true);
    w.Supporter->TimerTick();

    EXPECT_FALSE(w.Supporter->Calibrating());
    EXPECT_EQ(page.RunButton->Caption(), "Stop");
    page.RunButton->Click();
    EXPECT_EQ(page.StopClicks, 1);
}

TEST(Calibration, MissingReadingHandlerEndsTheRunWithAnError)
{
    MainWindow w;
    CalibPage page(w.Form);
    page.Register(*w.Supporter);
    int begun = 0;
    w.Supporter->SetOnBeginCalib(TNotifyEvent([&](TObject*) { ++begun; }));
    BoxAnswerer boxes;
    boxes.WhileShown = [&](const TMessageBoxRequest&) { EXPECT_FALSE(w.Supporter->TimerRunning()); };

    w.Supporter->SetCalibrating(true);
    w.Supporter->TimerTick();

    // The begin handler has already run by the time the missing reading handler is noticed.
    EXPECT_EQ(begun, 1);
    ASSERT_EQ(boxes.Asked.size(), 1u);
    EXPECT_EQ(boxes.Asked[0].Text, "Error: calibration begun, but OnGetCalibString isn't assigned.");
    EXPECT_EQ(boxes.Asked[0].Caption, "OnGetCalibString Not Assigned");
    EXPECT_EQ(boxes.Asked[0].Flags, MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST);
    EXPECT_FALSE(w.Supporter->Calibrating());
    EXPECT_EQ(page.RunButton->Caption(), "Start");
    EXPECT_TRUE(page.Hint->Visible());
    EXPECT_EQ(page.ResultList->Items()[0], "empty");
}

TEST(Calibration, EntriesAreLookedUpThroughTheirVariablesAtEveryUse)
{
    MainWindow w;
    CalibPage page(w.Form);
    TComboBox* list = nullptr;
    TButton* button = nullptr;
    TControl* hint = nullptr;
    // The variables are still null here; the entry keeps their addresses, so later assignments
    // reach it.
    w.Supporter->AddCalibEntry(&list, &button, &hint);
    w.Supporter->OnGetCalibString = Readings({ 0 });

    // Nothing held yet: nothing to hide or fill, and no failure.
    w.Supporter->SetCalibrating(true);
    w.Supporter->TimerTick();

    list = page.ResultList;
    hint = page.Hint;
    button = page.RunButton;
    w.Supporter->TimerTick();
    EXPECT_EQ(page.ResultList->Items()[2], "Channel 2\tv2");
    // The hint was null when the run began, so it is the later tick that hid it.
    EXPECT_FALSE(page.Hint->Visible());
    w.Supporter->ResetButtons();
    EXPECT_EQ(page.RunButton->Caption(), "Start");
}

TEST(Calibration, ChannelsSetHowManyLinesACycleWrites)
{
    MainWindow w;
    // Three items fit only because the channel count is lowered to match; the default of eight
    // would run past the end of the list.
    CalibPage page(w.Form, 3);
    page.Register(*w.Supporter);
    w.Supporter->SetChannels(3);
    std::vector<int> read;
    w.Supporter->OnGetCalibString = Readings({ 0 }, &read);
    w.Supporter->SetCalibrating(true);
    w.Supporter->TimerTick();
    EXPECT_EQ(read, (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(page.ResultList->Items()[2], "Channel 2\tv2");

    // A run reads at least one channel.
    w.Supporter->SetChannels(0);
    EXPECT_EQ(w.Supporter->Channels(), 1);
}

// A failing cycle is reported once, not on every tick while its report is
// open, and the run ends as it does after a failed reading.
TEST(Calibration, FailingCycleIsReportedOnceAndEndsTheRun)
{
    struct Case {
        const char* Name;
        int ListItems;
        std::function<void(TSetupSupporter&)> Arrange;
        const char* Report;
    };
    const Case cases[] = {
        { "handler raises", 8,
            [](TSetupSupporter& sup) {
                // The return type is spelled out because a body that only throws would be deduced
                // as void. The report adds a full stop to the exception's text.
                sup.OnGetCalibString = TCalibEvent([](TObject*, uint8_t, bool&) -> std::string { throw Exception("no card answers"); });
            },
            "no card answers." },
        { "handler raises a value that is no exception", 8,
            [](TSetupSupporter& sup) {
                sup.OnGetCalibString = TCalibEvent([](TObject*, uint8_t, bool&) -> std::string { throw 7; });
            },
            "An unexpected error occurred." },
        { "list too short", 5, [](TSetupSupporter& sup) { sup.OnGetCalibString = Readings({ 0 }); }, "List index out of bounds (5)." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MainWindow w;
        CalibPage page(w.Form, c.ListItems);
        page.Register(*w.Supporter);
        c.Arrange(*w.Supporter);
        BoxAnswerer boxes;
        boxes.WhileShown = [&](const TMessageBoxRequest&) {
            EXPECT_FALSE(w.Supporter->Calibrating());
            EXPECT_FALSE(w.Supporter->TimerRunning());
        };

        w.Supporter->SetCalibrating(true);
        ASSERT_TRUE(ProcessUntil([&] { return !boxes.Asked.empty(); }));
        // Leaves time for further ticks, so that a repeated report would show up in the count
        // below.
        ProcessFor(250ms);

        ASSERT_EQ(boxes.Asked.size(), 1u);
        EXPECT_EQ(boxes.Asked[0].Text, c.Report);
        EXPECT_EQ(boxes.Asked[0].Flags & MB_ICONERROR, MB_ICONERROR);
        EXPECT_FALSE(w.Supporter->Calibrating());
        EXPECT_EQ(page.RunButton->Caption(), "Start");
    }
}

TEST(Calibration, AfterRetryTheNextCycleComesWithTheNextTick)
{
    MainWindow w;
    int cycles = 0;
    w.Supporter->SetOnBeginCalib(TNotifyEvent([&](TObject*) { ++cycles; }));
    w.Supporter->OnGetCalibString = Readings({});
    // The answers are used in order: Retry lets one more cycle run, and Cancel on its box ends the
    // run. No entry is registered, as a cycle works without one.
    BoxAnswerer boxes({ IDRETRY, IDCANCEL });

    w.Supporter->SetCalibrating(true);
    ASSERT_TRUE(ProcessUntil([&] { return boxes.Asked.size() == 2; }));
    EXPECT_EQ(cycles, 2);
    // After Cancel the count must stay at two, however long messages are processed.
    ProcessFor(250ms);
    EXPECT_EQ(cycles, 2);
    EXPECT_FALSE(w.Supporter->Calibrating());
}

} // namespace
