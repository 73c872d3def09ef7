#pragma once

// Platform-internal: the toolkit widgets behind windowed controls.

#include "platform/controls.h"

#include <QApplication>
#include <QImage>
#include <QMargins>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

// The window of a control that paints itself: it paints the control's back
// buffer and turns mouse input into the control's clicks, with windowless
// children hit-tested topmost first.
class BufferedWidget : public QWidget {
public:
    BufferedWidget(TWinControl* control, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Keys and the focus mark belong to the focused windowless child.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TControl* TargetAt(QPoint pos) const;
    TWinControl* m_control { nullptr };
    TWeak<TControl> m_pressed;
    bool m_doublePress { false };
};

// Paints the client rectangle `area` of a control that paints itself onto
// `painter` at the given device pixel ratio, a band of rows at a time through
// one buffer that all windows share.
void PaintBanded(TWinControl* control, QPainter& painter, const QRect& area, double scale);

// Associates a toolkit widget with its control; several widgets (a form's
// frame and client area) may stand for one control.
void RegisterHandle(const QWidget* widget, TWinControl* control);
void UnregisterHandle(const QWidget* widget);
// The control a widget belongs to: its own, or that of the nearest parent that
// has one.
TWinControl* ControlOf(QWidget* widget);

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

// Installs the application-wide hooks: pointer tracking and focus changes.
void InstallPlatformHooks();
// While a modal dialog or message box is shown, the stay-on-top windows stand
// among the ordinary ones, below it (modal_stacking.cpp).
void InstallModalStacking();
// Alt with a letter never types: in a window without a menu bar it opens
// the main window's menu of that letter (menu_keys.cpp).
void InstallMenuKeys();

// Installs one application-wide event filter of this kind, once.
template <typename Filter>
void InstallApplicationFilter()
{
    static QPointer<Filter> installed;
    if (installed)
        return;
    installed = new Filter(qApp);
    qApp->installEventFilter(installed);
}

// Top to bottom, then left to right.
void SortInReadingOrder(std::vector<TControl*>& controls);

// --- Accessibility (accessibility.cpp) ---
// Lets assistive tools ask our controls, windowless ones included, for their
// names, roles and values. Interfaces are made only when a tool asks.
void InstallAccessibility();
// Tells a listening tool that what the control says may have changed.
void NotifyAccessibleChange(TControl* control);
// Tells a listening tool that a windowless control now has the focus.
void NotifyAccessibleFocus(TControl* control);
void AccessibleControlGone(TControl* control);

// Sends every watched form whose frame the pointer has just left its
// CM_MOUSELEAVE; part of each round of pointer tracking, with the place the
// tracker took for the pointer's.
void CheckPointerWatch(TPoint pointer);
// Calls `handled` once every event that the display server sent before this
// call has been handed on; false, and no call, off an X server.
bool MarkEventQueue(std::function<void()> handled);
// Starts or stops the pointer watch's timer as watched forms show and hide.
void UpdatePointerWatchTimer();

// --- Window mapping (window_mapping_x11.cpp) ---
// Tell the window-mapping watch that the toolkit has just shown or hidden a
// top-level window, or that the program asks again for a shown one; on an
// X server the watch then sees the window mapped whatever the window manager
// does in between. Elsewhere they do nothing.
void WindowShown(QWidget* window);
// Puts a hidden top-level window's client area at the given place (in the
// toolkit's pixels) before it is shown again, and tells the window manager
// to keep the client where it stands when it frames the window.
void PlaceClient(QWidget* window, const QRect& client);
void WindowHidden(QWidget* window);
void WindowRaised(QWidget* window);
// The window manager's frame around a top-level window (left, top, right
// and bottom, in the toolkit's pixels) as it last framed the window, so
// known from the moment the window is shown again; nothing before the window
// was framed once. The toolkit's own frame geometry is not to be relied on:
// it reads the frame once, and a window framed again without a move keeps
// the reading taken while it had no frame.
std::optional<QMargins> FrameExtents(QWidget* window);
// Whether the window system has the window mapped (the toolkit takes a
// window for shown as soon as it asked for it).
bool WindowOnScreen(QWidget* window);
// Where the frame around a shown top-level window stands: its client area
// grown by FrameExtents, or the client area alone before it was framed.
QRect FrameGeometry(QWidget* window);
