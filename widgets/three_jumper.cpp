/*
 * Steps, describes and draws a jumper whose shunt has three states. Clicks and the AllowOpen
 * switch both change the state through SetJumperState, which refuses a disallowed open state and
 * asks for the repaint. The drawing ignores orientation because the base class turns the finished
 * picture, so the spoken description has to translate the side itself.
 */
#include "widgets/three_jumper.h"

#include <algorithm>

TThreeJumper::TThreeJumper(TComponent* owner)
    : TOrientedWidget(owner)
{
    SetBounds(Left(), Top(), 43, 18);
    SetTabStop(true);
}

TThreeJumper::~TThreeJumper() = default;

void TThreeJumper::SetJumperState(TJumperState value)
{
    if (value == jsOpen && !m_allowOpen)
        return;
    StoreAndRepaint(m_jumperState, value);
}

void TThreeJumper::SetAllowOpen(bool value)
{
    if (value == m_allowOpen)
        return;
    // The flag is stored first; jsLeft passes the setter's check whatever the flag says, so an
    // open jumper does move.
    m_allowOpen = value;
    if (!m_allowOpen && m_jumperState == jsOpen)
        SetJumperState(jsLeft);
    Invalidate();
}

void TThreeJumper::Click()
{
    TJumperState next = jsLeft;
    switch (m_jumperState) {
    case jsOpen:
        next = jsLeft;
        break;
    case jsLeft:
        next = jsRight;
        break;
    case jsRight:
        // Without this test SetJumperState would refuse jsOpen and the shunt would stay on the
        // right.
        next = m_allowOpen ? jsOpen : jsLeft;
        break;
    }
    SetJumperState(next);
    TOrientedWidget::Click();
}

namespace {

// The pins the shunt covers as seen on the screen, by the table of where
// the upright left and right positions land when turned.
const char* ShuntSide(TOrientationType orientation, TJumperState state)
{
    // Anything but jsLeft counts as right, so the caller has to deal with jsOpen first.
    const bool left = state == jsLeft;
    switch (orientation) {
    case otUp:
        break;
    case otDown:
        return left ? "right" : "left";
    case otLeft:
        return left ? "bottom" : "top";
    case otRight:
        return left ? "top" : "bottom";
    }
    return left ? "left" : "right";
}

} // namespace

TAccessibleInfo TThreeJumper::Describe() const
{
    std::string value = m_jumperState == jsOpen
        ? std::string("no shunt")
        : std::string("shunt on the ") + ShuntSide(Orientation(), m_jumperState) + " pins";
    if (const std::string& caption = m_stateCaptions[m_jumperState]; !caption.empty())
        value += " (" + caption + ")";
    std::string name = AccessibleName().empty() ? "" : AccessibleName() + ", ";
    return { arButton, name + "3-pin jumper", value };
}

void TThreeJumper::DrawPicture(TCanvas& canvas, int w, int h)
{
    PaintBackground(canvas, w, h);

    // At the default 43 x 18, p is 9, a 10, c 21, r 3 and s 6: pins sit at x 10, 21 and 33, and a
    // left shunt spans 0 to 27, past the middle pin's edge at 24.
    const int p = RoundHalfEven((w - 2) / 4.5);
    const int a = p + 1;
    const int c = w / 2;
    const int y = h / 2;
    // Too small a widget would give pins of no or negative size; it shows none.
    const int r = std::max(0, std::min(RoundHalfEven((h - 2) / 4.0), p / 3));
    const int s = (c - a + 2) / 2;

    canvas.Pen.Color = m_borderStyle == bsSingle ? clBlack : m_baseColor;
    canvas.Brush.Color = m_baseColor;
    canvas.RoundRect(1, 1, w - 1, h - 1, h / 2, h / 2);

    canvas.Pen.Color = clBlack;
    canvas.Brush.Color = m_jumperColor;
    if (m_jumperState == jsLeft)
        canvas.Rectangle(0, 0, c + s, h);
    else if (m_jumperState == jsRight)
        canvas.Rectangle(c - s, 0, w, h);

    // Pins go on last, or the shunt would hide them.
    if (r > 0) {
        canvas.Pen.Style = psClear;
        canvas.Brush.Color = m_pinColor;
        for (int x : { a, c, w - a })
            canvas.Ellipse(x - r, y - r, x + r, y + r);
    }
}
