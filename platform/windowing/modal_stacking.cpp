// Modal dialogs above the stay-on-top windows. The option and help windows
// stay above ordinary windows, and so above every dialog the program shows:
// the save and print dialogs, the question before a file is replaced, every
// message box. While a modal window is shown, the stay-on-top windows step
// down among the ordinary ones, and they step up again once the last modal
// window has gone. Watching every window that shows or hides does this for
// every dialog, the toolkit's own included, with no dialog knowing of it.
//
// Only the window's stay-on-top state changes, through the toolkit window,
// which tells the window manager (_NET_WM_STATE_ABOVE on X11): the window is
// not hidden, moved or rebuilt, as changing the widget's flags would do.

#include "platform/core/qt_event_filter.h"
#include "platform/windowing/qt_windowing.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

bool IsModalWindow(const QWidget* widget)
{
    return widget->isWindow() && widget->windowModality() != Qt::NonModal && widget->windowType() != Qt::Popup;
}

void SetStaysOnTop(QWidget* window, bool on)
{
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    window->overrideWindowFlags(flags);
    if (QWindow* handle = window->windowHandle())
        handle->setFlags(flags);
}

class ModalStacking final : public QObject {
public:
    explicit ModalStacking(QObject* parent)
        : QObject(parent)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow())
            return false;
        if (IsModalWindow(widget)) {
            // The show event comes before the window is mapped, so the
            // others have stepped down by the time it appears.
            if (type == QEvent::Show) {
                StepDown();
                RaiseAlong(widget);
            } else {
                Leave(widget);
            }
        } else if (type == QEvent::Show && m_down && widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            // A stay-on-top window that shows while a dialog is open waits
            // below it with the others.
            StepDown(widget);
        }
        return false;
    }

private:
    static bool OtherModalShown(const QWidget* leaving)
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window != leaving && window->isVisible() && IsModalWindow(window))
                return true;
        return false;
    }

    void StepDown()
    {
        m_down = true;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && !IsModalWindow(window) && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
                StepDown(window);
    }

    void StepDown(QWidget* window)
    {
        SetStaysOnTop(window, false);
        m_stepped.emplace_back(window);
    }

    // Some window managers keep a window above once it was mapped so
    // (IceWM): a dialog shown while stay-on-top windows are up goes above
    // with them, and being the newest there, on top, until it hides.
    void RaiseAlong(QWidget* dialog)
    {
        if (m_stepped.empty() || dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return;
        SetStaysOnTop(dialog, true);
        m_raised.emplace_back(dialog);
    }

    void Leave(QWidget* dialog)
    {
        const auto raised = std::find(m_raised.begin(), m_raised.end(), dialog);
        if (raised != m_raised.end()) {
            m_raised.erase(raised);
            SetStaysOnTop(dialog, false);
        }
        if (!OtherModalShown(dialog))
            StepUp();
    }

    void StepUp()
    {
        m_down = false;
        for (const QPointer<QWidget>& window : std::exchange(m_stepped, {}))
            if (window)
                SetStaysOnTop(window, true);
    }

    bool m_down { false };
    std::vector<QPointer<QWidget>> m_stepped;
    std::vector<QPointer<QWidget>> m_raised;
};

} // namespace

void InstallModalStacking() { InstallApplicationFilter<ModalStacking>(); }
