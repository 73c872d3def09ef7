/*
 * Exercises the switch bank that sets a base address: the hexadecimal text it reads and gives
 * back, the pixels it paints, the repaints its setters ask for, and flips made by call or mouse.
 * One mapping carries all of it: switch 0 is A9 and each further index is one line lower, so six
 * switches cover bits 9 to 4 (mask 0x3F0) and seven reach bit 3 (0x3F8). The switch count is set
 * before the text, because text is masked to the switches present when it is read. Tests that
 * paint or click put the bank on a Host; the others construct it without a parent.
 */
#include "widgets/base_address.h"

#include "tests/widgets/widget_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace widget_test;

namespace {

// Labels and the "ON" mark are painted white like the knobs, so a search for clWhite has to keep
// to areas that no knob reaches.
constexpr TColor kBody = clBlack;
constexpr TColor kSlot = clGray;
constexpr TColor kKnob = clWhite;
constexpr TColor kStrip = clGreen;

using Probe = RepaintProbe<TBaseAddress>;

struct ReadCase {
    std::string name;
    int switches;
    std::string start;
    std::string text;
    int32_t value;
    std::string readBack;
    bool repaints;
};

// Blanks and a 0x or $ prefix do not count, and bits without a switch are cleared. Text with no
// digit leaves the address alone, whereas "F" has one and so sets 0x00F & 0x3F0 = 0. A repaint
// follows the masked address and not the text: 20F becomes 200, which is already shown.
TEST(BaseAddressText, KeepsTheCanonicalFormOfTheShownLines)
{
    const std::vector<ReadCase> cases {
        { "plain", 6, "0", "200", 0x200, "200", true },
        { "empty", 6, "200", "", 0x200, "200", false },
        { "no hexadecimal digit", 6, "200", "xyz -", 0x200, "200", false },
        { "same lines shown", 6, "200", "20F", 0x200, "200", false },
        { "A3 has no switch", 6, "0", "208", 0x200, "200", true },
        { "prefix dropped", 6, "0", "0x3F0", 0x3F0, "3F0", true },
        { "lower case and dollar", 6, "0", "$3f8", 0x3F0, "3F0", true },
        { "blanks between digits", 6, "0", " 2 0 0 ", 0x200, "200", true },
        { "leading zeros do not count", 6, "200", "000000200", 0x200, "200", false },
        { "eight digits", 6, "0", "FFFFFFFF", 0x3F0, "3F0", true },
        { "seven switches", 7, "0", "3f8", 0x3F8, "3F8", true },
        { "everything masked away", 6, "200", "F", 0, "0", true },
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        auto* bank = host.Add<Probe>();
        bank->requests = 0; // placing it on the parent repaints it
        bank->SetNumSwitches(uint8_t(c.switches));
        bank->SetBaseAddressStr(c.start);
        // The start text may itself repaint, so the counter is cleared again and then holds the
        // requests of the text under test alone.
        bank->requests = 0;
        bank->SetBaseAddressStr(c.text);
        EXPECT_EQ(bank->AddressValue(), c.value);
        EXPECT_EQ(bank->BaseAddressStr(), c.readBack);
        EXPECT_EQ(bank->requests > 0, c.repaints);
    }
}

// More than eight significant digits do not fit 32 bits. Eight pass in the test above and are
// masked, while the nine here raise; the "$" is no digit.
TEST(BaseAddressText, TooManyDigitsRaiseAndChangeNothing)
{
    Host host;
    auto* bank = host.Add<Probe>();
        bank->requests = 0; // placing it on the parent repaints it
    bank->SetNumSwitches(6);
    bank->SetBaseAddressStr("200");
    bank->requests = 0;
    try {
        bank->SetBaseAddressStr("$1234abcd9");
        FAIL() << "nine significant digits were accepted";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'$1234ABCD9' is not a valid integer value");
    }
    EXPECT_EQ(bank->AddressValue(), 0x200);
    EXPECT_EQ(bank->BaseAddressStr(), "200");
    EXPECT_EQ(bank->requests, 0);
}

TEST(BaseAddressText, NewWidgetAndSwitchCountChanges)
{
    TBaseAddress bank(nullptr);
    EXPECT_EQ(bank.BaseAddressStr(), "0");
    EXPECT_EQ(bank.NumSwitches(), 7);
    EXPECT_EQ(bank.Width(), 102);
    EXPECT_EQ(bank.Height(), 61);

    bank.SetNumSwitches(6);
    bank.SetBaseAddressStr("200");
    bank.SetNumSwitches(7);
    EXPECT_EQ(bank.AddressValue(), 0x200) << "the address is not read again";
    EXPECT_EQ(bank.BaseAddressStr(), "200");
}

// Whether some pixel in the rectangle (x1, y1)-(x2, y2) of the control has
// the colour: the labels' exact glyphs belong to the font.
bool AnyPixel(const Host& host, const TControl& control, TRect area, TColor color)
{
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
            if (host.PixelOf(control, x, y) == Rgb(color))
                return true;
    return false;
}

// The main window's bank: 102 x 61, six switches, half a turn, showing 200.
// Upright, the switches start at x = 3, 19, ..., 83, 14 wide, their slots
// run from y = 13 to 35, a knob is 9 high and the label strip starts at 38.
// Turned, A9 is at the left, the labels run along the top and "ON" sits at
// the bottom right.
TEST(BaseAddressPicture, MainWindowBankShows200)
{
    Host host;
    auto* bank = host.Add<TBaseAddress>(10, 10);
    bank->SetOrientation(otDown);
    bank->SetNumSwitches(6);
    bank->SetBaseAddressStr("200");
    host.Paint();
    // Half a turn takes upright (x, y) to screen (101 - x, 60 - y). A9's switch, upright x 83 to
    // 96, lands on 5 to 18, and the slots, upright y 13 to 34, on 26 to 47. A knob away from "ON"
    // is therefore sampled at y 30 and one toward it at y 43.
    ExpectPixels(host, *bank,
        {
            // A9, screen x 5..18: its bit is set, so its knob is away from "ON".
            { 11, 30, kKnob }, { 11, 34, kBody }, { 11, 43, kSlot },
            // A8, screen x 21..34, and A4, screen x 85..98: bits clear, knobs toward "ON".
            { 27, 43, kKnob }, { 27, 30, kSlot }, { 91, 43, kKnob }, { 91, 39, kBody }, { 91, 30, kSlot },
            { 98, 35, kBody }, { 83, 40, kBody }, { 2, 40, kBody }, { 51, 55, kBody },
            { 0, 0, kStrip }, { 101, 0, kStrip }, { 0, 22, kStrip }, { 83, 15, kStrip },
        });
    EXPECT_FALSE(AnyPixel(host, *bank, Rect(0, 0, 102, 23), kBody)) << "the strip is along the top";
    EXPECT_TRUE(AnyPixel(host, *bank, Rect(80, 49, 102, 61), clWhite)) << "ON at the bottom right";
    EXPECT_FALSE(AnyPixel(host, *bank, Rect(0, 49, 30, 61), clWhite));
    for (int left : { 5, 21, 37, 53, 69, 85 })
        EXPECT_TRUE(AnyPixel(host, *bank, Rect(left, 0, left + 14, 23), clWhite)) << "label over x " << left;
}

// A bank set up in one way, with the left edge of each switch and the knob position expected
// there. Both lists run from the left of the picture, which is the reverse of the switch numbers
// unless the bank runs left to right.
struct KnobCase {
    std::string name;
    std::function<void(TBaseAddress&)> setup;
    std::vector<int> switchLefts;
    // One per switch from the left of the upright picture: knob away from "ON".
    std::vector<bool> down;
};

// By default a clear bit puts the knob toward "ON" and a set bit puts it away; SetOnIsOne(true)
// swaps the two. SetLeftToRight decides at which end A9 stands.
TEST(BaseAddressPicture, KnobsFollowTheAddressBits)
{
    const std::vector<int> six { 3, 19, 35, 51, 67, 83 };
    const std::vector<KnobCase> cases {
        { "new bank, seven switches", [](TBaseAddress&) {}, { 3, 17, 31, 45, 59, 73, 87 },
            { false, false, false, false, false, false, false } },
        { "200",
            [](TBaseAddress& b) {
                b.SetNumSwitches(6);
                b.SetBaseAddressStr("200");
            },
            six, { false, false, false, false, false, true } },
        { "2F0",
            [](TBaseAddress& b) {
                // 0x2F0 is 10 1111 0000 in binary: A9 set, A8 clear, A7 to A4 set. A4 is at the
                // left of the upright picture, so the list reads A4 up to A9, with false for A8
                // alone.
                b.SetNumSwitches(6);
                b.SetBaseAddressStr("2F0");
            },
            six, { true, true, true, true, false, true } },
        { "on is one",
            [](TBaseAddress& b) {
                b.SetNumSwitches(6);
                b.SetBaseAddressStr("200");
                b.SetOnIsOne(true);
            },
            six, { true, true, true, true, true, false } },
        { "left to right",
            [](TBaseAddress& b) {
                b.SetNumSwitches(6);
                b.SetBaseAddressStr("200");
                b.SetLeftToRight(true);
            },
            six, { true, false, false, false, false, false } },
        // A3 has a switch again but the address was not read again.
        { "seven switches after 200",
            [](TBaseAddress& b) {
                b.SetNumSwitches(6);
                // Six switches reach down to A4, so 0x208 & 0x3F0 leaves 0x200 and the bit for A3
                // is lost here. The seventh switch, first in the list, therefore comes in toward
                // "ON".
                b.SetBaseAddressStr("208");
                b.SetNumSwitches(7);
            },
            { 3, 17, 31, 45, 59, 73, 87 }, { false, false, false, false, false, false, true } },
    };
    for (const KnobCase& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        auto* bank = host.Add<TBaseAddress>(10, 10);
        c.setup(*bank);
        host.Paint();
        for (size_t i = 0; i < c.switchLefts.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "switch " << i);
            const int x = c.switchLefts[i] + 5;
            // The knob is 9 high and sits at one end of the slot, so y 17 lies in the upper place
            // and y 30 in the lower; one shows the knob and the other the empty slot. The third
            // pixel is on the switch's left edge.
            ExpectPixels(host, *bank,
                { { x, 17, c.down[i] ? kSlot : kKnob }, { x, 30, c.down[i] ? kKnob : kSlot },
                    { c.switchLefts[i], 24, kBody } });
        }
    }
}

// setSame passes the value a new bank starts with, so the first half also pins down the defaults,
// such as seven switches and address 0. A changed default shows up as an unexpected repaint.
TEST(BaseAddressPicture, SettersRepaintOnlyOnChange)
{
    struct SetterCase {
        std::string name;
        std::function<void(Probe&)> setSame;
        std::function<void(Probe&)> setNew;
    };
    const std::vector<SetterCase> cases {
        { "SwitchColor", [](Probe& b) { b.SetSwitchColor(clWhite); }, [](Probe& b) { b.SetSwitchColor(clGray); } },
        { "OnIsOne", [](Probe& b) { b.SetOnIsOne(false); }, [](Probe& b) { b.SetOnIsOne(true); } },
        { "LeftToRight", [](Probe& b) { b.SetLeftToRight(false); }, [](Probe& b) { b.SetLeftToRight(true); } },
        { "NumSwitches", [](Probe& b) { b.SetNumSwitches(7); }, [](Probe& b) { b.SetNumSwitches(6); } },
        { "Orientation", [](Probe& b) { b.SetOrientation(otUp); }, [](Probe& b) { b.SetOrientation(otDown); } },
        { "BaseAddressStr", [](Probe& b) { b.SetBaseAddressStr("0"); }, [](Probe& b) { b.SetBaseAddressStr("200"); } },
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        auto* bank = host.Add<Probe>();
        bank->requests = 0; // placing it on the parent repaints it
        c.setSame(*bank);
        EXPECT_EQ(bank->requests, 0);
        c.setNew(*bank);
        EXPECT_GE(bank->requests, 1);
    }
}

// The main window's bank, set to 200.
void MakeMainWindowBank(TBaseAddress& bank)
{
    bank.SetOrientation(otDown);
    bank.SetNumSwitches(6);
    bank.SetBaseAddressStr("200");
}

// A flip toggles one address bit and then fires OnChange, so the handler can already read the new
// address. The steps share one bank and build on each other, which makes their order matter.
TEST(BaseAddressSwitches, FlippingChangesTheLineAndTellsTheOwner)
{
    Host host;
    auto* bank = host.Add<TBaseAddress>(10, 10);
    MakeMainWindowBank(*bank);
    int changes = 0;
    std::string seen;
    bank->OnChange = TNotifyEvent([&](TObject*) {
        ++changes;
        seen = bank->BaseAddressStr();
    });

    ASSERT_EQ(bank->SwitchCount(), 6);
    std::vector<bool> on;
    for (int i = 0; i < 6; ++i)
        on.push_back(bank->SwitchOn(i));
    EXPECT_EQ(on, std::vector<bool>({ false, true, true, true, true, true })) << "200: only A9 is set, and set is off";

    struct FlipCase {
        int index;
        int32_t value;
        std::string text;
        int changes;
    };
    // Starting from 0x200, switch 1 is bit 8 and gives 0x300, switch 5 is bit 4 and gives 0x310,
    // and switch 0 clears bit 9, leaving 0x110. Indices 6 and -1 name no switch, so the address
    // and the running total of calls stay put.
    for (const FlipCase& c : std::vector<FlipCase> {
             { 1, 0x300, "300", 1 },  // A8
             { 5, 0x310, "310", 2 },  // A4, the lowest line
             { 0, 0x110, "110", 3 },  // A9
             { 6, 0x110, "110", 3 },  // past the last switch
             { -1, 0x110, "110", 3 }, // before the first
         }) {
        SCOPED_TRACE(c.index);
        const bool wasOn = bank->SwitchOn(c.index);
        bank->FlipSwitch(c.index);
        EXPECT_EQ(bank->AddressValue(), c.value);
        EXPECT_EQ(bank->BaseAddressStr(), c.text);
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(seen, c.text) << "the handler sees the new address";
        if (c.index >= 0 && c.index < 6) {
            EXPECT_NE(bank->SwitchOn(c.index), wasOn);
        }
    }

    // OnChange belongs to flips: an address set from code moves the switches without a call.
    bank->SetBaseAddressStr("200");
    EXPECT_EQ(changes, 3) << "setting the address is no flip";
    bank->SetOnIsOne(true);
    EXPECT_TRUE(bank->SwitchOn(0)) << "with ON standing for 1, A9's set bit is on";
    EXPECT_FALSE(bank->SwitchOn(1));

    // Ten switches at most stand for a line: A9 down to A0.
    bank->SetNumSwitches(12);
    EXPECT_EQ(bank->SwitchCount(), 10);
    // The line is 9 minus the index, so index 9 is A0 and turns 0x200 into 0x201. A further switch
    // would need a line below zero, hence the cap at ten.
    bank->FlipSwitch(9);
    EXPECT_EQ(bank->AddressValue(), 0x201);
    EXPECT_EQ(TBaseAddress::SwitchLine(9), 0);
}

// An index outside the bank is ignored rather than clamped, but a shrinking bank does clamp the
// current switch: 5 becomes 2 with three switches. With no switches left, -1 stands for none.
TEST(BaseAddressSwitches, CurrentSwitchStaysWithinTheBank)
{
    TBaseAddress bank(nullptr);
    bank.SetNumSwitches(6);
    EXPECT_EQ(bank.CurrentSwitch(), 0) << "A9 first";
    bank.SetCurrentSwitch(5);
    EXPECT_EQ(bank.CurrentSwitch(), 5);
    bank.SetCurrentSwitch(6);
    bank.SetCurrentSwitch(-1);
    EXPECT_EQ(bank.CurrentSwitch(), 5) << "out of range is ignored";
    bank.SetNumSwitches(3);
    EXPECT_EQ(bank.CurrentSwitch(), 2) << "fewer switches: the last one";
    bank.SetNumSwitches(0);
    EXPECT_EQ(bank.CurrentSwitch(), -1);
    EXPECT_EQ(bank.SwitchCount(), 0);
}

// Where the API says a switch stands is where its knob is drawn: flipping it
// changes pixels there and nowhere else, whichever way the bank faces and
// whichever end shows A9.
TEST(BaseAddressSwitches, SwitchRectsHoldWhatAFlipRepaints)
{
    for (TOrientationType orientation : { otUp, otDown, otLeft, otRight })
        for (bool leftToRight : { false, true }) {
            SCOPED_TRACE(testing::Message() << "orientation " << int(orientation) << ", left to right " << leftToRight);
            Host host;
            auto* bank = host.Add<TBaseAddress>(10, 10);
            bank->SetOrientation(orientation);
            if (IsVertical(orientation))
                bank->SetBounds(10, 10, 61, 102);
            bank->SetNumSwitches(6);
            bank->SetLeftToRight(leftToRight);
            // 0x2A0 is 10 1010 0000 in binary, so the flips go both ways: A9, A7 and A5 are
            // cleared, A8, A6 and A4 are set.
            bank->SetBaseAddressStr("2A0");
            for (int index = 0; index < bank->SwitchCount(); ++index) {
                SCOPED_TRACE(testing::Message() << "switch " << index);
                host.Paint();
                const QImage before = host.Image();
                bank->FlipSwitch(index);
                host.Paint();
                // The box starts inside out so that the first differing pixel sets all four sides.
                // The 1 added at the right and bottom makes those sides exclusive, and taking off
                // Left and Top gives the bank's own coordinates, as SwitchRect uses. With no
                // difference the box stays empty and the assertion below stops the test.
                TRect changed { 1000, 1000, -1, -1 };
                for (int y = 0; y < before.height(); ++y)
                    for (int x = 0; x < before.width(); ++x)
                        if (before.pixel(x, y) != host.Image().pixel(x, y))
                            changed = Rect(std::min(changed.Left, x - bank->Left()), std::min(changed.Top, y - bank->Top()),
                                std::max(changed.Right, x - bank->Left() + 1), std::max(changed.Bottom, y - bank->Top() + 1));
                const TRect r = bank->SwitchRect(index);
                ASSERT_FALSE(changed.IsEmpty());
                EXPECT_TRUE(changed.Left >= r.Left && changed.Top >= r.Top && changed.Right <= r.Right
                    && changed.Bottom <= r.Bottom);
                EXPECT_EQ(bank->SwitchAt({ (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 }), index);
            }
        }
}

TEST(BaseAddressSwitches, MainWindowBankHasA9AtTheLeft)
{
    TBaseAddress bank(nullptr);
    MakeMainWindowBank(bank);
    // The switches stand 14 wide from screen x 5, 21, ..., 85, labels and
    // slots from the top down to y 48, where "ON" and the upper ends of the
    // slots begin.
    for (int index = 0; index < 6; ++index)
        EXPECT_EQ(bank.SwitchRect(index), Rect(5 + 16 * index, 0, 19 + 16 * index, 48)) << index;
    struct HitCase {
        TPoint at;
        int index;
    };
    // Switch 0 covers x 5 to 18, its right side 19 being exclusive, and x 19 and 20 are the gap
    // before switch 1. (50, 48) fits switch 2 by x but is one row too low.
    for (const HitCase& c : std::vector<HitCase> {
             { { 5, 0 }, 0 }, { { 18, 47 }, 0 }, { { 19, 20 }, -1 }, { { 21, 20 }, 1 }, { { 98, 20 }, 5 },
             { { 99, 20 }, -1 }, { { 50, 48 }, -1 }, { { 4, 10 }, -1 } }) {
        SCOPED_TRACE(testing::Message() << c.at.X << ", " << c.at.Y);
        EXPECT_EQ(bank.SwitchAt(c.at), c.index);
    }
}

// Presses and releases through the platform's mouse path, at switch centres
// or between them.
TEST(BaseAddressSwitches, AClickOnASwitchFlipsIt)
{
    // Mouse events go to the parent's window, so the bank's own position is added: switch 1 spans
    // x 21 to 35 and y 0 to 48, which puts its centre at (38, 34) for a bank at (10, 10).
    const auto centre = [](const TBaseAddress& bank, int index) {
        const TRect r = bank.SwitchRect(index);
        return QPoint(bank.Left() + (r.Left + r.Right) / 2, bank.Top() + (r.Top + r.Bottom) / 2);
    };
    struct MouseCase {
        std::string name;
        std::function<void(QWidget*, const TBaseAddress&)> act;
        int32_t value;
        int flips;
    };
    const std::vector<MouseCase> cases {
        { "click on A8", [&](QWidget* w, const TBaseAddress& b) { QTest::mouseClick(w, Qt::LeftButton, {}, centre(b, 1)); },
            0x300, 1 },
        { "click between A9 and A8",
            [&](QWidget* w, const TBaseAddress& b) {
                QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(b.Left() + b.SwitchRect(0).Right, centre(b, 0).y()));
            },
            0x200, 0 },
        { "pressed on A8, released on A7",
            [&](QWidget* w, const TBaseAddress& b) {
                QTest::mousePress(w, Qt::LeftButton, {}, centre(b, 1));
                QTest::mouseRelease(w, Qt::LeftButton, {}, centre(b, 2));
            },
            0x200, 0 },
        { "right button", [&](QWidget* w, const TBaseAddress& b) { QTest::mouseClick(w, Qt::RightButton, {}, centre(b, 1)); },
            0x200, 0 },
        { "double click on A4: flipped and back",
            [&](QWidget* w, const TBaseAddress& b) {
                // The address goes 200, 210, 200. The end value would be the same if nothing had
                // happened, so the count of two flips is what tells the cases apart.
                QTest::mouseClick(w, Qt::LeftButton, {}, centre(b, 5));
                QTest::mouseDClick(w, Qt::LeftButton, {}, centre(b, 5));
                QTest::mouseRelease(w, Qt::LeftButton, {}, centre(b, 5));
            },
            0x200, 2 },
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        auto* bank = host.Add<TBaseAddress>(10, 10);
        MakeMainWindowBank(*bank);
        int flips = 0;
        bank->OnChange = TNotifyEvent([&](TObject*) { ++flips; });
        c.act(host.Parent().Handle(), *bank);
        EXPECT_EQ(bank->AddressValue(), c.value);
        EXPECT_EQ(flips, c.flips);
    }
}

// Right goes to the switch that stands to the right on the screen (below, on
// a vertical bank), Left back, whichever way the bank faces; the ends stop.
TEST(BaseAddressSwitches, ArrowsFollowTheBankAsItFaces)
{
    for (TOrientationType orientation : { otUp, otDown, otLeft, otRight })
        for (bool leftToRight : { false, true }) {
            SCOPED_TRACE(testing::Message() << "orientation " << int(orientation) << ", left to right " << leftToRight);
            TBaseAddress bank(nullptr);
            bank.SetOrientation(orientation);
            if (IsVertical(orientation))
                bank.SetBounds(0, 0, 61, 102);
            bank.SetNumSwitches(6);
            bank.SetLeftToRight(leftToRight);
            const auto along = [&](int index) {
                const TRect r = bank.SwitchRect(index);
                return IsVertical(orientation) ? r.Top : r.Left;
            };
            // From the first switch on the screen, Right walks them all.
            int first = 0;
            // Indices may run against the screen, so the walk starts at the switch with the
            // smallest position, which is index 0 or 5 depending on how the bank faces and runs.
            for (int index = 0; index < bank.SwitchCount(); ++index)
                if (along(index) < along(first))
                    first = index;
            bank.SetCurrentSwitch(first);
            for (int step = 0; step < 6; ++step) {
                const int before = bank.CurrentSwitch();
                // KeyDown takes the key by reference and sets it to 0 once used, so each step
                // needs a fresh variable. The key is used up even at the last switch, where
                // nothing moves.
                uint16_t key = VK_RIGHT;
                bank.KeyDown(key, 0);
                EXPECT_EQ(key, 0);
                // Six switches allow five moves; the sixth press has to stay put and not wrap
                // round to the start.
                if (step < 5) {
                    EXPECT_GT(along(bank.CurrentSwitch()), along(before));
                } else {
                    EXPECT_EQ(bank.CurrentSwitch(), before) << "the last one stops";
                }
            }
            uint16_t left = VK_LEFT;
            const int last = bank.CurrentSwitch();
            bank.KeyDown(left, 0);
            EXPECT_LT(along(bank.CurrentSwitch()), along(last));
        }
}

// The upside-down "ON" keeps clear of the body's edges at the screen's
// scales and the sheet's: two pixels from the side, one from the bottom.
TEST(BaseAddressPicture, OnMarkingHasRoomAtEveryScale)
{
    for (double scale : { 1.0, 1.25, 1.5, 2.0, 4.0 }) {
        SCOPED_TRACE(scale);
        Host host;
        auto* bank = host.Add<TBaseAddress>(0, 0);
        MakeMainWindowBank(*bank);
        const QImage image = host.Parent().PaintBuffer(host.Parent().ClientRect(), scale).copy();
        // White ink in the corner below the slots, right of A5's switch.
        int right = -1, bottom = -1;
        // Only pure white counts, so blended pixels at the edges of smoothed letters do not widen
        // the mark.
        for (int y = int(49 * scale); y < int(61 * scale); ++y)
            for (int x = int(75 * scale); x < int(102 * scale); ++x)
                if (image.pixel(x, y) == qRgb(255, 255, 255)) {
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        // Without a white pixel right and bottom stay -1 and both distances below would pass, so
        // this check has to come first.
        ASSERT_GE(right, 0) << "no ON";
        // The 1 added turns the last inked pixel into the edge of the ink. At scale 1 the ink may
        // reach x 99 and y 59, at scale 2 x 199 and y 119.
        EXPECT_GE(102 * scale - (right + 1), 2 * scale);
        EXPECT_GE(61 * scale - (bottom + 1), 1 * scale);
    }
}

} // namespace
