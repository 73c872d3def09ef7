/*
 * Checks the placing, keys and closing of the help, support and cards windows. Layout tests build
 * a window alone and compare its rectangles, some of them under a pretended screen size. The
 * others build it through a supporter in a main window, because centring, the focus and the
 * message to the board image depend on that window and its controls. Closing a window in any way
 * only hides it, and the supporter keeps the same object for the next showing.
 */
#include "supporter_fixture.h"

#include "board/board_image.h"
#include "platform/comctrls.h"
#include "platform/stdctrls.h"
#include "supporter/help_form.h"
#include "supporter/pci_form.h"
#include "supporter/tech_form.h"

#include <QApplication>
#include <QWidget>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace supporter_test;

namespace {

// The screen size for one test; the real one again afterwards.
class ScreenSize {
public:
    // Holds for as long as the object lives. A size of 0 by 0 brings the real screen back, even
    // when an ASSERT leaves the test early.
    ScreenSize(int width, int height) { Screen->SetSizeForTesting(width, height); }
    ~ScreenSize() { Screen->SetSizeForTesting(0, 0); }
};

void PressKey(TForm& form, int key)
{
    // The event goes straight to the form's widget and is handled before sendEvent returns, so the
    // window needs no focus, and the event may live on the stack.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(form.Handle(), &press);
}

// A board image that keeps the messages it is sent.
class RecordingBoard : public TBoardImage {
public:
    using TBoardImage::TBoardImage;
    // Keeps the highlight message to itself, so the base class never acts on it. All other
    // messages pass through, which the control needs in order to work.
    void WndProc(TMessage& message) override
    {
        if (message.Msg == WM_OPENFIRSTHIGHLIGHT)
            Received.push_back(message);
        else
            TBoardImage::WndProc(message);
    }
    std::vector<TMessage> Received;
};

TEST(HelpWindow, ScalesWithTheScreenAndKeepsItsLayout)
{
    struct Case {
        int ScreenWidth, ScreenHeight;
        int ClientWidth, ClientHeight;
        int ButtonLeft;
    };
    // The window grows with the screen width over 800 and never shrinks: at 1024 the factor is
    // 1.28, so 305 by 138 becomes 390 by 177. The height of the screen plays no part, as 1920 by
    // 1080 gives a factor of 2.4 for both sides. The button keeps its size and is centred rounding
    // down: (390 - 173) / 2 is 108.
    const Case cases[] = {
        { 640, 480, 305, 138, 66 },
        { 800, 600, 305, 138, 66 },
        { 1024, 768, 390, 177, 108 },
        { 1280, 1024, 488, 221, 157 },
        { 1920, 1080, 732, 331, 279 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ScreenWidth);
        ScreenSize screen(c.ScreenWidth, c.ScreenHeight);
        THelpForm form(nullptr, BuildHelpRtf({}));
        EXPECT_EQ(form.ClientWidth(), c.ClientWidth);
        EXPECT_EQ(form.ClientHeight(), c.ClientHeight);
        EXPECT_EQ(form.HelpRich->BoundsRect(), Rect(0, 24, c.ClientWidth, c.ClientHeight - 41));
        EXPECT_EQ(form.StartButton->BoundsRect(), Bounds(c.ButtonLeft, c.ClientHeight - 33, 173, 25));
        EXPECT_EQ(form.HelpLabel->Top(), 0);
        EXPECT_EQ(form.HelpLabel->Width(), c.ClientWidth);
        // Only the window grows; its fonts stay.
        EXPECT_EQ(form.HelpLabel->Font().Size(), 12);
    }
}

TEST(HelpWindow, ResizingKeepsTheButtonCentredAboveTheBottomEdge)
{
    ScreenSize screen(800, 600);
    THelpForm form(nullptr, BuildHelpRtf({}));
    form.SetClientSize(501, 300);
    // (501 - 173) / 2 is 164, and 300 - 33 is 267: the button follows the new size without being
    // stretched.
    EXPECT_EQ(form.StartButton->BoundsRect(), Bounds(164, 267, 173, 25));
    EXPECT_EQ(form.HelpRich->BoundsRect(), Rect(0, 24, 501, 259));
}

TEST(HelpWindow, FirstShowingIsCentredOnTheMainWindowLaterOnesStayPut)
{
    struct Case {
        TRect MainBounds;
        bool ClampedToZero;
    };
    // The second main window is narrower than the help window's client area of 305, so centring
    // would give a negative position, which is raised to 0.
    const Case cases[] = {
        { Bounds(100, 50, 831, 645), false },
        { Bounds(0, 0, 200, 100), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.MainBounds.Width());
        ScreenSize screen(800, 600);
        MainWindow w;
        w.Form->SetBounds(c.MainBounds.Left, c.MainBounds.Top, c.MainBounds.Width(), c.MainBounds.Height());
        w.Supporter->Startup();
        THelpForm* help = w.Supporter->HelpForm();
        help->Show();
        if (c.ClampedToZero) {
            EXPECT_EQ(help->Left(), 0);
            EXPECT_EQ(help->Top(), 0);
        } else {
            // Centring uses the outer sizes of both windows and adds the main window's own
            // position.
            EXPECT_EQ(help->Left(), 100 + (831 - help->Width()) / 2);
            EXPECT_EQ(help->Top(), 50 + (645 - help->Height()) / 2);
        }
        help->Hide();
        // Moves the window as a user would; the second showing must not centre it again.
        help->SetBounds(30, 40, help->Width(), help->Height());
        help->Show();
        EXPECT_EQ(help->Left(), 30);
        EXPECT_EQ(help->Top(), 40);
    }
}

TEST(HelpWindow, StartAndEscapeOpenTheFirstBoardImagesHighlight)
{
    // Key 0 stands for a click on the button, so the three ways to start share the same checks.
    for (const int key : { 0, int(Qt::Key_Escape), int(Qt::Key_Return) }) {
        SCOPED_TRACE(key);
        MainWindow w;
        // The label comes before the boards, so the search has to pass over controls of another
        // kind.
        auto* label = new TLabel(w.Form);
        label->SetParent(w.Form);
        auto* board = new RecordingBoard(w.Form);
        board->SetParent(w.Form);
        auto* second = new RecordingBoard(w.Form);
        second->SetParent(w.Form);
        w.Supporter->Startup();
        THelpForm* help = w.Supporter->HelpForm();
        help->Show();

        if (key)
            PressKey(*help, key);
        else
            help->StartButton->Click();

        EXPECT_FALSE(help->Visible());
        // Exactly one message, and the ASSERT keeps the next lines from reading an empty vector.
        ASSERT_EQ(board->Received.size(), 1u);
        EXPECT_EQ(board->Received[0].WParam, 0);
        EXPECT_EQ(board->Received[0].LParam, 0);
        EXPECT_TRUE(second->Received.empty());
    }
}

TEST(HelpWindow, StartWithoutABoardImageOnlyHides)
{
    MainWindow w;
    w.Supporter->Startup();
    THelpForm* help = w.Supporter->HelpForm();
    help->Show();
    help->StartButton->Click();
    EXPECT_FALSE(help->Visible());
    // Without a board there is nothing to notify, but the window must still be hidden and not
    // freed.
    EXPECT_EQ(w.Supporter->HelpForm(), help);
}

TEST(TechWindow, FitsItsControlsAndCentresItsButton)
{
    TTechForm form(nullptr, BuildSupportText("KELIX", "at (555) 010-4477"), nullptr);
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(form.ClientWidth(), 305);
    EXPECT_EQ(form.ClientHeight(), 122);
    EXPECT_EQ(form.TechMemo->BoundsRect(), Bounds(0, 0, 305, 89));
    // (305 - 73) / 2 is 116. The button ends at the bottom edge, 97 + 25 = 122, and the memo stops
    // 8 above it.
    EXPECT_EQ(form.CloseButton->BoundsRect(), Bounds(116, 97, 73, 25));

    // Both sides grow by 100: the memo takes all of it, and the button moves by 50 across and 100
    // down.
    form.SetClientSize(405, 222);
    EXPECT_EQ(form.TechMemo->BoundsRect(), Bounds(0, 0, 405, 189));
    EXPECT_EQ(form.CloseButton->BoundsRect(), Bounds(166, 197, 73, 25));
}

TEST(PCIWindow, IsShownAtOnceAndKeepsItsButtonWhereFittingPutIt)
{
    TPCIForm form(nullptr, "DPX-508", nullptr);
    // The constructor itself shows this window, unlike the support window above.
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(form.ClientWidth(), 305);
    EXPECT_EQ(form.ClientHeight(), 122);
    EXPECT_EQ(form.PCIMemo->BoundsRect(), Bounds(0, 0, 305, 89));
    // The left edge is 115, while centring in the same client width gives the support window 116,
    // so the two must not share one expected value.
    EXPECT_EQ(form.CloseButton->BoundsRect(), Bounds(115, 97, 73, 25));
}

// Start and Close come first in their window's tab order and hold the focus
// as it shows, the help window through the timer, so Space presses them.
TEST(SupportWindows, StartAndCloseHoldTheFocusAndSpacePressesThem)
{
    MainWindow w;
    w.Form->Show();
    // Having a handler is what makes the cards window exist; an empty line is enough for that.
    w.Supporter->OnGetCardString = TPCIEvent([](TObject*, int32_t) { return std::string(); });
    w.Supporter->Startup();
    TForm* help = w.Supporter->HelpForm();
    // Waits for the timer to show the help window, because the focus has to be right on that path
    // as well.
    ASSERT_TRUE(ProcessUntil([&] { return help->Visible(); }));
    TForm* windows[] = { help, w.Supporter->TechForm(), w.Supporter->PCIForm() };
    for (TForm* window : windows) {
        SCOPED_TRACE(window->Name());
        // The lookup goes by component name, so renaming a button breaks it at run time and not at
        // compile time.
        auto* button = static_cast<TButton*>(window->FindComponent(window == help ? "StartButton" : "CloseButton"));
        window->BringToFront();
        ASSERT_TRUE(ProcessUntil([&] { return window->Active(); }));
        EXPECT_EQ(button->TabOrder(), 0);
        EXPECT_EQ(window->ActiveControl(), button);
        // The key goes to whatever widget has the focus in the application, not to the button
        // directly, so the window closes only if the focus is where it should be.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_FALSE(window->Visible());
    }
}

TEST(SupportWindows, CloseAndEscapeOnlyHide)
{
    MainWindow w;
    w.Supporter->OnGetCardString = TPCIEvent([](TObject*, int32_t) { return std::string(); });
    w.Supporter->Startup();
    TForm* windows[] = { w.Supporter->TechForm(), w.Supporter->PCIForm() };
    for (TForm* window : windows) {
        SCOPED_TRACE(window->Name());
        // Shown again before each way of closing, so that each is tried on a visible window.
        window->Show();
        PressKey(*window, Qt::Key_Escape);
        EXPECT_FALSE(window->Visible());
        window->Show();
        static_cast<TButton*>(window->FindComponent("CloseButton"))->Click();
        EXPECT_FALSE(window->Visible());
    }
    // The same pointers as before show that closing has neither freed nor replaced the windows.
    EXPECT_EQ(w.Supporter->TechForm(), windows[0]);
    EXPECT_EQ(w.Supporter->PCIForm(), windows[1]);
}

} // namespace
