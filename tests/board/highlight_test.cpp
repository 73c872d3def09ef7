/*
 * Checks the board from single pixels up to whole pointer sessions. The first tests call the
 * shading and title functions directly; the rest build a BoardWindow, add highlights and drive
 * them with messages, clicks and a moved cursor, then read back popups, menus and lit states. Pump
 * runs between an action and its check wherever the effect may arrive through the event queue. The
 * cursor is shared by the whole process, so a test that depends on it sets it just before the
 * message that reads it.
 */
#include "board_fixture.h"
#include "platform/input/qt_input.h"

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

// Reads four bytes per pixel with blue first, so red is p[2]; the fourth byte is ignored. Nothing
// checks the range: x and y must lie inside the bitmap.
Rgb PixelOf(const TBitmap& bitmap, int x, int y)
{
    const uint8_t* p = bitmap.ScanLine(y) + 4 * x;
    return { p[2], p[1], p[0] };
}

// GoogleTest prints a failed comparison through this operator; without it the message would show
// raw bytes instead of colour values.
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << c.r << "," << c.g << "," << c.b; }

} // namespace

// The numbers fit yellow blended over black and rounded. At the centre the weight is 0.16 of the
// opacity: 255 * 0.16 * 0.5 = 20.4 gives 20, and opacity 0.75 gives 30.6, so 31. At x = 60 the
// full opacity counts, 127.5 giving 128; at x = 58 half of it, 63.75 giving 64. Hot differs in
// kind, not just in strength: it is white at 60 and pure yellow at 58.
TEST(ShadeEllipse, WorkedExampleOverBlack)
{
    struct Case {
        int x, y;
        Rgb idle, lit, hot;
    };
    const Case cases[] = {
        { 32, 32, { 20, 20, 0 }, { 31, 31, 0 }, { 41, 41, 0 } },
        { 60, 32, { 128, 128, 0 }, { 191, 191, 0 }, { 255, 255, 255 } },
        { 58, 32, { 64, 64, 0 }, { 96, 96, 0 }, { 255, 255, 0 } },
        // On the ellipse and outside it the background stays.
        { 64, 32, { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } },
        { 0, 0, { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } },
        { 64, 64, { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } },
    };
    // Each state starts from a fresh black bitmap, because the shading blends into what is already
    // there. A side of 65 is odd, so pixel 32 is the exact centre.
    auto shaded = [](float opacity, bool hot) {
        auto bitmap = SolidBitmap(65, 65, clBlack);
        ShadeEllipse(*bitmap, hot, clYellow, opacity);
        return bitmap;
    };
    auto idle = shaded(0.5f, false), lit = shaded(0.75f, false), hot = shaded(1.0f, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel " << c.x << "," << c.y);
        EXPECT_EQ(PixelOf(*idle, c.x, c.y), c.idle);
        EXPECT_EQ(PixelOf(*lit, c.x, c.y), c.lit);
        EXPECT_EQ(PixelOf(*hot, c.x, c.y), c.hot);
    }
}

// A doubled ampersand is dropped entirely rather than kept as one literal sign. An identifier also
// loses spaces, slashes and hyphens, and digits before its first letter, so "3-State Mode" becomes
// StateMode, while "_x1" keeps its underscore and its later digit.
TEST(HighlightTitle, CaptionAndIdentifier)
{
    struct Case {
        const char* title;
        const char* caption;
        const char* ident;
    };
    for (const Case& c : { Case { "&&Save", "Save", "Save" }, Case { "3-State Mode", "3-State Mode", "StateMode" },
             Case { "_x1", "_x1", "_x1" }, Case { "Base &Address", "Base Address", "BaseAddress" },
             Case { "&Pull Up/Down", "Pull Up/Down", "PullUpDown" }, Case { "&IRQ Level", "IRQ Level", "IRQLevel" } }) {
        EXPECT_EQ(StripAmpersands(c.title), c.caption) << c.title;
        EXPECT_EQ(MakeIdentifier(c.title), c.ident) << c.title;
    }
}

TEST(BoardImage, RecordsLayoutPositionAndCentres)
{
    BoardWindow window;
    window.ShowAndPaint();
    EXPECT_TRUE(window.board->PositionRecorded());
    EXPECT_EQ(window.board->DesignedLeft(), 166);
    EXPECT_EQ(window.board->DesignedTop(), 234);
    // Centred: (1032 - 600) / 2 = 216 across and (567 - 207) / 2 = 180 down.
    EXPECT_EQ(window.board->Left(), 216);
    EXPECT_EQ(window.board->Top(), 180);
    EXPECT_DOUBLE_EQ(window.board->Aspect(), 207.0 / 600.0);

    // A smaller parent puts the image partly off its left edge, truncating toward zero.
    window.form->SetBounds(0, 0, 499, 300);
    window.board->Repaint();
    Pump();
    // (499 - 600) / 2 is -50.5, which truncates to -50; rounding down would give -51.
    EXPECT_EQ(window.board->Left(), -50);
    // The designed position is recorded once and must survive later centring, because popups are
    // placed by the distance between the two.
    EXPECT_EQ(window.board->DesignedLeft(), 166);
}

TEST(BoardImage, CentresAsSoonAsTheParentChangesSize)
{
    BoardWindow window;
    // Neither shown nor painted: the window's first picture finds it in place.
    window.form->SetBounds(0, 0, 499, 300);
    // There is no Pump either, so the resize itself has to record the designed position before it
    // moves the image. Down the form, (300 - 207) / 2 = 46.5 gives 46.
    EXPECT_TRUE(window.board->PositionRecorded());
    EXPECT_EQ(window.board->DesignedLeft(), 166);
    EXPECT_EQ(window.board->DesignedTop(), 234);
    EXPECT_EQ(window.board->Left(), -50);
    EXPECT_EQ(window.board->Top(), 46);
}

TEST(BoardImage, AutoSizeTakesPictureSize)
{
    // Auto-size is on by default, which is why BoardWindow turns it off; here the picture replaces
    // the default width of 105.
    TBoardImage image(nullptr);
    EXPECT_EQ(image.Width(), 105);
    TPicture picture;
    picture.SetGraphic(SolidBitmap(600, 207, clGreen));
    image.SetPicture(picture);
    EXPECT_EQ(image.Width(), 600);
    EXPECT_EQ(image.Height(), 207);
    // Without a first highlight the message does nothing.
    EXPECT_EQ(image.Perform(WM_OPENFIRSTHIGHLIGHT, 0, 0), 0);
}

TEST(BoardHighlight, CapturesBackgroundAtFirstPaint)
{
    BoardWindow window(RGB(0, 0, 200));
    auto* h = window.AddHighlight("&One", 10, 10, 65, 65);
    window.ShowAndPaint();
    ASSERT_TRUE(h->Prepared());
    // Outside the ring the photograph shows; in the middle the faint fill lies over it.
    EXPECT_EQ(PixelOf(h->IdleBitmap(), 0, 0), (Rgb { 0, 0, 200 }));
    // The same idle shading as in the worked example, over blue: yellow at 0.08 adds 20 to red and
    // green and leaves 200 * 0.92 = 184 of the blue.
    EXPECT_EQ(PixelOf(h->IdleBitmap(), 32, 32), (Rgb { 20, 20, 184 }));
}

// Equal titles make a group, even with another highlight created in between. The popup is stored
// in the member that first opened it, so the other member's Popup() stays null even while that
// window shows on its behalf.
TEST(BoardHighlight, GroupLightsTogetherAndSharesOnePopup)
{
    BoardWindow window;
    auto* panel = window.AddPanel(397, 94, 228, 68);
    auto* a = window.AddHighlight("Bit &Width", 10, 10);
    auto* other = window.AddHighlight("&Other", 100, 10);
    auto* b = window.AddHighlight("Bit &Width", 50, 10);
    a->SetRadioPanel(panel);
    b->SetRadioPanel(panel);
    // A panel already used by another group is not linked.
    other->SetRadioPanel(panel);
    EXPECT_EQ(other->RadioPanel(), nullptr);
    window.ShowAndPaint();

    a->Perform(CM_MOUSEENTER, 0, 0);
    Pump();
    EXPECT_TRUE(a->Lit());
    EXPECT_TRUE(b->Lit());
    EXPECT_FALSE(other->Lit());
    ASSERT_NE(a->Popup(), nullptr);
    EXPECT_EQ(b->Popup(), nullptr);

    TPopupForm* popup = a->Popup();
    EXPECT_EQ(popup->Caption(), "Bit Width");
    EXPECT_EQ(popup->Tag(), htSettings);
    EXPECT_EQ(popup->ClientWidth(), 228);
    EXPECT_EQ(popup->ClientHeight(), 177);
    // The popup opens where the panel was laid out, moved as far as the image was: 397 + (216 -
    // 166) = 447 and 94 + (180 - 234) = 40.
    EXPECT_EQ(popup->Left(), 447);
    EXPECT_EQ(popup->Top(), 40);
    EXPECT_EQ(panel->Parent(), popup);
    EXPECT_TRUE(panel->InPopup());
    auto* memo = dynamic_cast<TControl*>(popup->FindComponent("StatusMemo"));
    ASSERT_NE(memo, nullptr);
    // The memo starts one pixel below the 68-pixel panel, with 6 pixels free on each side: 228 - 2
    // * 6 = 216.
    EXPECT_EQ(memo->BoundsRect(), Bounds(6, 69, 216, 58));
    EXPECT_EQ(dynamic_cast<TControl*>(popup->FindComponent("NextButton"))->Left(), 85);

    // Leaving with the pointer elsewhere closes the popup and unlights the group.
    QCursor::setPos(5, 900);
    a->Perform(CM_MOUSELEAVE, 0, 0);
    Pump();
    EXPECT_FALSE(popup->Visible());
    EXPECT_FALSE(a->Lit());
    EXPECT_FALSE(b->Lit());

    // Entering another member shows the same window again.
    b->Perform(CM_MOUSEENTER, 0, 0);
    Pump();
    EXPECT_TRUE(popup->Visible());
    EXPECT_EQ(b->Popup(), nullptr);
}

TEST(BoardHighlight, PopupWithoutPanelGoesBelowTheImage)
{
    BoardWindow window;
    auto* h = window.AddHighlight("&Lonely", 10, 10);
    window.ShowAndPaint();
    h->Perform(CM_MOUSEENTER, 0, 0);
    Pump();
    ASSERT_NE(h->Popup(), nullptr);
    // With no panel to take a position from, the popup lines up with the image's left edge and
    // opens below its bottom edge at 180 + 207 = 387.
    EXPECT_EQ(h->Popup()->Left(), 216);
    EXPECT_EQ(h->Popup()->Top(), 425);
    EXPECT_EQ(h->Popup()->Width(), 194);
    EXPECT_EQ(h->Popup()->Height(), 141);
}

// Entering opens a peek that ends when the pointer leaves; a click turns it into a held popup. The
// menu item's check mark follows the held state in both directions, so clicking the checked item
// closes the popup and also unlights the highlight.
TEST(BoardHighlight, ClickHoldsAndMenuItemFollows)
{
    BoardWindow window;
    auto* h = window.AddHighlight("Bit &Width", 10, 10);
    window.ShowAndPaint();
    TMenuItem* settings = window.TopLevel("&Settings");
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(settings->Count(), 1);
    TMenuItem* item = settings->Items(0);

    h->Perform(CM_MOUSEENTER, 0, 0);
    h->Click();
    Pump();
    EXPECT_TRUE(h->Held());
    EXPECT_TRUE(item->Checked());

    // A held popup survives the pointer leaving.
    QCursor::setPos(5, 900);
    h->Perform(CM_MOUSELEAVE, 0, 0);
    Pump();
    EXPECT_TRUE(h->Popup()->Visible());

    // The checked menu item closes it.
    item->Click();
    Pump();
    EXPECT_FALSE(h->Popup()->Visible());
    EXPECT_FALSE(item->Checked());
    EXPECT_FALSE(h->Lit());
}

TEST(BoardHighlight, LeavingIntoThePopupFollowsIt)
{
    BoardWindow window;
    auto* h = window.AddHighlight("&Follow", 10, 10);
    window.ShowAndPaint();
    h->Perform(CM_MOUSEENTER, 0, 0);
    Pump();
    TPopupForm* popup = h->Popup();
    // The cursor moves before the leave message, since the handler decides by where the pointer is
    // now: inside the popup it keeps it open and marks it to close on leaving.
    QCursor::setPos(popup->Left() + 20, popup->Top() + 30);
    h->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_TRUE(popup->CloseOnLeave());
    EXPECT_TRUE(h->Held());
    // Leaving the popup afterwards closes it.
    QCursor::setPos(5, 5);
    popup->Perform(CM_MOUSELEAVE, 0, 0);
    Pump();
    EXPECT_FALSE(popup->Visible());
    // The mark is cleared on closing, so it does not carry over to the next time the popup opens.
    EXPECT_FALSE(popup->CloseOnLeave());
}

// The watch covers the states in which leaving should close the popup: a peek, and a popup the
// pointer has followed into. A popup held by a click needs none, and closing must stop the shared
// timer too.
TEST(BoardHighlight, PointerIsWatchedInPeekAndFollowedOnly)
{
    BoardWindow window;
    auto* h = window.AddHighlight("&Watch", 10, 10);
    window.ShowAndPaint();
    h->Perform(CM_MOUSEENTER, 0, 0);
    Pump();
    TPopupForm* popup = h->Popup();
    EXPECT_TRUE(popup->PointerWatch()) << "Peek";
    h->Click();
    EXPECT_FALSE(popup->PointerWatch()) << "Held open";
    popup->Close();
    EXPECT_FALSE(popup->PointerWatch()) << "Closed";
    EXPECT_FALSE(PointerWatchTicking());

    // A second peek on the same popup shows that closing did not disable the watch for good.
    h->Perform(CM_MOUSEENTER, 0, 0);
    Pump();
    EXPECT_TRUE(popup->PointerWatch()) << "Peek again";
    QCursor::setPos(popup->Left() + 20, popup->Top() + 30);
    h->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_TRUE(popup->PointerWatch()) << "Followed";
    // Unlike a click during a peek, a click after following does not end the watch, so the popup
    // still closes when the pointer goes.
    h->Click();
    EXPECT_TRUE(popup->PointerWatch()) << "Followed, clicked again";

    // The pointer goes out over the frame, where no event follows it.
    TRect frame = popup->FrameRect();
    QCursor::setPos(frame.Left, frame.Top + 40);
    Pump();
    EXPECT_TRUE(popup->Visible()) << "closed while the pointer was on the frame";
    QCursor::setPos(frame.Left - 30, frame.Top + 40);
    // No message is sent here; the watch has to notice by itself that the pointer is 30 pixels
    // outside the frame, so the test polls for up to two seconds instead of relying on Pump.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->Visible(); }, 2000));
    EXPECT_FALSE(h->Lit());
    EXPECT_FALSE(PointerWatchTicking());
}

TEST(HighlightMenus, BuiltInControlOrderBeforeHelp)
{
    BoardWindow window;
    auto* clash = new TMenuItem(window.form.get());
    // Takes the name the new menu would get first, so the menu has to move on to Settings2.
    clash->SetName("Settings1");
    window.AddHighlight("Base &Address", 10, 10);
    window.AddHighlight("&IRQ Level", 40, 10);
    window.AddHighlight("&IRQ Level", 70, 10);
    window.AddHighlight("Info", 100, 10, 20, 20, htOptions);
    window.AddHighlight("", 130, 10, 20, 20, htCalibration);
    window.ShowAndPaint();

    std::vector<std::string> bar;
    for (int i = 0; i < window.menu->Items()->Count(); ++i)
        bar.push_back(window.menu->Items()->Items(i)->Caption());
    // The order is fixed and does not follow creation: the options highlight was added before the
    // calibration one, yet Calibration comes first. File stays in front and Help last.
    EXPECT_EQ(bar, (std::vector<std::string> { "&File", "&Settings", "&Calibration", "&Options", "&Help" }));
    TMenuItem* settings = window.TopLevel("&Settings");
    EXPECT_EQ(settings->Name(), "Settings2");
    // Three settings highlights give two items, because the two named "&IRQ Level" share one.
    ASSERT_EQ(settings->Count(), 2);
    EXPECT_EQ(settings->Items(0)->Name(), "BaseAddress1");
    EXPECT_EQ(settings->Items(1)->Caption(), "&IRQ Level");
    // An empty title still brings up the menu for its type but adds no item to it.
    EXPECT_EQ(window.TopLevel("&Calibration")->Count(), 0);
}

TEST(HighlightMenus, NextAndPreviousWrapAround)
{
    BoardWindow window;
    auto* first = window.AddHighlight("&First", 10, 10);
    auto* second = window.AddHighlight("&Second", 40, 10);
    auto* third = window.AddHighlight("&Third", 70, 10);
    window.board->SetFirst(first);
    window.ShowAndPaint();

    window.board->Perform(WM_OPENFIRSTHIGHLIGHT, 0, 0);
    Pump();
    ASSERT_NE(first->Popup(), nullptr);
    EXPECT_TRUE(first->Held());
    EXPECT_TRUE(window.TopLevel("&Settings")->Items(0)->Checked());

    // Going back from the first highlight wraps to the last; going on from the last returns to the
    // first. The second is never visited, so it has no popup even at the end.
    first->PreviousClick(nullptr);
    Pump();
    EXPECT_FALSE(first->Popup()->Visible());
    ASSERT_NE(third->Popup(), nullptr);
    EXPECT_TRUE(third->Popup()->Visible());
    EXPECT_TRUE(third->Held());

    third->NextClick(nullptr);
    Pump();
    EXPECT_TRUE(first->Popup()->Visible());
    EXPECT_FALSE(third->Popup()->Visible());
    EXPECT_EQ(second->Popup(), nullptr);
}

TEST(BoardHighlight, SetPopupActiveBringsTheGroupToTheFront)
{
    BoardWindow window;
    auto* a = window.AddHighlight("&G", 10, 10);
    auto* x = window.AddHighlight("&X", 40, 10);
    auto* b = window.AddHighlight("&G", 70, 10);
    auto* y = window.AddHighlight("&Y", 100, 10);
    auto* c = window.AddHighlight("&G", 130, 10);
    b->SetPopupActive(true, true);
    std::vector<TControl*> order;
    for (int i = 0; i < window.board->ControlCount(); ++i)
        order.push_back(window.board->Controls(i));
    // The list started as a, x, b, y, c. The group moves to the end, which is the front: first the
    // member that was called, then the others in their old order, while x and y keep theirs.
    EXPECT_EQ(order, (std::vector<TControl*> { x, y, b, a, c }));
    EXPECT_TRUE(a->PopupActive() && b->PopupActive() && c->PopupActive());
    EXPECT_FALSE(x->PopupActive());
}
