#include "widgets/base_address.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

// The highest address line the bank decodes; the switches count down from it.
constexpr int kTopLine = 9;

// The top edge of every switch slot, just below the "ON" marking.
constexpr int kSlotTop = 13;
// Where the "ON" marking starts on the body.
constexpr int kOnLeft = 2;
constexpr int kOnTop = 1;

} // namespace

TBaseAddress::TBaseAddress(TComponent* owner)
    : TOrientedWidget(owner)
{
    SetBounds(Left(), Top(), 102, 61);
    SetTabStop(true);
}

TBaseAddress::~TBaseAddress() = default;

int TBaseAddress::LowestLine() const
{
    // A bank of more than ten switches would reach below A0; those lines do
    // not exist.
    return std::max(0, kTopLine + 1 - m_numSwitches);
}

uint32_t TBaseAddress::ShownLinesMask() const
{
    uint32_t mask = 0;
    for (int line = kTopLine; line >= LowestLine(); --line)
        mask |= 1u << line;
    return mask;
}

void TBaseAddress::SetBaseAddressStr(std::string_view text)
{
    std::string digits;
    for (char c : text) {
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))
            digits += c;
    }
    if (digits.empty())
        return;

    // Raises EConvertError for more than eight significant digits, before
    // anything has changed.
    const uint32_t value = static_cast<uint32_t>(StrToInt("$" + digits)) & ShownLinesMask();
    if (static_cast<int32_t>(value) == m_addressValue)
        return;
    m_addressValue = static_cast<int32_t>(value);
    m_baseAddressStr = IntToHex(value);
    Invalidate();
}

int TBaseAddress::SwitchCount() const { return kTopLine + 1 - LowestLine(); }

int TBaseAddress::SwitchLine(int index) { return kTopLine - index; }

bool TBaseAddress::SwitchOn(int index) const
{
    if (index < 0 || index >= SwitchCount())
        return false;
    const bool set = (static_cast<uint32_t>(m_addressValue) >> SwitchLine(index)) & 1u;
    return set == m_onIsOne;
}

void TBaseAddress::FlipSwitch(int index)
{
    if (index < 0 || index >= SwitchCount())
        return;
    const uint32_t value = static_cast<uint32_t>(m_addressValue) ^ (1u << SwitchLine(index));
    m_addressValue = static_cast<int32_t>(value);
    m_baseAddressStr = IntToHex(value);
    m_currentSwitch = index;
    Invalidate();
    // A handler may replace itself; call a copy.
    if (TNotifyEvent handler = OnChange)
        handler(this);
}

int TBaseAddress::CurrentSwitch() const
{
    // Fewer switches may have been set since.
    return std::min(m_currentSwitch, SwitchCount() - 1);
}

void TBaseAddress::SetCurrentSwitch(int index)
{
    if (index < 0 || index >= SwitchCount())
        return;
    const bool moved = index != CurrentSwitch();
    m_currentSwitch = index;
    if (moved)
        Invalidate();
}

int TBaseAddress::PositionOf(int index) const
{
    return m_leftToRight ? index : m_numSwitches - 1 - index;
}

TBaseAddress::Layout TBaseAddress::Measure(int w, int h) const
{
    TFont font;
    font.SetSize(8);
    const int t = -font.Height();
    Layout layout {};
    layout.ys = h - 2 * t - 1;
    const int n = std::max<int>(1, m_numSwitches);
    layout.sw = (w - 3) / (n + 1);
    layout.g = (w - 3 - n * layout.sw) / n;
    layout.slotBottom = layout.ys - 3;
    layout.k = (17 * ((layout.ys - 16) / 2)) / 20;
    return layout;
}

TRect TBaseAddress::SwitchRect(int index) const
{
    if (index < 0 || index >= SwitchCount())
        return {};
    const int w = UprightWidth();
    const int h = UprightHeight();
    const Layout layout = Measure(w, h);
    const int x = layout.Left(PositionOf(index));
    return FromUpright(Rect(x, kSlotTop, x + std::max(0, layout.sw), h));
}

int TBaseAddress::SwitchAt(TPoint p) const
{
    for (int index = 0; index < SwitchCount(); ++index)
        if (SwitchRect(index).Contains(p))
            return index;
    return -1;
}

TRect TBaseAddress::FocusMarkBounds() const
{
    const int index = CurrentSwitch();
    if (index < 0)
        return TOrientedWidget::FocusMarkBounds();
    const Layout layout = Measure(UprightWidth(), UprightHeight());
    const int x = layout.Left(PositionOf(index));
    return FromUpright(Rect(x - 1, kSlotTop - 1, x + layout.sw + 1, layout.slotBottom + 1));
}

void TBaseAddress::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        m_pressedSwitch = SwitchAt({ x, y });
        m_doublePress = (shift & ssDouble) != 0;
        m_clickedSwitch = -1;
    }
    TOrientedWidget::MouseDown(button, shift, x, y);
}

void TBaseAddress::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        const int pressed = std::exchange(m_pressedSwitch, -1);
        const int released = pressed >= 0 && SwitchAt({ x, y }) == pressed ? pressed : -1;
        // The second press of a double click brings no click; it flips the
        // switch all the same, as a quick second click would.
        if (m_doublePress)
            FlipSwitch(released);
        else
            m_clickedSwitch = released;
    }
    TOrientedWidget::MouseUp(button, shift, x, y);
}

void TBaseAddress::Click()
{
    FlipSwitch(std::exchange(m_clickedSwitch, -1));
    TOrientedWidget::Click();
}

void TBaseAddress::KeyDown(uint16_t& key, TShiftState shift)
{
    if (shift != 0)
        return;
    if (key == VK_SPACE) {
        key = 0;
        FlipSwitch(CurrentSwitch());
        return;
    }
    if (key != VK_LEFT && key != VK_RIGHT)
        return;
    // Which way the upright picture's left-to-right runs on the screen, and
    // which way the switches' order runs along it.
    int step = key == VK_RIGHT ? 1 : -1;
    if (Orientation() == otDown || Orientation() == otLeft)
        step = -step;
    if (!m_leftToRight)
        step = -step;
    key = 0;
    SetCurrentSwitch(CurrentSwitch() + step);
}

TAccessibleInfo TBaseAddress::Describe() const
{
    std::string name = "address switch";
    for (int line = kTopLine; line >= LowestLine(); --line) {
        const bool set = (static_cast<uint32_t>(m_addressValue) >> line) & 1u;
        name += ", A" + std::to_string(line) + (set == m_onIsOne ? " on" : " off");
    }
    return { arGraphic, name, m_baseAddressStr };
}

TAccessibleInfo TBaseAddress::DescribePart(int index) const
{
    const bool on = SwitchOn(index);
    return { arCheckBox, "A" + std::to_string(SwitchLine(index)), on ? "on" : "off", on };
}

void TBaseAddress::DrawPicture(TCanvas& canvas, int w, int h)
{
    canvas.Font.SetName("MS Sans Serif");
    canvas.Font.SetSize(8);
    canvas.Font.SetStyle(0);
    canvas.Font.SetColor(clWhite);
    const int t = -canvas.Font.Height();
    const Layout layout = Measure(w, h);
    const int ys = layout.ys;

    canvas.Pen.Style = psSolid;
    canvas.Pen.Color = clBlack;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBlack;
    canvas.Rectangle(0, 0, w, ys);

    canvas.Brush.Color = clGreen;
    canvas.FillRect(Rect(0, ys, w, h));

    // The glyphs' own margins shrink as the scale grows; a little room of
    // our own keeps "ON" off the body's edge at every scale, still above
    // the slots.
    canvas.Brush.Style = bsClear;
    canvas.TextOut(kOnLeft, kOnTop, "ON");

    const int n = m_numSwitches;
    // Without switches there is nothing more to draw (and no gap to share).
    if (n == 0)
        return;
    const int sw = layout.sw;
    const int slotBottom = layout.slotBottom;
    const int k = layout.k;
    const int labelOffset = sw / 2 - canvas.TextWidth("A") / 2;
    auto left = [&](int i) { return layout.Left(i); };

    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clGray;
    if (sw > 0 && slotBottom > kSlotTop)
        for (int i = 0; i < n; ++i)
            canvas.Rectangle(left(i), kSlotTop, left(i) + sw, slotBottom);

    for (int i = 0; i < n; ++i) {
        const int x = left(i);
        // Each switch is labelled with the line it shows, whichever end of
        // the bank shows A9.
        const int line = m_leftToRight ? kTopLine - i : kTopLine + 1 - n + i;
        if (line < 0)
            continue;

        canvas.Brush.Style = bsClear;
        canvas.TextOut(x + labelOffset, ys, "A");
        canvas.TextOut(x + labelOffset, ys + t - 1, std::to_string(line));

        if (sw <= 0 || k <= 0)
            continue;
        const bool set = (m_addressValue >> line) & 1;
        const bool towardOn = set == m_onIsOne;
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = m_switchColor;
        if (towardOn)
            canvas.Rectangle(x, kSlotTop, x + sw, kSlotTop + k);
        else
            canvas.Rectangle(x, slotBottom - k, x + sw, slotBottom);
    }
}
