/*
 * Checks the three-pin jumper's picture, its position rules, its clicks and the words it gives for
 * a screen reader. Clicks take the position from open to left to right and back to open; once open
 * is not allowed, it drops out of that round and an open jumper moves to left. Setters change the
 * position silently, while a click first steps it and then calls OnClick. Tests that paint or
 * click place the jumper on a Host, whereas the position rules are tried on one without a parent.
 */
#include "widgets/three_jumper.h"

#include "tests/widgets/widget_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace widget_test;

namespace {

// A new jumper is changed by setup, painted once and then sampled at these pixels, which count
// from the jumper's own corner.
struct PictureCase {
    std::string name;
    std::function<void(TThreeJumper&)> setup;
    std::vector<ExpectedPixel> pixels;
};

// The default 43 x 18 jumper upright: body (1, 1)-(42, 17) with 9 x 9
// corners, pins (7, 6)-(13, 12), (18, 6)-(24, 12), (30, 6)-(36, 12) filled
// to their edge (no outline), shunts (0, 0)-(27, 18) and (15, 0)-(43, 18).
TEST(ThreeJumperPicture, MatchesTheWorkedExample)
{
    // Many samples sit on either side of an edge, because the right and bottom sides in the
    // measures above are exclusive: with the shunt at the left, (26, 9) is its last column and
    // (27, 9) is body again.
    const std::vector<PictureCase> cases {
        { "open", [](TThreeJumper&) {},
            { { 0, 0, kFace }, { 1, 1, kFace }, { 2, 1, kFace }, { 1, 2, kFace }, { 1, 3, kEdge }, { 21, 1, kEdge },
                { 21, 16, kEdge }, { 1, 9, kEdge }, { 41, 9, kEdge }, { 42, 9, kFace }, { 21, 17, kFace },
                { 15, 9, kBody }, { 27, 9, kBody }, { 8, 7, kPin }, { 11, 10, kPin }, { 19, 7, kPin },
                { 22, 10, kPin }, { 31, 7, kPin }, { 34, 10, kPin }, { 7, 9, kPin }, { 12, 9, kPin },
                { 10, 6, kPin }, { 6, 9, kBody }, { 13, 9, kBody }, { 7, 6, kBody } } },
        { "left", [](TThreeJumper& j) { j.SetJumperState(jsLeft); },
            { { 0, 0, kEdge }, { 26, 0, kEdge }, { 26, 17, kEdge }, { 0, 17, kEdge }, { 26, 9, kEdge },
                { 27, 0, kFace }, { 27, 9, kBody }, { 2, 2, kShunt }, { 15, 3, kShunt }, { 9, 8, kPin },
                { 7, 9, kPin }, { 6, 9, kShunt }, { 20, 8, kPin }, { 18, 9, kPin }, { 17, 9, kShunt },
                { 32, 8, kPin }, { 30, 9, kPin }, { 29, 9, kBody },
                { 42, 9, kFace } } },
        { "right", [](TThreeJumper& j) { j.SetJumperState(jsRight); },
            { { 15, 0, kEdge }, { 15, 9, kEdge }, { 42, 17, kEdge }, { 14, 9, kBody }, { 16, 3, kShunt },
                { 40, 9, kShunt }, { 32, 8, kPin }, { 30, 9, kPin }, { 29, 9, kShunt }, { 20, 8, kPin },
                { 9, 8, kPin }, { 7, 9, kPin }, { 6, 9, kBody }, { 0, 0, kFace } } },
        { "open without border", [](TThreeJumper& j) { j.SetBorderStyle(bsNone); },
            { { 21, 1, kBody }, { 1, 9, kBody }, { 41, 9, kBody }, { 1, 1, kFace }, { 9, 8, kPin } } },
        // The shunt keeps its black edge whatever the border style.
        { "left without border",
            [](TThreeJumper& j) {
                j.SetBorderStyle(bsNone);
                j.SetJumperState(jsLeft);
            },
            { { 26, 9, kEdge }, { 0, 0, kEdge }, { 41, 9, kBody }, { 15, 3, kShunt } } },
        { "own colours",
            [](TThreeJumper& j) {
                // The pin under the shunt at (9, 8) and the free one at (32, 8) share the pin
                // colour, since the shunt does not hide the pins. (38, 0) lies above the body,
                // whose top is at y 1, and so keeps the background.
                j.SetBaseColor(RGB(10, 20, 30));
                j.SetPinColor(RGB(1, 2, 3));
                j.SetJumperColor(RGB(200, 100, 50));
                j.SetJumperState(jsLeft);
            },
            { { 15, 3, RGB(200, 100, 50) }, { 9, 8, RGB(1, 2, 3) }, { 32, 8, RGB(1, 2, 3) },
                { 29, 9, RGB(10, 20, 30) }, { 38, 9, RGB(10, 20, 30) }, { 38, 0, kFace } } },
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        auto* jumper = host.Add<TThreeJumper>();
        // The samples hold for 43 x 18 alone, so another default size ends the test here and not
        // in a list of wrong pixels.
        ASSERT_EQ(jumper->Width(), 43);
        ASSERT_EQ(jumper->Height(), 18);
        c.setup(*jumper);
        host.Paint();
        ExpectPixels(host, *jumper, c.pixels);
    }
}

// (h - 2) / 4 = 4.5 must round to 4: pins (12, 6)-(20, 14), not (11, 5)-(21, 15).
TEST(ThreeJumperPicture, PinRadiusRoundsHalfToEven)
{
    Host host;
    auto* jumper = host.Add<TThreeJumper>(5, 5);
    jumper->SetBounds(5, 5, 70, 20);
    host.Paint();
    // The pin's centre is (16, 10). A radius of 5 would fill (11, 10) and (16, 5), which lie just
    // outside a radius of 4, so both have to show the body.
    ExpectPixels(host, *jumper, { { 13, 10, kPin }, { 16, 7, kPin }, { 12, 10, kPin }, { 11, 10, kBody }, { 16, 5, kBody } });
}

struct StateCase {
    std::string name;
    std::function<void(TThreeJumper&)> steps;
    TJumperState state;
    bool allowOpen;
};

// Forbidding open moves an open jumper to left at once but leaves one at right alone. Allowing it
// again does not bring the open position back.
TEST(ThreeJumperState, OpenIsRefusedWhileNotAllowed)
{
    const std::vector<StateCase> cases {
        { "new", [](TThreeJumper&) {}, jsOpen, true },
        { "open refused",
            [](TThreeJumper& j) {
                j.SetJumperState(jsRight);
                j.SetAllowOpen(false);
                j.SetJumperState(jsOpen);
            },
            jsRight, false },
        // A layout that stores only AllowOpen False.
        { "open jumper forbidden", [](TThreeJumper& j) { j.SetAllowOpen(false); }, jsLeft, false },
        { "allowed again stays",
            [](TThreeJumper& j) {
                j.SetAllowOpen(false);
                j.SetAllowOpen(true);
            },
            jsLeft, true },
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.name);
        TThreeJumper jumper(nullptr);
        c.steps(jumper);
        EXPECT_EQ(jumper.JumperState(), c.state);
        EXPECT_EQ(jumper.AllowOpen(), c.allowOpen);
    }
}

// Each setter repaints only when the value changes, and none fires OnClick.
TEST(ThreeJumperState, SettersRepaintOnlyOnChange)
{
    using Probe = RepaintProbe<TThreeJumper>;
    // setSame hands over what a new jumper already has, which also fixes the defaults, except in
    // the last case, where the jumper is prepared first.
    struct SetterCase {
        std::string name;
        std::function<void(Probe&)> setSame;
        std::function<void(Probe&)> setNew;
    };
    const std::vector<SetterCase> cases {
        { "JumperState", [](Probe& j) { j.SetJumperState(jsOpen); },
            [](Probe& j) { j.SetJumperState(jsRight); } },
        { "BaseColor", [](Probe& j) { j.SetBaseColor(clGray); }, [](Probe& j) { j.SetBaseColor(clWhite); } },
        { "PinColor", [](Probe& j) { j.SetPinColor(clYellow); }, [](Probe& j) { j.SetPinColor(clWhite); } },
        { "JumperColor", [](Probe& j) { j.SetJumperColor(clMaroon); },
            [](Probe& j) { j.SetJumperColor(clWhite); } },
        { "Orientation", [](Probe& j) { j.SetOrientation(otUp); },
            [](Probe& j) { j.SetOrientation(otDown); } },
        { "BorderStyle", [](Probe& j) { j.SetBorderStyle(bsSingle); },
            [](Probe& j) { j.SetBorderStyle(bsNone); } },
        { "AllowOpen", [](Probe& j) { j.SetAllowOpen(true); }, [](Probe& j) { j.SetAllowOpen(false); } },
        { "refused open state",
            [](Probe& j) {
                j.SetAllowOpen(false);
                // Forbidding open has just moved the jumper to left and repainted it, so the
                // counter is cleared to judge the refused call alone. From left, going to right is
                // then a real change for the second half.
                j.requests = 0;
                j.SetJumperState(jsOpen);
            },
            [](Probe& j) { j.SetJumperState(jsRight); } },
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        auto* jumper = host.Add<Probe>();
        jumper->requests = 0; // placing it on the parent repaints it
        int clicks = 0;
        jumper->OnClick = TNotifyEvent([&](TObject*) { ++clicks; });
        c.setSame(*jumper);
        EXPECT_EQ(jumper->requests, 0);
        c.setNew(*jumper);
        EXPECT_GE(jumper->requests, 1);
        EXPECT_EQ(clicks, 0);
    }
}

TEST(ThreeJumperClick, StepsBeforeOnClick)
{
    struct ClickCase {
        bool allowOpen;
        TJumperState before;
        TJumperState after;
    };
    // With open allowed the round is open, left, right, open. Without it left and right alternate,
    // so a click at right leads to left.
    const std::vector<ClickCase> cases {
        { true, jsOpen, jsLeft },
        { true, jsLeft, jsRight },
        { true, jsRight, jsOpen },
        { false, jsLeft, jsRight },
        { false, jsRight, jsLeft },
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "allow open " << c.allowOpen << ", from " << int(c.before));
        Host host;
        auto* jumper = host.Add<TThreeJumper>();
        jumper->SetJumperState(c.before);
        jumper->SetAllowOpen(c.allowOpen);
        // Collects the position seen at each call. Comparing it with a single entry shows both
        // that the handler ran once and that the step came before it.
        std::vector<TJumperState> seen;
        jumper->OnClick = TNotifyEvent([&](TObject* sender) {
            EXPECT_EQ(sender, jumper);
            seen.push_back(jumper->JumperState());
        });
        host.Click(*jumper);
        EXPECT_EQ(jumper->JumperState(), c.after);
        EXPECT_EQ(seen, std::vector<TJumperState> { c.after });
    }
}

TEST(ThreeJumperClick, OnlyWholeSingleClicksOnAnEnabledJumperCount)
{
    Host host;
    auto* jumper = host.Add<TThreeJumper>();
    int clicks = 0;
    jumper->OnClick = TNotifyEvent([&](TObject*) { ++clicks; });

    // The second click of a double click is dropped: one step from open gives left and one call,
    // whereas two would give right and two calls.
    host.DoubleClick(*jumper);
    EXPECT_EQ(jumper->JumperState(), jsLeft);
    EXPECT_EQ(clicks, 1);

    host.PressAndSlideOff(*jumper);
    EXPECT_EQ(jumper->JumperState(), jsLeft);
    EXPECT_EQ(clicks, 1);

    // Painted after the clicks, so that being enabled is the one thing that differs between this
    // picture and the later one.
    host.Paint();
    const QImage enabled = host.Image();
    jumper->SetEnabled(false);
    host.Click(*jumper);
    EXPECT_EQ(jumper->JumperState(), jsLeft);
    EXPECT_EQ(clicks, 1);
    host.Paint();
    EXPECT_TRUE(host.Image() == enabled) << "a disabled jumper draws as an enabled one";
}

} // namespace

// What a screen reader hears follows the screen: the upright left position
// lands on the right, the bottom or the top pins once the jumper is turned.
TEST(ThreeJumperDescription, NamesThePinsTheShuntCoversOnScreen)
{
    struct Case {
        TOrientationType orientation;
        TJumperState state;
        const char* expected;
    };
    // The upright left end goes to the right on half a turn, to the bottom with otLeft and to the
    // top with otRight; the right end goes opposite. The caption belongs to the state and does not
    // move with the picture: jsLeft says "96 bits" in all four orientations. No caption is set for
    // jsOpen, and its value is the bare "no shunt".
    for (const Case& c : { Case { otUp, jsLeft, "shunt on the left pins (96 bits)" },
             Case { otUp, jsRight, "shunt on the right pins (120 bits)" },
             Case { otDown, jsLeft, "shunt on the right pins (96 bits)" },
             Case { otDown, jsRight, "shunt on the left pins (120 bits)" },
             Case { otLeft, jsLeft, "shunt on the bottom pins (96 bits)" },
             Case { otLeft, jsRight, "shunt on the top pins (120 bits)" },
             Case { otRight, jsLeft, "shunt on the top pins (96 bits)" },
             Case { otRight, jsRight, "shunt on the bottom pins (120 bits)" },
             Case { otUp, jsOpen, "no shunt" } }) {
        Host host;
        auto* jumper = host.Add<TThreeJumper>();
        jumper->SetAccessibleName("JP1");
        jumper->SetStateCaption(jsLeft, "96 bits");
        jumper->SetStateCaption(jsRight, "120 bits");
        jumper->SetOrientation(c.orientation);
        jumper->SetJumperState(c.state);
        // Position and orientation go into the value alone, so a turn or a step leaves the name as
        // it was.
        EXPECT_EQ(jumper->Describe().Name, "JP1, 3-pin jumper") << "the name stays put";
        EXPECT_EQ(jumper->Describe().Value, c.expected);
    }
}
