// The drawing scheme all drawn widgets share: turning the upright picture and
// reshaping the box. A three-pin jumper with its shunt on the left serves as
// the picture, since every orientation shows where its shunt lands.

#include "board/radio_panel.h"
#include "widgets/base_address.h"
#include "widgets/three_jumper.h"
#include "widgets/two_jumper.h"

#include "tests/widgets/widget_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace widget_test;

namespace {

struct TurnCase {
    TOrientationType orientation;
    int width;
    int height;
    // Screen pixels of: the shunt's inner edge, the shunt, the pin under the
    // shunt's end, the pin beyond it, the body beyond the shunt, the shunt's
    // outer edge and the background past the body's far end.
    std::vector<ExpectedPixel> pixels;
};

TEST(OrientedWidget, TurnsThePictureToEachOrientation)
{
    const std::vector<TurnCase> cases {
        { otUp, 43, 18,
            { { 26, 9, kEdge }, { 24, 3, kShunt }, { 9, 8, kPin }, { 32, 8, kPin }, { 38, 9, kBody },
                { 0, 9, kEdge }, { 42, 9, kFace } } },
        // Half a turn: the shunt covers the right and middle pins.
        { otDown, 43, 18,
            { { 16, 8, kEdge }, { 18, 14, kShunt }, { 32, 8, kPin }, { 9, 8, kPin }, { 4, 8, kBody },
                { 42, 8, kEdge }, { 0, 8, kFace } } },
        // Anticlockwise: the shunt covers the bottom and middle pins.
        { otLeft, 18, 43,
            { { 9, 16, kEdge }, { 3, 18, kShunt }, { 8, 33, kPin }, { 8, 10, kPin }, { 9, 4, kBody },
                { 9, 42, kEdge }, { 9, 0, kFace } } },
        // Clockwise: the shunt covers the top and middle pins.
        { otRight, 18, 43,
            { { 8, 26, kEdge }, { 14, 24, kShunt }, { 9, 9, kPin }, { 9, 32, kPin }, { 8, 38, kBody },
                { 8, 0, kEdge }, { 8, 42, kFace } } },
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << int(c.orientation));
        Host host;
        auto* jumper = host.Add<TThreeJumper>();
        jumper->SetJumperState(jsLeft);
        jumper->SetOrientation(c.orientation);
        jumper->SetBounds(10, 10, c.width, c.height);
        host.Paint();
        ExpectPixels(host, *jumper, c.pixels);
    }
}

// Made in code the way the main window makes its IRQ jumpers: turned before
// it is sized and first shown, it keeps the size it is given.
TEST(OrientedWidget, KeepsTheGivenBoxWhenTurnedBeforeItIsShown)
{
    Host host;
    auto* jumper = new TTwoJumper(&host.Parent());
    jumper->SetOrientation(otRight);
    jumper->SetLeft(10);
    jumper->SetTop(10);
    jumper->SetHeight(43);
    jumper->SetWidth(18);
    jumper->SetParent(&host.Parent());
    host.Paint();
    host.Paint();
    EXPECT_EQ(jumper->Width(), 18);
    EXPECT_EQ(jumper->Height(), 43);
}

TEST(OrientedWidget, TurnsItsBoxAtTheNextPaintOnceShown)
{
    Host host;
    auto* jumper = host.Add<TThreeJumper>();
    jumper->SetJumperState(jsLeft);
    host.Paint();

    jumper->SetOrientation(otRight);
    EXPECT_EQ(jumper->Width(), 43) << "setting the orientation leaves the box to the next paint";
    host.Paint();
    EXPECT_EQ(jumper->Width(), 18);
    EXPECT_EQ(jumper->Height(), 43);

    host.Paint();
    ExpectPixels(host, *jumper, { { 8, 26, kEdge }, { 14, 24, kShunt }, { 9, 9, kPin }, { 9, 32, kPin } });

    host.Paint();
    EXPECT_EQ(jumper->Width(), 18) << "the box turns once per change";
}

TEST(OrientedWidget, KeepsItsBoxWithinAPairOrWhenTurnedBackBeforeAPaint)
{
    struct BoxCase {
        std::string name;
        TOrientationType start;
        std::vector<TOrientationType> turns;
    };
    const std::vector<BoxCase> cases {
        { "up to down", otUp, { otDown } },
        { "left to right", otLeft, { otRight } },
        { "right and back up", otUp, { otRight, otUp } },
        { "left, then right", otUp, { otLeft, otDown, otRight, otUp } },
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        auto* jumper = host.Add<TThreeJumper>();
        jumper->SetOrientation(c.start);
        host.Paint();
        const int width = jumper->Width();
        const int height = jumper->Height();
        for (TOrientationType o : c.turns)
            jumper->SetOrientation(o);
        host.Paint();
        host.Paint();
        EXPECT_EQ(jumper->Width(), width);
        EXPECT_EQ(jumper->Height(), height);
    }
}

// The jumpers' background is their radio panel's colour; a panel derived
// from the radio panel does not count, nor does any other parent.
class TTintedPanel : public TRadioPanel {
public:
    DECLARE_CLASS_NAME(TTintedPanel)
    using TRadioPanel::TRadioPanel;
};

TEST(OrientedWidget, JumpersTakeTheBackgroundOfARadioPanelOnly)
{
    struct ParentCase {
        std::string name;
        std::function<std::unique_ptr<TWinControl>()> make;
        TColor background;
    };
    const TColor panelColor = RGB(0, 64, 255);
    const std::vector<ParentCase> cases {
        { "plain parent", [] { return std::make_unique<TWinControl>(nullptr); }, kFace },
        { "radio panel",
            [&] {
                auto panel = std::make_unique<TRadioPanel>(nullptr);
                panel->SetColor(panelColor);
                return std::unique_ptr<TWinControl>(std::move(panel));
            },
            panelColor },
        { "derived panel",
            [&] {
                auto panel = std::make_unique<TTintedPanel>(nullptr);
                panel->SetColor(panelColor);
                return std::unique_ptr<TWinControl>(std::move(panel));
            },
            kFace },
    };
    for (const ParentCase& c : cases) {
        SCOPED_TRACE(c.name);
        Host host(c.make());
        auto* three = host.Add<TThreeJumper>(10, 10);
        auto* two = host.Add<TTwoJumper>(10, 40);
        host.Paint();
        ExpectPixels(host, *three, { { 0, 0, c.background }, { 42, 17, c.background } });
        ExpectPixels(host, *two, { { 0, 0, c.background }, { 33, 17, c.background } });
    }
}

// Boxes too small for the pictures' measures (pins or slots of no size, no
// room for the label strip) still paint, in every orientation.
TEST(OrientedWidget, TinyBoxesPaint)
{
    for (TOrientationType o : { otUp, otDown, otLeft, otRight })
        for (auto [w, h] : { std::pair { 0, 0 }, { 1, 1 }, { 2, 7 }, { 9, 3 }, { 4, 40 }, { 40, 4 } }) {
            SCOPED_TRACE(testing::Message() << w << " x " << h << ", orientation " << int(o));
            Host host;
            std::vector<TControl*> widgets { host.Add<TThreeJumper>(), host.Add<TTwoJumper>(), host.Add<TBaseAddress>() };
            for (TControl* widget : widgets) {
                static_cast<TOrientedWidget*>(widget)->SetOrientation(o);
                widget->SetBounds(10, 10, w, h);
            }
            EXPECT_NO_THROW(host.Paint());
            EXPECT_NO_THROW(host.Paint());
        }
}

} // namespace
