#pragma once

// Platform-internal: positions for assistive tools, which take them in the
// screen's own pixels, not the toolkit's.

#include <QPoint>
#include <QRect>

class QScreen;
class QWidget;
class QWindow;

// Positions go to tools in the screen's own pixels, which the toolkit's
// coordinates are not at a scale other than 1. Each screen keeps its origin.
QRect ToDevice(const QRect& r, const QScreen* screen);
QPoint FromDevice(const QPoint& p, const QScreen* screen);
const QScreen* ScreenOf(const QWidget* widget);
// A window's screen, or the primary one.
const QScreen* ScreenOf(const QWindow* window);

// Marks the interfaces that give screen pixels themselves.
class OwnInterface {
public:
    virtual ~OwnInterface() = default;
};
