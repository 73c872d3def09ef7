/*
 * Checks when the supporter's timer runs and what its tick does. It has two reasons to run, a help
 * window still due and a calibration in progress, and stops when neither is left. Some tests let
 * the event loop deliver the tick; another calls the tick directly and needs no waiting.
 */
#include "supporter_fixture.h"

#include "platform/utility_window.h"
#include "supporter/help_form.h"

#include <gtest/gtest.h>

#include <memory>

using namespace supporter_test;
using namespace std::chrono_literals;

namespace {

TEST(SupporterTimer, ShowsTheHelpWindowOnceAbout100msAfterStartup)
{
    MainWindow w;
    // Due 100 ms after the start, however long the build took.
    const auto started = std::chrono::steady_clock::now();
    w.Supporter->Startup();
    THelpForm* help = w.Supporter->HelpForm();
    EXPECT_FALSE(help->Visible());

    ASSERT_TRUE(ProcessUntil([&] { return help->Visible(); }));
    // The limit is 90 ms and not 100, which leaves room for a tick that comes slightly early.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 90ms);
    EXPECT_FALSE(w.Supporter->HelpPending());
    EXPECT_FALSE(w.Supporter->TimerRunning());

    help->Hide();
    // Three times the delay, enough for a repeated tick to show the window again.
    ProcessFor(300ms);
    EXPECT_FALSE(help->Visible());
}

TEST(SupporterTimer, RunsExactlyWhileHelpIsPendingOrCalibrating)
{
    MainWindow w;
    TSetupSupporter& sup = *w.Supporter;
    EXPECT_FALSE(sup.TimerRunning());

    sup.SetCalibrating(true);
    EXPECT_TRUE(sup.TimerRunning());
    sup.SetCalibrating(false);
    EXPECT_FALSE(sup.TimerRunning());

    sup.Startup();
    EXPECT_TRUE(sup.TimerRunning());
    sup.SetCalibrating(true);
    sup.SetCalibrating(false);
    EXPECT_TRUE(sup.TimerRunning()) << "the help window is still due";

    sup.SetCalibrating(true);
    // This tick uses up the help but must leave the timer on for the calibration.
    sup.TimerTick();
    EXPECT_FALSE(sup.HelpPending());
    EXPECT_TRUE(sup.HelpForm()->Visible());
    EXPECT_TRUE(sup.TimerRunning()) << "a calibration run is on";
    sup.SetCalibrating(false);
    EXPECT_FALSE(sup.TimerRunning());
}

TEST(SupporterTimer, RefusedTimerRaisesAndStartsNoRun)
{
    MainWindow w;
    TUtilityWindow::RefuseTimersForTesting(true);
    try {
        w.Supporter->SetCalibrating(true);
        ADD_FAILURE() << "a refused timer must raise";
    } catch (const EOutOfResources& e) {
        EXPECT_STREQ(e.what(), "Not enough timers available");
    }
    TUtilityWindow::RefuseTimersForTesting(false);
    // The state changes only once the timer has been obtained, so a refusal leaves calibration
    // off.
    EXPECT_FALSE(w.Supporter->Calibrating());
    EXPECT_FALSE(w.Supporter->TimerRunning());

    w.Supporter->SetCalibrating(true);
    EXPECT_TRUE(w.Supporter->TimerRunning());
}

TEST(SupporterTimer, MainWindowGoneBeforeTheFirstTickShowsNothing)
{
    auto w = std::make_unique<MainWindow>();
    w->Supporter->Startup();
    const int forms = Screen->FormCount();
    // Deletes the form with its supporter and windows while the tick is still due; the wait that
    // follows gives a leftover timer time to fire.
    w.reset();
    ProcessFor(300ms);
    EXPECT_LT(Screen->FormCount(), forms);
    for (int i = 0; i < Screen->FormCount(); ++i)
        EXPECT_FALSE(Screen->Forms(i)->ClassNameIs("THelpForm"));
}

} // namespace
