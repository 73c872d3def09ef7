#include "platform/windowing/window_activation.h"

#include <QTimer>
#include <QWidget>

namespace {

// A window shown without activation that the window manager focuses within this long hands the focus back (keyboard_test.sh: Start pressed over a circle keeps the keys in the main window).
constexpr int kHandBackMs = 1000;

} // namespace

WindowActivation& WindowActivation::The()
{
    static WindowActivation activation;
    return activation;
}

bool WindowActivation::MayActivate()
{
    if (m_restingPointerRound)
        return false;
    FocusMovedOn();
    return true;
}

void WindowActivation::ShownWithoutActivation(QWidget* window)
{
    m_shownQuietly = window;
    // A window manager that focuses a window it maps does so at once.
    QTimer::singleShot(kHandBackMs, window, [this] { FocusMovedOn(); });
}

void WindowActivation::FocusChanged(QWidget* old, QWidget* now)
{
    // The window that was meant to have the focus may get it first.
    QWidget* quiet = m_shownQuietly;
    if (!quiet || !now || now->window() != quiet)
        return;
    m_shownQuietly = nullptr;
    QWidget* before = old ? old->window() : nullptr;
    if (before && before != quiet && before->isVisible())
        before->activateWindow();
}

void WindowActivation::FocusMovedOn() { m_shownQuietly = nullptr; }
