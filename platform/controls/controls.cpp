/*
 * Keeps the tree of controls and ties its windowed ones to Qt widgets. A change of bounds passes
 * through SetBounds to BoundsChanged, which moves the widget and, when the client area has changed
 * size, sends the children through ParentResized and then Realign. Windowless controls have no
 * widget, so they are painted, hit-tested and focused through their parent. The order of
 * m_controls is the stacking order, with the last one on top. Parent links change only in
 * InsertControl and RemoveControl, and the destructors rely on the latter to empty the lists.
 */
#include "platform/controls.h"

#include "platform/controls/control_hooks.h"
#include "platform/controls/qt_bridge.h"
#include "platform/core/mul_div.h"
#include "platform/windowing/window_activation.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <utility>

// One shared set, created at the first call, so it can be filled in whatever order the program's
// statics are built.
TControlHooks& ControlHooks()
{
    static TControlHooks hooks;
    return hooks;
}

TPoint CursorPos()
{
    QPoint p = QCursor::pos();
    return { p.x(), p.y() };
}

// --- TControl ---------------------------------------------------------------

TControl::TControl(TComponent* owner)
    : TComponent(owner)
{
}

// The derived parts are gone by now, so Gone receives a pointer that is good only as a plain
// TControl or as an identity. A windowed control has already left its parent in its own
// destructor.
TControl::~TControl()
{
    BeginDestroy();
    Tell(ControlHooks().Gone, this);
    if (m_parent)
        m_parent->RemoveControl(this);
}

void TControl::SetAccessibleName(std::string name)
{
    if (name == m_accessibleName)
        return;
    m_accessibleName = std::move(name);
    AccessibleNameChanged();
    Tell(ControlHooks().Changed, this);
}

TAccessibleInfo TControl::Describe() const { return { arClient, m_accessibleName, {} }; }

void TControl::KeyDown(uint16_t&, TShiftState) { }

// The old parent must let go first: InsertControl does not look for an earlier parent and would
// leave the control in two lists. The anchor rules are then measured against the new parent.
void TControl::SetParent(TWinControl* parent)
{
    if (parent == m_parent)
        return;
    if (m_parent)
        m_parent->RemoveControl(this);
    if (parent)
        parent->InsertControl(this);
    UpdateAnchorRules();
}

// The one way to move or size a control. Negative sizes become 0, and unchanged bounds end here,
// which also stops layout rounds from repeating themselves.
void TControl::SetBounds(int left, int top, int width, int height)
{
    if (width < 0)
        width = 0;
    if (height < 0)
        height = 0;
    if (left == m_left && top == m_top && width == m_width && height == m_height)
        return;
    TRect old = BoundsRect();
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    // A windowless control's old place must be painted over and its new one painted. A windowed
    // control's widget does this itself when BoundsChanged moves it.
    if (m_parent && !dynamic_cast<TWinControl*>(this)) {
        m_parent->InvalidateRect(old);
        m_parent->InvalidateRect(BoundsRect());
    }
    BoundsChanged();
    // m_anchoring marks a change made by the parent's layout. Such a change must neither replace
    // the measurements that anchoring starts from nor set off another Realign.
    if (!m_anchoring)
        UpdateAnchorRules();
    if (m_parent && m_align != alNone && !m_anchoring)
        m_parent->Realign();
}

void TControl::SetClientSize(int width, int height)
{
    // Adds what the frame takes now to the wanted client size. With a width of 200 and a client
    // width of 184, asking for 300 sets 316.
    SetBounds(m_left, m_top, width + (m_width - ClientWidth()), height + (m_height - ClientHeight()));
}

// A windowless control adds its offset and asks its parent, up to the first control with a widget.
// Without a parent or client widget the point comes back unchanged.
TPoint TControl::ClientToScreen(TPoint p) const
{
    if (auto* self = dynamic_cast<const TWinControl*>(this)) {
        QWidget* client = self->ClientWidget();
        if (client) {
            QPoint g = client->mapToGlobal(QPoint(p.X, p.Y));
            return { g.x(), g.y() };
        }
        return p;
    }
    if (!m_parent)
        return p;
    return m_parent->ClientToScreen({ p.X + m_left, p.Y + m_top });
}

TPoint TControl::ScreenToClient(TPoint p) const
{
    // Subtracting the screen position of the client origin is enough, since the two systems differ
    // only by a shift.
    TPoint origin = ClientToScreen({ 0, 0 });
    return { p.X - origin.X, p.Y - origin.Y };
}

void TControl::SetAnchors(TAnchors anchors)
{
    if (anchors == m_anchors)
        return;
    m_anchors = anchors;
    UpdateAnchorRules();
}

void TControl::SetAlign(TAlign align)
{
    if (align == m_align)
        return;
    m_align = align;
    if (m_parent)
        m_parent->Realign();
}

// Takes the control's bounds and the parent's client size as the base for later anchoring. Without
// a parent the size is 0, which makes ParentResized leave both axes alone.
void TControl::UpdateAnchorRules()
{
    m_anchorRules = { m_left, m_top, m_width, m_height, m_parent ? m_parent->ClientWidth() : 0,
        m_parent ? m_parent->ClientHeight() : 0 };
}

// Works from the stored rules rather than the previous size, so rounding does not add up over many
// resizes, and a control squeezed to 0 regains its size when the parent grows back. Aligned
// controls are left to Realign.
void TControl::ParentResized(int, int, int newWidth, int newHeight)
{
    if (m_align != alNone)
        return;
    const auto& r = m_anchorRules;
    int left = m_left, top = m_top, width = m_width, height = m_height;
    if (r.parentWidth > 0) {
        if ((m_anchors & akLeft) && (m_anchors & akRight))
            width = r.width + (newWidth - r.parentWidth);
        else if (m_anchors & akRight)
            left = r.left + (newWidth - r.parentWidth);
        else if (!(m_anchors & akLeft))
            left = MulDiv(r.left + r.width / 2, newWidth, r.parentWidth) - r.width / 2;
    }
    if (r.parentHeight > 0) {
        if ((m_anchors & akTop) && (m_anchors & akBottom))
            height = r.height + (newHeight - r.parentHeight);
        else if (m_anchors & akBottom)
            top = r.top + (newHeight - r.parentHeight);
        else if (!(m_anchors & akTop))
            top = MulDiv(r.top + r.height / 2, newHeight, r.parentHeight) - r.height / 2;
    }
    m_anchoring = true;
    SetBounds(left, top, width, height);
    m_anchoring = false;
}

void TControl::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (m_parent && !dynamic_cast<TWinControl*>(this))
        m_parent->InvalidateRect(BoundsRect());
    VisibleChanged();
    // Realign passes over hidden controls, so showing or hiding an aligned one changes the room
    // left for its siblings.
    if (m_parent && m_align != alNone)
        m_parent->Realign();
}

// True only if the control and its whole chain of parents are visible. The chain need not end in a
// window that is on the screen.
bool TControl::Showing() const
{
    for (const TControl* c = this; c; c = c->m_parent)
        if (!c->m_visible)
            return false;
    return true;
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Invalidate();
}

void TControl::SetColor(TColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    Invalidate();
}

void TControl::SetCaption(std::string caption)
{
    if (caption == m_caption)
        return;
    m_caption = std::move(caption);
    CaptionChanged();
}

void TControl::Invalidate() { }
void TControl::Repaint() { }

void TControl::BringToFront()
{
    if (m_parent)
        m_parent->MoveToFront(this);
}

void TControl::SendToBack()
{
    if (m_parent)
        m_parent->MoveToBack(this);
}

// Handles the message at once, without a queue. Result starts at 0, which is what the caller gets
// if nothing sets it.
intptr_t TControl::Perform(unsigned msg, intptr_t wparam, intptr_t lparam)
{
    TMessage message { msg, wparam, lparam, 0 };
    WndProc(message);
    return message.Result;
}

void TControl::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        // Unhandled pointer notifications travel up, naming where they came from.
        if (m_parent)
            m_parent->Perform(message.Msg, 0, reinterpret_cast<intptr_t>(this));
        break;
    default:
        break;
    }
}

void TControl::Click()
{
    // A handler may replace itself; call a copy.
    if (TNotifyEvent handler = OnClick)
        handler(this);
}

void TControl::DblClick()
{
    if (TNotifyEvent handler = OnDblClick)
        handler(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

// --- TWinControl ------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner)
    : TControl(owner)
{
    AttachWidget(new BufferedWidget(this));
}

TWinControl::TWinControl(TComponent* owner, QWidget* widget)
    : TControl(owner)
{
    AttachWidget(widget);
}

void TWinControl::AttachWidget(QWidget* widget)
{
    m_widget = widget;
    // An explicit hide keeps Qt from showing the widget along with its parent, so InsertControl
    // must set its visibility.
    m_widget->hide();
    RegisterHandle(m_widget, this);
}

// The order matters. The children go first, since deleting our widget would delete theirs under
// them. Leaving the parent happens here, while RemoveControl can still recognise a windowed
// control and see that it is being destroyed.
TWinControl::~TWinControl()
{
    BeginDestroy();
    DestroyChildControls();
    if (Parent())
        Parent()->RemoveControl(this);
    if (m_widget) {
        UnregisterHandle(m_widget);
        // Other widgets inside ours, such as a separate client area, may be registered too; their
        // entries must go before the widgets do.
        for (auto* child : m_widget->findChildren<QWidget*>())
            UnregisterHandle(child);
        delete m_widget;
        m_widget = nullptr;
    }
}

void TWinControl::DestroyChildControls()
{
    // A window takes the controls placed on it along, whoever owns them.
    while (!m_controls.empty())
        delete m_controls.back();
}

void TWinControl::InsertControl(TControl* control)
{
    control->m_parent = this;
    m_controls.push_back(control);
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        win->m_widget->setParent(ClientWidget());
        win->m_widget->setGeometry(win->Left(), win->Top(), win->Width(), win->Height());
        // Qt hides a widget when its parent changes, so visibility is set again after setParent.
        win->m_widget->setVisible(win->Visible());
        // Matches the widget's stacking to the control's place at the end of m_controls.
        win->m_widget->raise();
        m_tabList.push_back(win);
        if (win->m_tabOrder >= 0)
            win->SetTabOrder(std::exchange(win->m_tabOrder, -1));
    } else {
        control->Invalidate();
    }
    if (control->Align() != alNone)
        Realign();
}

// Does nothing for a control that is not on the list, so a second removal is harmless. The area of
// a windowless control is invalidated while its bounds still refer to this parent.
void TWinControl::RemoveControl(TControl* control)
{
    auto it = std::find(m_controls.begin(), m_controls.end(), control);
    if (it == m_controls.end())
        return;
    if (!dynamic_cast<TWinControl*>(control))
        InvalidateRect(control->BoundsRect());
    m_controls.erase(it);
    control->m_parent = nullptr;
    m_tabList.erase(std::remove(m_tabList.begin(), m_tabList.end(), control), m_tabList.end());
    // A control that is going takes its widget along; only one that moves
    // elsewhere leaves its old window.
    if (auto* win = dynamic_cast<TWinControl*>(control); win && win->m_widget && !win->Destroying()) {
        win->m_widget->hide();
        win->m_widget->setParent(nullptr);
    }
    if (control->Align() != alNone && !Destroying())
        Realign();
}

void TWinControl::MoveToFront(TControl* control)
{
    auto it = std::find(m_controls.begin(), m_controls.end(), control);
    if (it == m_controls.end())
        return;
    m_controls.erase(it);
    m_controls.push_back(control);
    if (auto* win = dynamic_cast<TWinControl*>(control))
        win->m_widget->raise();
    control->Invalidate();
}

void TWinControl::MoveToBack(TControl* control)
{
    auto it = std::find(m_controls.begin(), m_controls.end(), control);
    if (it == m_controls.end())
        return;
    m_controls.erase(it);
    m_controls.insert(m_controls.begin(), control);
    if (auto* win = dynamic_cast<TWinControl*>(control))
        win->m_widget->lower();
    control->Invalidate();
}

// Searches from the end of the list, so the topmost control wins. Windowed children are passed
// over because Qt delivers mouse events to their widgets directly. Disabled controls are returned
// too; the caller decides about them.
TControl* TWinControl::ControlAtPos(TPoint p) const
{
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
        TControl* c = *it;
        if (!dynamic_cast<TWinControl*>(c) && c->Visible() && c->BoundsRect().Contains(p))
            return c;
    }
    return nullptr;
}

void TWinControl::BoundsChanged()
{
    // A widget without a parent is a top-level window, and its geometry is not set from here.
    if (m_widget && m_widget->parentWidget())
        m_widget->setGeometry(Left(), Top(), Width(), Height());
    ChildrenResized(m_lastClientWidth, m_lastClientHeight);
}

void TWinControl::ChildrenResized(int oldWidth, int oldHeight)
{
    int w = ClientWidth(), h = ClientHeight();
    if (w == oldWidth && h == oldHeight)
        return;
    // Stored before the children move, so a nested call at the same client size returns at once.
    m_lastClientWidth = w;
    m_lastClientHeight = h;
    // A child's resize handler may delete or restack siblings. The copy keeps the loop steady, and
    // the weak pointers skip those that are gone.
    std::vector<TWeak<TControl>> children(m_controls.begin(), m_controls.end());
    for (auto& child : children)
        if (child)
            child->ParentResized(oldWidth, oldHeight, w, h);
    Realign();
    Invalidate();
}

// Shares out the client area in a fixed order: top, bottom, left, right, then the rest. In 300 by
// 200, a top control 30 high, a bottom one 20 high and a left one 50 wide leave an alClient
// control 250 by 150 at (50, 30). Within one alignment, the earlier in the list lies nearer the
// edge. If the room runs out, SetBounds turns negative sizes into 0.
void TWinControl::Realign()
{
    int top = 0, bottom = ClientHeight();
    int left = 0, right = ClientWidth();
    auto place = [](TControl* c, int l, int t, int w, int h) {
        c->m_anchoring = true;
        c->SetBounds(l, t, w, h);
        c->m_anchoring = false;
    };
    for (auto* c : m_controls)
        if (c->Visible() && c->Align() == alTop) {
            place(c, left, top, right - left, c->Height());
            top += c->Height();
        }
    for (auto* c : m_controls)
        if (c->Visible() && c->Align() == alBottom) {
            bottom -= c->Height();
            place(c, left, bottom, right - left, c->Height());
        }
    for (auto* c : m_controls)
        if (c->Visible() && c->Align() == alLeft) {
            place(c, left, top, c->Width(), bottom - top);
            left += c->Width();
        }
    for (auto* c : m_controls)
        if (c->Visible() && c->Align() == alRight) {
            right -= c->Width();
            place(c, right, top, c->Width(), bottom - top);
        }
    for (auto* c : m_controls)
        if (c->Visible() && c->Align() == alClient)
            place(c, left, top, right - left, bottom - top);
}

void TWinControl::VisibleChanged()
{
    // A widget without a parent would become a window of its own.
    if (m_widget && m_widget->parentWidget())
        m_widget->setVisible(Visible());
}

void TWinControl::SetEnabled(bool enabled)
{
    // Qt disables the widgets inside this one as well, while the Enabled flags of their controls
    // stay as they were.
    TControl::SetEnabled(enabled);
    if (m_widget)
        m_widget->setEnabled(enabled);
}

void TWinControl::SetFocus() { FocusFor(Qt::OtherFocusReason); }

void TWinControl::FocusFor(int reason)
{
    // Focusing the window itself takes the focus from its windowless child, so a caller that wants
    // a child focused must set it afterwards.
    SetFocusedChild(nullptr);
    QWidget* target = ClientWidget();
    if (!target)
        return;
    QWidget* window = target->window();
    // Never from inside a pointer-tracking round over a pointer at rest
    // (WindowActivation::MayActivate).
    if (window->isVisible() && !window->isActiveWindow() && WindowActivation::The().MayActivate())
        window->activateWindow();
    target->setFocus(static_cast<Qt::FocusReason>(reason));
    // The toolkit reports focus changes only within the active window; a
    // window that the window system has not activated, or never will, has
    // its focused control all the same.
    if (window->isVisible() && ControlOf(window->focusWidget()) == this)
        Tell(ControlHooks().Focused, this);
}

bool TWinControl::Focused() const
{
    // This is null while no window of the application is active. The focus may sit on the outer
    // widget or on the client area; both count.
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == m_widget || focus == ClientWidget());
}

bool TWinControl::CanFocus() const
{
    return Showing() && Enabled();
}

// Null clears the choice. Setting the same child again does nothing, so WindowlessFocused is not
// told twice. The old mark's area needs its own invalidation because the mark may reach outside
// the child.
void TWinControl::SetFocusedChild(TGraphicControl* child)
{
    if (child == m_focusedChild.Get())
        return;
    if (TGraphicControl* old = m_focusedChild)
        InvalidateRect(FocusMarkRect(old));
    m_focusedChild = child;
    if (child) {
        InvalidateRect(FocusMarkRect(child));
        Tell(ControlHooks().WindowlessFocused, child);
    }
}

TRect TWinControl::FocusMarkRect(const TGraphicControl* child) const
{
    const TRect r = child->FocusMarkBounds();
    return { child->Left() + r.Left, child->Top() + r.Top, child->Left() + r.Right, child->Top() + r.Bottom };
}

void TWinControl::PaintFocusMark()
{
    TGraphicControl* child = m_focusedChild;
    // The weak pointer outlives a move to another parent, as RemoveControl does not clear it;
    // hence the check of Parent().
    if (!child || child->Parent() != this || !child->Visible() || !Focused())
        return;
    TRect r = FocusMarkRect(child);
    m_canvas.Pen.Style = psDot;
    m_canvas.Pen.Color = child->FocusMarkColor();
    m_canvas.Brush.Style = bsClear;
    m_canvas.Rectangle(r);
}

TAccessibleInfo TWinControl::Describe() const { return { arClient, AccessibleName(), {} }; }

void TWinControl::AccessibleNameChanged()
{
    if (m_widget)
        m_widget->setAccessibleName(QString::fromStdString(AccessibleName()));
}

void TWinControl::DoEnter()
{
    if (TNotifyEvent handler = OnEnter)
        handler(this);
}

void TWinControl::DoExit()
{
    if (TNotifyEvent handler = OnExit)
        handler(this);
}

void TWinControl::Paint()
{
    m_canvas.Brush.Color = Color();
    m_canvas.Brush.Style = bsSolid;
    m_canvas.FillRect(ClientRect());
}

// Asks for a paint later, which Qt merges with other requests, and reports the control as changed.
// InvalidateRect only asks for the paint, so a windowless child can refresh its area without its
// parent counting as changed.
void TWinControl::Invalidate()
{
    if (QWidget* w = ClientWidget())
        w->update();
    Tell(ControlHooks().Changed, this);
}

// Paints before returning, unlike Invalidate, so it must not be called while the widget is
// painting.
void TWinControl::Repaint()
{
    if (QWidget* w = ClientWidget())
        w->repaint();
}

void TWinControl::InvalidateRect(const TRect& r)
{
    if (QWidget* w = ClientWidget())
        w->update(QRect(r.Left, r.Top, r.Width(), r.Height()));
}

void TWinControl::RepaintRect(const TRect& r)
{
    if (QWidget* w = ClientWidget())
        w->repaint(QRect(r.Left, r.Top, r.Width(), r.Height()));
}
