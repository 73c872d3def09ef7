/*
 * Checks a two-pin jumper widget from three sides: what it paints, when it asks for a repaint, and
 * how it answers the mouse. The picture tests set properties, paint the host once and compare
 * chosen pixels with a table. The setter test wraps the widget in a probe that counts its repaint
 * requests. The click tests send mouse events through the host's window and record callbacks in
 * order, with a radio panel as the parent where the jumper's neighbours matter.
 */
#include "widgets/two_jumper.h"

#include "board/radio_panel.h"
#include "widgets/three_jumper.h"

#include "tests/widgets/widget_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace widget_test;

namespace {

// One combination of shunt and border with the pixels it must give. Coordinates count from the
// jumper's own top-left corner, because the host adds the control's position when it reads a
// pixel.
struct PictureCase {
    std::string name;
    bool closed;
    TFormBorderStyle border;
    std::vector<ExpectedPixel> pixels;
};

// The default 34 x 18 jumper: body (1, 1)-(33, 17), pins (8, 6)-(14, 12) and
// (20, 6)-(26, 12) filled to their edge (no outline); closed, the shunt
// fills the whole box.
TEST(TwoJumperPicture, MatchesTheWorkedExample)
{
    // The points sit on both sides of each boundary. The left pin spans x 8 to 13, so 8 and 13
    // expect the pin colour while 7 and 14 expect the body.
    const std::vector<PictureCase> cases {
        { "open", false, bsSingle,
            { { 0, 0, kFace }, { 16, 1, kEdge }, { 16, 16, kEdge }, { 1, 9, kEdge }, { 32, 9, kEdge },
                { 33, 9, kFace }, { 16, 9, kBody }, { 9, 7, kPin }, { 12, 10, kPin }, { 21, 7, kPin },
                { 24, 10, kPin }, { 8, 9, kPin }, { 13, 9, kPin }, { 7, 9, kBody }, { 14, 9, kBody }, { 19, 9, kBody } } },
        { "closed", true, bsSingle,
            { { 0, 0, kEdge }, { 33, 17, kEdge }, { 0, 9, kEdge }, { 16, 0, kEdge }, { 1, 1, kShunt },
                { 16, 9, kShunt }, { 9, 7, kPin }, { 24, 10, kPin }, { 8, 9, kPin }, { 7, 9, kShunt } } },
        { "closed without border", true, bsNone,
            { { 0, 0, kShunt }, { 33, 17, kShunt }, { 16, 9, kShunt }, { 9, 7, kPin }, { 21, 7, kPin } } },
        { "open without border", false, bsNone,
            { { 16, 1, kBody }, { 1, 9, kBody }, { 0, 0, kFace }, { 9, 7, kPin } } },
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        auto* jumper = host.Add<TTwoJumper>();
        // The table holds fixed coordinates for a 34 x 18 widget, so another default size ends the
        // test here instead of producing a list of misleading pixel failures.
        ASSERT_EQ(jumper->Width(), 34);
        ASSERT_EQ(jumper->Height(), 18);
        jumper->SetClosed(c.closed);
        jumper->SetBorderStyle(c.border);
        host.Paint();
        ExpectPixels(host, *jumper, c.pixels);
    }
}

// The main window's IRQ jumper: 18 x 43 turned clockwise from a 43 x 18
// picture with pins (9, 5)-(17, 13) and (26, 5)-(34, 13), so on screen the
// pins sit one above the other around (8, 13) and (8, 30).
TEST(TwoJumperPicture, IrqJumperStandsUpright)
{
    // A quarter turn clockwise takes picture pixel (x, y) to (17 - y, x) on screen. The first
    // pin's pixels, x 9 to 16 and y 5 to 12, thus land on x 5 to 12 and y 9 to 16, which is why
    // (8, 9) is pin and (8, 8) is not.
    for (bool closed : { false, true }) {
        SCOPED_TRACE(closed ? "closed" : "open");
        Host host;
        auto* jumper = host.Add<TTwoJumper>();
        jumper->SetOrientation(otRight);
        jumper->SetBounds(10, 10, 18, 43);
        jumper->SetClosed(closed);
        host.Paint();
        const TColor under = closed ? kShunt : kBody;
        ExpectPixels(host, *jumper,
            { { 8, 13, kPin }, { 9, 10, kPin }, { 11, 11, kPin }, { 8, 30, kPin }, { 8, 9, kPin }, { 8, 8, under }, { 13, 11, under },
                { 8, 21, under }, { 16, 21, closed ? kShunt : kEdge }, { 17, 0, closed ? kEdge : kFace },
                { 0, 42, closed ? kEdge : kFace } });
    }
}

TEST(TwoJumperState, SettersRepaintOnlyOnChange)
{
    using Probe = RepaintProbe<TTwoJumper>;
    // setSame writes the value a new widget already has and setNew a different one. If a default
    // property changes, its setSame entry must change too.
    struct SetterCase {
        std::string name;
        std::function<void(Probe&)> setSame;
        std::function<void(Probe&)> setNew;
    };
    const std::vector<SetterCase> cases {
        { "Closed", [](Probe& j) { j.SetClosed(false); }, [](Probe& j) { j.SetClosed(true); } },
        { "BaseColor", [](Probe& j) { j.SetBaseColor(clGray); }, [](Probe& j) { j.SetBaseColor(clWhite); } },
        { "PinColor", [](Probe& j) { j.SetPinColor(clYellow); }, [](Probe& j) { j.SetPinColor(clWhite); } },
        { "JumperColor", [](Probe& j) { j.SetJumperColor(clMaroon); }, [](Probe& j) { j.SetJumperColor(clWhite); } },
        { "Orientation", [](Probe& j) { j.SetOrientation(otUp); }, [](Probe& j) { j.SetOrientation(otLeft); } },
        { "BorderStyle", [](Probe& j) { j.SetBorderStyle(bsSingle); }, [](Probe& j) { j.SetBorderStyle(bsNone); } },
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The radio group is switched on so that a setter which reported to the panel as a click
        // does would show up in radioChanges.
        auto panel = std::make_unique<TRadioPanel>(nullptr);
        panel->SetRadioEnabled(true);
        int radioChanges = 0;
        panel->OnRadioChange = TRadioPanelChangeEvent([&](TObject*) { ++radioChanges; });
        Host host(std::move(panel));
        auto* jumper = host.Add<Probe>();
        jumper->requests = 0; // placing it on the parent repaints it
        int clicks = 0;
        jumper->OnClick = TNotifyEvent([&](TObject*) { ++clicks; });
        c.setSame(*jumper);
        EXPECT_EQ(jumper->requests, 0);
        c.setNew(*jumper);
        // At least one request is enough, since a setter may ask for more than one repaint.
        EXPECT_GE(jumper->requests, 1);
        EXPECT_EQ(clicks + radioChanges, 0) << "setters fire nothing";
    }
}

TEST(TwoJumperClick, TogglesBeforeOnClick)
{
    Host host;
    auto* jumper = host.Add<TTwoJumper>();
    std::vector<bool> seen;
    jumper->OnClick = TNotifyEvent([&](TObject* sender) {
        EXPECT_EQ(sender, jumper);
        seen.push_back(jumper->Closed());
    });
    host.Click(*jumper);
    host.Click(*jumper);
    host.DoubleClick(*jumper);
    host.PressAndSlideOff(*jumper);
    // Starting open, two clicks give closed then open, and the double click counts as one toggle
    // back to closed. The press released outside the jumper adds no entry.
    EXPECT_EQ(seen, (std::vector<bool> { true, false, true }));
    EXPECT_TRUE(jumper->Closed());

    // The jumper is closed at this point, so a click that got through would open it and fail the
    // check below.
    jumper->SetEnabled(false);
    host.Click(*jumper);
    EXPECT_TRUE(jumper->Closed());
}

class TTintedPanel : public TRadioPanel {
public:
    DECLARE_CLASS_NAME(TTintedPanel)
    using TRadioPanel::TRadioPanel;
};

// Three two-pin jumpers on a panel; a click on one of them, and what the
// panel's radio change and the jumper's OnClick report, in order.
TEST(TwoJumperClick, RadioPanelKeepsOneJumperClosed)
{
    // before and after list the closed state by jumper index. events must match in order, with the
    // panel's report ahead of the jumper's own OnClick.
    struct RadioCase {
        std::string name;
        bool derivedPanel;
        bool radioEnabled;
        std::vector<bool> before;
        int clicked;
        std::vector<bool> after;
        std::vector<std::string> events;
    };
    const std::vector<RadioCase> cases {
        { "radio group off", false, false, { false, true, false }, 0, { true, true, false }, { "click 0 closed" } },
        { "derived panel", true, true, { false, true, false }, 0, { true, true, false }, { "click 0 closed" } },
        // It was open for a moment, which counts as a change.
        { "closed one again", false, true, { false, true, false }, 1, { false, true, false },
            { "radio 1", "click 1 closed" } },
        { "none closed before", false, true, { false, false, false }, 2, { false, false, true },
            { "click 2 closed" } },
        { "another one", false, true, { true, false, false }, 2, { false, false, true },
            { "radio 2", "click 2 closed" } },
    };
    for (const RadioCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TRadioPanel> panel
            = c.derivedPanel ? std::make_unique<TTintedPanel>(nullptr) : std::make_unique<TRadioPanel>(nullptr);
        // The host takes over the panel in the next line, so this plain pointer is kept to
        // configure it afterwards.
        TRadioPanel* radio = panel.get();
        Host host(std::move(panel));
        radio->SetRadioEnabled(c.radioEnabled);
        std::vector<TTwoJumper*> jumpers;
        std::vector<std::string> events;
        // Captures the list by reference and so finds jumpers added later. A sender that is none
        // of them becomes "?" and fails the comparison of events.
        auto nameOf = [&](TObject* sender) {
            for (size_t i = 0; i < jumpers.size(); ++i)
                if (jumpers[i] == sender)
                    return std::to_string(i);
            return std::string("?");
        };
        for (size_t i = 0; i < c.before.size(); ++i) {
            // Tops of 10, 35 and 60 keep the 18-pixel-high jumpers apart, so a click hits just
            // one.
            auto* jumper = host.Add<TTwoJumper>(10, 10 + 25 * int(i));
            jumper->SetClosed(c.before[i]);
            // The pointer is captured by value because the loop variable is gone by the time the
            // click arrives.
            jumper->OnClick = TNotifyEvent([&, jumper](TObject* sender) {
                events.push_back("click " + nameOf(sender) + (jumper->Closed() ? " closed" : " open"));
            });
            jumpers.push_back(jumper);
        }
        radio->OnRadioChange = TRadioPanelChangeEvent([&](TObject* sender) { events.push_back("radio " + nameOf(sender)); });

        host.Click(*jumpers[c.clicked]);

        std::vector<bool> after;
        for (TTwoJumper* jumper : jumpers)
            after.push_back(jumper->Closed());
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(events, c.events);
    }
}

// A three-pin jumper never hands its click to the panel, so the closed
// two-pin jumper beside it stays closed.
TEST(TwoJumperClick, ThreePinJumpersLeaveTheRadioGroupAlone)
{
    auto panel = std::make_unique<TRadioPanel>(nullptr);
    TRadioPanel* radio = panel.get();
    Host host(std::move(panel));
    radio->SetRadioEnabled(true);
    int radioChanges = 0;
    radio->OnRadioChange = TRadioPanelChangeEvent([&](TObject*) { ++radioChanges; });
    auto* two = host.Add<TTwoJumper>(10, 10);
    two->SetClosed(true);
    auto* three = host.Add<TThreeJumper>(10, 40);

    host.Click(*three);

    EXPECT_EQ(three->JumperState(), jsLeft);
    EXPECT_TRUE(two->Closed());
    EXPECT_EQ(radioChanges, 0);
}

} // namespace
