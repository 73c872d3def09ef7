// The window of a control that paints itself: the toolkit's mouse, key and
// focus events turned into the control's and its windowless children's.

#include "platform/controls.h"

#include "platform/controls/control_hooks.h"
#include "platform/controls/qt_bridge.h"

#include <QKeyEvent>
#include <QMouseEvent>

// Qt gives the button state as it is after the event, so the state for a left press includes
// ssLeft and the state for its release does not.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::AltModifier)
        shift |= ssAlt;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRight;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    return shift;
}

BufferedWidget::BufferedWidget(TWinControl* control, QWidget* parent)
    : QWidget(parent)
    , m_control(control)
{
    // Qt then skips erasing the background before a paint, so the control's painting has to cover
    // the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends moves only while a button is held, and MouseMove would not fire
    // for a hovering pointer.
    setMouseTracking(true);
}

// Picks the topmost visible windowless child at the point, or the window's control where there is
// none. A disabled child gives null rather than the control behind it, so it swallows the mouse.
TControl* BufferedWidget::TargetAt(QPoint pos) const
{
    TControl* child = m_control->ControlAtPos({ pos.x(), pos.y() });
    if (child && child->Enabled())
        return child;
    if (child)
        return nullptr;
    return m_control;
}

// Mouse positions arrive relative to the host. A windowless child at Left 40, Top 10 sees the
// host's point (45, 12) as (5, 2).
static TPoint LocalTo(TControl* target, TWinControl* host, QPoint pos)
{
    if (target == host)
        return { pos.x(), pos.y() };
    return { pos.x() - target->Left(), pos.y() - target->Top() };
}

// Only the left button reaches the controls. The target is remembered even when it is null, which
// clears what an earlier press left behind.
void BufferedWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    QPoint pos = event->position().toPoint();
    TControl* target = TargetAt(pos);
    m_pressed = target;
    m_doublePress = false;
    if (!target)
        return;
    TPoint local = LocalTo(target, m_control, pos);
    SafeInvoke([&] { target->MouseDown(mbLeft, ShiftStateOf(event->modifiers(), event->buttons()), local.X, local.Y); });
}

// Qt sends this in place of the second press. A control with both csClickEvents and csDoubleClicks
// therefore gets MouseDown, MouseUp, Click, then MouseDown with ssDouble, DblClick and MouseUp.
void BufferedWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    QPoint pos = event->position().toPoint();
    TControl* target = TargetAt(pos);
    m_pressed = target;
    // The second press of a double click is a double click, not a click.
    m_doublePress = true;
    if (!target)
        return;
    TPoint local = LocalTo(target, m_control, pos);
    SafeInvoke([&] {
        target->MouseDown(mbLeft, ShiftStateOf(event->modifiers(), event->buttons()) | ssDouble, local.X, local.Y);
        if (TWeak<TControl> alive = target; alive && (target->ControlStyle() & csDoubleClicks))
            target->DblClick();
    });
}

void BufferedWidget::mouseMoveEvent(QMouseEvent* event)
{
    QPoint pos = event->position().toPoint();
    // While a press is held, its target keeps getting the moves, even outside its bounds, so the
    // local coordinates may be negative or beyond its size.
    TControl* target = m_pressed ? m_pressed.Get() : TargetAt(pos);
    if (!target)
        return;
    TPoint local = LocalTo(target, m_control, pos);
    SafeInvoke([&] { target->MouseMove(ShiftStateOf(event->modifiers(), event->buttons()), local.X, local.Y); });
}

// Ends the press for the control that got it, wherever the pointer is now. Released outside that
// control, the button gives MouseUp but no Click.
void BufferedWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    TWeak<TControl> target = m_pressed.Get();
    bool wasDouble = m_doublePress;
    // Cleared before the handlers run: a handler that opens a modal loop would otherwise keep
    // drawing later moves to the old target.
    m_pressed = nullptr;
    m_doublePress = false;
    if (!target)
        return;
    QPoint pos = event->position().toPoint();
    TPoint local = LocalTo(target, m_control, pos);
    SafeInvoke([&] {
        target->MouseUp(mbLeft, ShiftStateOf(event->modifiers(), event->buttons()), local.X, local.Y);
        bool inside = local.X >= 0 && local.Y >= 0 && local.X < target->Width() && local.Y < target->Height();
        if (target && inside && !wasDouble && (target->ControlStyle() & csClickEvents) && target->Enabled())
            target->Click();
    });
}

void BufferedWidget::keyPressEvent(QKeyEvent* event)
{
    TWeak<TGraphicControl> child = m_control->FocusedChild();
    // Zero marks a key that the windowless child is not offered; it goes to the toolkit instead.
    uint16_t key = 0;
    switch (event->key()) {
    case Qt::Key_Space:
        key = VK_SPACE;
        break;
    case Qt::Key_Left:
        key = VK_LEFT;
        break;
    case Qt::Key_Right:
        key = VK_RIGHT;
        break;
    default:
        break;
    }
    // A held Space acts once; a held arrow goes on moving.
    if (!child || !key || (key == VK_SPACE && event->isAutoRepeat())) {
        QWidget::keyPressEvent(event);
        return;
    }
    SafeInvoke([&] { child->KeyDown(key, ShiftStateOf(event->modifiers(), Qt::NoButton)); });
    // KeyDown takes the key by reference. A control that has used it sets it to 0; otherwise the
    // toolkit gets its turn, as with TControl's empty KeyDown.
    if (key)
        QWidget::keyPressEvent(event);
}

void BufferedWidget::focusInEvent(QFocusEvent* event)
{
    if (TGraphicControl* child = m_control->FocusedChild()) {
        // The mark is drawn only while the window has the focus, so its area must be painted again
        // on gaining and on losing it.
        m_control->InvalidateRect(m_control->FocusMarkRect(child));
        Tell(ControlHooks().WindowlessFocused, child);
    }
    QWidget::focusInEvent(event);
}

void BufferedWidget::focusOutEvent(QFocusEvent* event)
{
    if (TGraphicControl* child = m_control->FocusedChild())
        m_control->InvalidateRect(m_control->FocusMarkRect(child));
    QWidget::focusOutEvent(event);
}
