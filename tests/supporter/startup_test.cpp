/*
 * Runs Startup on a supporter in a main window and checks what exists afterwards: the header
 * label, the hidden help and support windows with their texts, and the timer that will show the
 * help. Startup has to be safe to repeat, so a second call must add nothing, and a call that
 * throws must leave the main window as it was and let the next one succeed. Counts of the main
 * form's components and controls reveal anything doubled or left over. The driver library is
 * shared by the whole process, so its state is compared with that at the start of the test and not
 * with fixed values.
 */
#include "supporter_fixture.h"

#include "platform/comctrls.h"
#include "platform/dynlib.h"
#include "platform/stdctrls.h"
#include "platform/utility_window.h"
#include "supporter/driver_library.h"
#include "supporter/help_form.h"
#include "supporter/tech_form.h"

#include <gtest/gtest.h>

using namespace supporter_test;

namespace {

// Looks only at the components the owner holds directly, which is where Startup puts its label and
// windows. Each matching name adds one, so a window built twice gives 2.
int ComponentsNamed(const TComponent& owner, const std::string& name)
{
    int count = 0;
    for (int i = 0; i < owner.ComponentCount(); ++i)
        count += owner.Components(i)->Name() == name;
    return count;
}

// Gives -1 if the counting function cannot be found. Callers compare two results with each other,
// so the number itself carries no meaning.
int32_t DriverCountCalls()
{
    using TCalls = int32_t (*)();
    auto calls = reinterpret_cast<TCalls>(GetProcAddress(LoadLibraryByName("QXLWDM.dll"), "FakeGetNumCardsCalls"));
    return calls ? calls() : -1;
}

TEST(Startup, BuildsHeaderAndHiddenWindowsForTheLayout)
{
    MainWindow w;
    // Read before Startup, because earlier tests in the same process may already have called or
    // loaded the driver.
    const int32_t callsBefore = DriverCountCalls();
    const bool loadedBefore = DriverLoaded();

    w.Supporter->Startup();

    TLabel* header = w.Supporter->HeaderLabel();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->Owner(), w.Form);
    EXPECT_EQ(header->Parent(), w.Form);
    EXPECT_EQ(header->Name(), "HeaderLabel");
    EXPECT_EQ(header->Caption(), "DPX-508 Series Settings Program");
    EXPECT_EQ(header->Align(), alTop);
    EXPECT_EQ(header->Alignment(), taCenter);
    EXPECT_EQ(header->Font().Name(), "Tahoma");
    EXPECT_EQ(header->Font().Size(), 18);
    EXPECT_EQ(header->Font().Style(), fsBold);
    EXPECT_EQ(header->Font().Color(), clBlack);
    // Top alignment puts the label in the corner of the form and stretches it over the full client
    // width.
    EXPECT_EQ(header->BoundsRect().Left, 0);
    EXPECT_EQ(header->BoundsRect().Top, 0);
    EXPECT_EQ(header->Width(), w.Form->ClientWidth());

    THelpForm* help = w.Supporter->HelpForm();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->Owner(), w.Form);
    EXPECT_EQ(help->Name(), "HelpForm");
    EXPECT_EQ(help->Caption(), "Instructions for Settings utility");
    EXPECT_EQ(help->FormStyle(), fsStayOnTop);
    // Startup only builds the help window; the timer shows it later.
    EXPECT_FALSE(help->Visible());
    EXPECT_EQ(help->HelpLabel->Caption(), "How to use this program");
    EXPECT_EQ(help->HelpLabel->Font().Name(), "Verdana");
    EXPECT_EQ(help->HelpLabel->Font().Size(), 12);
    EXPECT_EQ(help->HelpLabel->Font().Style(), fsBold);
    EXPECT_EQ(help->HelpRich->Color(), RGB(221, 221, 221));
    EXPECT_TRUE(help->HelpRich->ReadOnly());
    const std::string shown = help->HelpRich->PlainText();
    EXPECT_EQ(shown.substr(0, shown.find("\r\n")), "KELIX DPX-508 Series Settings Program");
    // The fixture sets MultiPort, which brings in the note, and assigns no card handler, which
    // keeps the sentence about installed cards out.
    EXPECT_NE(shown.find("Note:"), std::string::npos);
    EXPECT_EQ(shown.find("Cards Installed"), std::string::npos);
    EXPECT_EQ(help->StartButton->Caption(), "Start");
    // Start is both the default and the cancel button, so Enter and Escape do the same as a click.
    EXPECT_EQ(help->DefaultButton(), help->StartButton);
    EXPECT_EQ(help->CancelButton(), help->StartButton);

    TTechForm* tech = w.Supporter->TechForm();
    ASSERT_NE(tech, nullptr);
    EXPECT_EQ(tech->Owner(), w.Form);
    EXPECT_EQ(tech->Name(), "TechForm");
    EXPECT_EQ(tech->Caption(), "Technical Support");
    EXPECT_EQ(tech->FormStyle(), fsStayOnTop);
    EXPECT_FALSE(tech->Visible());
    EXPECT_TRUE(tech->TechMemo->ReadOnly());
    // The blank line between the two paragraphs of the support text counts as a line of its own,
    // which makes three.
    ASSERT_EQ(tech->TechMemo->Lines().Count(), 3);
    EXPECT_EQ(tech->TechMemo->Lines()[0].substr(0, 20), "There are several wa");
    EXPECT_EQ(tech->TechMemo->Lines()[1], "");
    EXPECT_NE(tech->TechMemo->Lines()[0].find("(555) 010-4477"), std::string::npos);
    EXPECT_EQ(tech->CloseButton->Caption(), "Close");
    EXPECT_EQ(tech->CancelButton(), tech->CloseButton);
    // Unlike Start in the help window, Close answers to Escape only.
    EXPECT_EQ(tech->DefaultButton(), nullptr);

    // Without a card-listing handler nothing of the installed-cards part
    // exists and the driver library is left alone.
    EXPECT_EQ(w.Supporter->PCIForm(), nullptr);
    ASSERT_EQ(w.File->Count(), 1);
    EXPECT_EQ(w.File->Items(0), w.Exit);
    EXPECT_EQ(DriverCountCalls(), callsBefore);
    EXPECT_EQ(DriverLoaded(), loadedBefore);

    // The help is still due, and that alone keeps the timer running.
    EXPECT_TRUE(w.Supporter->HelpPending());
    EXPECT_TRUE(w.Supporter->TimerRunning());
}

TEST(Startup, UsesCardNameBEverywhereWhenAskedTo)
{
    MainWindow w;
    // Replaces the fixture's first name with one that must not appear, so a place that still reads
    // it gives itself away.
    w.Supporter->SetCardNameA("WRONG-A");
    w.Supporter->SetCardNameB("QZ-9");
    w.Supporter->SetUseCardNameB(true);
    w.Supporter->Startup();

    EXPECT_EQ(w.Supporter->CardName(), "QZ-9");
    EXPECT_EQ(w.Supporter->HeaderLabel()->Caption(), "QZ-9 Series Settings Program");
    EXPECT_EQ(w.Supporter->HelpForm()->HelpRich->PlainText().find("WRONG-A"), std::string::npos);
    EXPECT_NE(w.Supporter->HelpForm()->HelpRich->PlainText().find("KELIX QZ-9 Series"), std::string::npos);
}

TEST(Startup, RunsOnlyOnce)
{
    MainWindow w;
    w.Supporter->Startup();
    // The pointer is kept because a rebuilt window could have the same name; only the same address
    // shows that it was left alone.
    THelpForm* help = w.Supporter->HelpForm();
    w.Supporter->Startup();

    EXPECT_EQ(ComponentsNamed(*w.Form, "HeaderLabel"), 1);
    EXPECT_EQ(ComponentsNamed(*w.Form, "HelpForm"), 1);
    EXPECT_EQ(ComponentsNamed(*w.Form, "TechForm"), 1);
    EXPECT_EQ(w.Supporter->HelpForm(), help);
}

// A start that fails is tried again at the next activation; the retry must
// not stack a second header label and second windows on the first ones.
TEST(Startup, FailedStartLeavesNothingBehindForTheRetry)
{
    MainWindow w;
    // With a handler, a start that succeeds also builds the cards window and the menu command, so
    // the checks below cover these as well.
    w.Supporter->OnGetCardString = TPCIEvent([](TObject*, int32_t) { return std::string("card"); });
    const int controlsBefore = w.Form->ControlCount();
    const int componentsBefore = w.Form->ComponentCount();
    BoxAnswerer boxes;

    // The switch is static and acts on every utility window, so it has to be turned off again
    // before the retry.
    TUtilityWindow::RefuseTimersForTesting(true);
    try {
        w.Supporter->Startup();
        // Reached only if Startup returns without throwing.
        ADD_FAILURE() << "a refused timer must fail the start";
    } catch (const EOutOfResources& e) {
        EXPECT_STREQ(e.what(), "Not enough timers available");
    }
    TUtilityWindow::RefuseTimersForTesting(false);

    // The label is a child control of the form, while the windows are merely owned by it, so both
    // counts are needed.
    EXPECT_EQ(w.Form->ControlCount(), controlsBefore);
    EXPECT_EQ(w.Form->ComponentCount(), componentsBefore);
    EXPECT_EQ(w.File->Count(), 1);
    EXPECT_EQ(w.Supporter->HeaderLabel(), nullptr);
    EXPECT_EQ(w.Supporter->HelpForm(), nullptr);
    EXPECT_EQ(w.Supporter->PCIForm(), nullptr);
    // The flag has to be taken back too, or the supporter would still count the help as due
    // without having a window to show.
    EXPECT_FALSE(w.Supporter->HelpPending());
    EXPECT_FALSE(w.Supporter->TimerRunning());

    // The failed call must not count as the one start a supporter gets: this one does the complete
    // build.
    w.Supporter->Startup();
    EXPECT_EQ(ComponentsNamed(*w.Form, "HeaderLabel"), 1);
    EXPECT_EQ(ComponentsNamed(*w.Form, "HelpForm"), 1);
    EXPECT_EQ(ComponentsNamed(*w.Form, "PCIForm"), 1);
    // The command and Exit; a command left over from the failed start would make it three.
    EXPECT_EQ(w.File->Count(), 2);
    EXPECT_TRUE(w.Supporter->TimerRunning());
    EXPECT_TRUE(boxes.Asked.empty());
}

// A layout stores ChangeButtons only when it is True, so a fresh supporter
// must already have it set.
TEST(Supporter, StartsWithItsDesignDefaults)
{
    // Built without an owner or any settings, so these are the values the constructor gives.
    TSetupSupporter fresh(nullptr);
    EXPECT_EQ(fresh.Channels(), 8);
    EXPECT_TRUE(fresh.ChangeButtons());
    EXPECT_TRUE(fresh.bSeries());
    EXPECT_FALSE(fresh.TimerRunning());
}

} // namespace
