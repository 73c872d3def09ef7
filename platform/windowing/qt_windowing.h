#pragma once

// Platform-internal: what only the X server knows about the program's
// top-level windows, and what to ask of it.

#include <QMargins>
#include <QRect>

#include <functional>
#include <optional>

class QWidget;

// While a modal dialog or message box is shown, the stay-on-top windows stand
// among the ordinary ones, below it (modal_stacking.cpp).
void InstallModalStacking();
// Calls `handled` once every event that the display server sent before this
// call has been handed on; false, and no call, off an X server.
bool MarkEventQueue(std::function<void()> handled);

// Window mapping (window_mapping_x11.cpp):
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
