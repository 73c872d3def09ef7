/*
 * Answers queries about screen size, work area and active form from Qt, except that a nonzero size
 * stored by SetSizeForTesting replaces the primary screen's.
 */
#include "platform/forms.h"

#include "platform/controls/qt_bridge.h"

#include <QApplication>
#include <QScreen>

int TScreen::Width() const
{
    if (m_testWidth)
        return m_testWidth;
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

int TScreen::Height() const
{
    if (m_testHeight)
        return m_testHeight;
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

TRect TScreen::WorkAreaRect() const
{
    // One override is enough: 800 x 0 on a 1920 x 1080 screen gives (0, 0, 800, 1080), with no
    // space taken off for panels.
    if (m_testWidth || m_testHeight)
        return Rect(0, 0, Width(), Height());
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return Rect(0, 0, 0, 0);
    QRect area = screen->availableGeometry();
    return Bounds(area.x(), area.y(), area.width(), area.height());
}

TForm* TScreen::ActiveForm() const
{
    QWidget* active = QApplication::activeWindow();
    // Null too when the active window belongs to a control that is not a form.
    return active ? dynamic_cast<TForm*>(TWinControl::FromHandle(active)) : nullptr;
}

void TScreen::SetSizeForTesting(int width, int height)
{
    m_testWidth = width;
    m_testHeight = height;
}
