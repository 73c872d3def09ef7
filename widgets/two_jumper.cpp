/*
 * Toggles, describes and draws a jumper that is either open or closed. A click changes the state,
 * then hands the jumper to a radio-enabled parent panel before the base class handles the click;
 * the drawing reads whatever state is left at the next paint.
 */
#include "widgets/two_jumper.h"

#include "board/radio_panel.h"

#include <algorithm>

TTwoJumper::TTwoJumper(TComponent* owner)
    : TOrientedWidget(owner)
{
    SetBounds(Left(), Top(), 34, 18);
    SetTabStop(true);
}

TTwoJumper::~TTwoJumper() = default;

void TTwoJumper::Click()
{
    SetClosed(!m_closed);
    // Derived panels do not count as radio panels.
    if (Parent() && Parent()->ClassNameIs("TRadioPanel")) {
        // The cast relies on the class name check just above.
        auto* panel = static_cast<TRadioPanel*>(Parent());
        if (panel->RadioEnabled())
            panel->SelectJumper(this);
    }
    TOrientedWidget::Click();
}

TAccessibleInfo TTwoJumper::Describe() const
{
    std::string name = AccessibleName().empty() ? "2-pin" : AccessibleName();
    return { arCheckBox, name + " jumper", m_closed ? "closed" : "open", m_closed };
}

void TTwoJumper::DrawPicture(TCanvas& canvas, int w, int h)
{
    PaintBackground(canvas, w, h);

    if (m_closed) {
        canvas.Pen.Color = m_borderStyle == bsSingle ? clBlack : m_jumperColor;
        canvas.Brush.Color = m_jumperColor;
        canvas.Rectangle(0, 0, w, h);
    } else {
        canvas.Pen.Color = m_borderStyle == bsSingle ? clBlack : m_baseColor;
        canvas.Brush.Color = m_baseColor;
        canvas.RoundRect(1, 1, w - 1, h - 1, h / 2, h / 2);
    }

    // At the default 34 x 18, q is 10, a 11 and r the smaller of 4 (4.5 rounded to even) and 3, so
    // pins of radius 3 sit at x 11 and 23.
    const int q = RoundHalfEven(w / 3.5);
    const int a = q + 1;
    const int y = h / 2;
    // Too small a widget would give pins of no or negative size; it shows none.
    const int r = std::max(0, std::min(RoundHalfEven(h / 4.0), q / 3));
    if (r > 0) {
        canvas.Pen.Style = psClear;
        canvas.Brush.Color = m_pinColor;
        for (int x : { a, w - a })
            canvas.Ellipse(x - r, y - r, x + r, y + r);
    }
}
