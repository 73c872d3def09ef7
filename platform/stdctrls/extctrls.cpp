#include "platform/extctrls.h"

#include <QWidget>

namespace {

void Bevel(TCanvas& canvas, TRect& r, TBevelCut cut)
{
    if (cut == bvRaised)
        Frame3D(canvas, r, clBtnHighlight, clBtnShadow);
    else if (cut == bvLowered)
        Frame3D(canvas, r, clBtnShadow, clBtnHighlight);
}

} // namespace

TCustomPanel::TCustomPanel(TComponent* owner)
    : TWinControl(owner)
{
    SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csOpaque | csDoubleClicks
        | csReplicatable);
    SetBounds(Left(), Top(), 185, 41);
    // Focus comes from code only: Tab passes a panel by, and a click on the
    // panel or on a drawing on it leaves the focus where it was, so that
    // clicking is never an entry.
    Handle()->setFocusPolicy(Qt::NoFocus);
}

void TCustomPanel::SetBevelOuter(TBevelCut value)
{
    if (m_bevelOuter == value)
        return;
    m_bevelOuter = value;
    Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut value)
{
    if (m_bevelInner == value)
        return;
    m_bevelInner = value;
    Invalidate();
}

TAccessibleInfo TCustomPanel::Describe() const
{
    return { arGrouping, AccessibleName().empty() ? Caption() : AccessibleName(), {} };
}

void TCustomPanel::Paint()
{
    TCanvas& canvas = Canvas();
    TRect r = ClientRect();
    Bevel(canvas, r, m_bevelOuter);
    Bevel(canvas, r, m_bevelInner);
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = Color();
    canvas.FillRect(r);
    if (Caption().empty())
        return;
    canvas.Brush.Style = bsClear;
    canvas.Font = Font();
    const int textHeight = canvas.TextHeight("W");
    const int x = r.Left + (r.Width() - canvas.TextWidth(Caption())) / 2;
    const int y = (r.Top + r.Bottom - textHeight) / 2;
    canvas.TextOut(x, y, Caption());
}
