/*
 * Draws and focuses controls that have no widget, by borrowing their parent's. PaintOn sets up a
 * canvas in the control's own coordinates for the length of one Paint, and invalidation and focus
 * go through the parent.
 */
#include "platform/controls.h"

#include "platform/controls/control_hooks.h"
#include "platform/controls/qt_bridge.h"

#include <algorithm>

TGraphicControl::TGraphicControl(TComponent* owner)
    : TControl(owner)
{
}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::PaintOn(const TCanvas& surface)
{
    TPoint origin { surface.Origin().X + Left(), surface.Origin().Y + Top() };
    TRect parentClip = surface.ClipRect();
    // The clip is in local coordinates: at Left 30 with width 50, a parent clip from 0 to 60
    // becomes 0 to 30.
    TRect clip { std::max(0, parentClip.Left - Left()), std::max(0, parentClip.Top - Top()),
        std::min(Width(), parentClip.Right - Left()), std::min(Height(), parentClip.Bottom - Top()) };
    if (clip.IsEmpty())
        return;
    m_canvas = TCanvas(surface.Target(), origin, clip, surface.Scale());
    m_canvas.Font = Font();
    m_canvas.Brush.Color = Color();
    Paint();
    // Drops the borrowed surface, which is only meant for this painting.
    m_canvas = TCanvas();
}

void TGraphicControl::Invalidate()
{
    if (Parent())
        Parent()->InvalidateRect(BoundsRect());
    // Whatever changes the look may change what the control says.
    Tell(ControlHooks().Changed, this);
}

TAccessibleInfo TGraphicControl::Describe() const { return { arGraphic, AccessibleName(), {} }; }

void TGraphicControl::SetFocus()
{
    TWinControl* parent = Parent();
    if (!parent || !CanFocus())
        return;
    // The parent must come first, since its SetFocus clears the focused child.
    parent->SetFocus();
    parent->SetFocusedChild(this);
}

bool TGraphicControl::Focused() const
{
    return Parent() && Parent()->m_focusedChild.Get() == this && Parent()->Focused();
}

bool TGraphicControl::CanFocus() const { return TabStop() && Showing() && Enabled() && Parent(); }

// The mark lies 2 pixels outside the control.
TRect TGraphicControl::FocusMarkBounds() const { return { -2, -2, Width() + 2, Height() + 2 }; }

void TGraphicControl::Repaint()
{
    if (Parent())
        Parent()->RepaintRect(BoundsRect());
}
