// The pointer watch: popups that must close once the pointer has left them.
//
// Pointer events alone cannot tell: over a window manager's frame no widget
// of ours is under the pointer, and once the pointer leaves the frame no event
// reaches the program at all. So while some watched form is shown, a timer
// compares the real pointer with the form's real outer frame; pointer events
// run the same comparison at once.

#include "platform/forms.h"
#include "platform/controls/qt_bridge.h"
#include "platform/input/qt_input.h"
#include "platform/windowing/qt_windowing.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

std::vector<TWeak<TForm>>& Watched()
{
    static std::vector<TWeak<TForm>> forms;
    return forms;
}

QPointer<QTimer> g_timer;

} // namespace

TRect TForm::FrameRect() const
{
    if (!Handle()->isVisible())
        return BoundsRect();
    const QRect frame = FrameGeometry(Handle());
    return Bounds(frame.x(), frame.y(), frame.width(), frame.height());
}

void TForm::SetPointerWatch(bool on)
{
    auto& forms = Watched();
    std::erase_if(forms, [this](const TWeak<TForm>& f) { return !f || f.Get() == this; });
    // A form watched already keeps what the watch saw last: the pointer may
    // have gone since, and that move out must still count. (A peek whose
    // window opened over its circle became followed while the pointer stood
    // in it, and was then never closed when the pointer had already gone.)
    const bool watchedAlready = m_pointerWatch;
    m_pointerWatch = on;
    if (on) {
        // Only a move out from here on counts.
        if (!watchedAlready)
            m_pointerInside = FrameRect().Contains(CursorPos());
        forms.emplace_back(this);
    }
    UpdatePointerWatchTimer();
}

bool PointerWatchTicking() { return g_timer && g_timer->isActive(); }

void UpdatePointerWatchTimer()
{
    auto& forms = Watched();
    std::erase_if(forms, [](const TWeak<TForm>& f) { return !f; });
    bool needed = std::any_of(forms.begin(), forms.end(), [](const TWeak<TForm>& f) { return f->Visible(); });
    if (needed && !g_timer) {
        g_timer = new QTimer(QCoreApplication::instance());
        g_timer->setInterval(kPointerWatchInterval);
        // Re-resolving the control under the pointer also catches a leave of
        // a windowless control that no event reported.
        QObject::connect(g_timer, &QTimer::timeout, [] { UpdateControlUnderPointer(); });
    }
    if (!g_timer)
        return;
    if (needed && !g_timer->isActive())
        g_timer->start();
    else if (!needed)
        g_timer->stop();
}

void CheckPointerWatch(TPoint pointer)
{
    if (Watched().empty())
        return;
    // A handler may close forms and change the list; walk a copy.
    std::vector<TWeak<TForm>> forms = Watched();
    for (auto& form : forms) {
        if (!form || !form->m_pointerWatch || !form->Visible())
            continue;
        bool inside = form->FrameRect().Contains(pointer);
        bool left = form->m_pointerInside && !inside;
        form->m_pointerInside = inside;
        if (left)
            SafeInvoke([&] { form->Perform(CM_MOUSELEAVE, 0, 0); });
    }
    UpdatePointerWatchTimer();
}
