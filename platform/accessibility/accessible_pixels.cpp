/*
 * Scales distances from a screen's origin by its pixel ratio, or divides them back, while the
 * origin itself stays put.
 */
#include "platform/accessibility/accessible_pixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

QRect ToDevice(const QRect& r, const QScreen* screen)
{
    // A null rectangle has no size to scale, so its position is left alone too.
    if (!screen || screen->devicePixelRatio() == 1.0 || r.isNull())
        return r;
    const double ratio = screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    // At ratio 2 with origin x 1920, x 2020 lies 100 in and becomes 2120.
    const QPointF topLeft = QPointF(r.topLeft() - origin) * ratio + origin;
    return { topLeft.toPoint(), (QSizeF(r.size()) * ratio).toSize() };
}

QPoint FromDevice(const QPoint& p, const QScreen* screen)
{
    if (!screen || screen->devicePixelRatio() == 1.0)
        return p;
    const QPoint origin = screen->geometry().topLeft();
    return (QPointF(p - origin) / screen->devicePixelRatio()).toPoint() + origin;
}

const QScreen* ScreenOf(const QWidget* widget) { return widget ? widget->screen() : nullptr; }

const QScreen* ScreenOf(const QWindow* window)
{
    return window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}
