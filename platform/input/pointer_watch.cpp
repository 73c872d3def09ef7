// The pointer watch: popups that must close once the pointer has left them.
//
// Pointer events alone cannot tell: over a window manager's frame no widget
// of ours is under the pointer, and once the pointer leaves the frame no event
// reaches the program at all. So while some watched form is shown, a timer
// compares the real pointer with the form's real outer frame; pointer events
// run the same comparison at once.

#include "platform/forms.h"
#include "platform/input/qt_input.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

struct WatchedForm {
    TWeak<TForm> form;
    // Whether the pointer was inside the form's frame when last looked at.
    bool pointerInside { false };
};

std::vector<WatchedForm>& Watched()
{
    static std::vector<WatchedForm> forms;
    return forms;
}

WatchedForm* EntryOf(const TForm* form)
{
    auto& forms = Watched();
    auto it = std::find_if(forms.begin(), forms.end(), [form](const WatchedForm& w) { return w.form.Get() == form; });
    return it != forms.end() ? &*it : nullptr;
}

// Runs while a watched form is shown; made at the first.
QPointer<QTimer>& WatchTimer()
{
    static QPointer<QTimer> timer;
    return timer;
}

} // namespace

void PointerWatchChanged(TForm* form)
{
    // A form watched already keeps what the watch saw last: the pointer may
    // have gone since, and that move out must still count. (A peek whose
    // window opened over its circle became followed while the pointer stood
    // in it, and was then never closed when the pointer had already gone.)
    const WatchedForm* before = EntryOf(form);
    // Only a move out from here on counts.
    const bool watch = form->PointerWatch();
    const bool inside = before ? before->pointerInside : watch && form->FrameRect().Contains(CursorPos());
    auto& forms = Watched();
    std::erase_if(forms, [form](const WatchedForm& w) { return !w.form || w.form.Get() == form; });
    if (watch)
        forms.push_back({ form, inside });
    UpdatePointerWatchTimer();
}

bool PointerWatchTicking() { return WatchTimer() && WatchTimer()->isActive(); }

void UpdatePointerWatchTimer()
{
    auto& forms = Watched();
    std::erase_if(forms, [](const WatchedForm& w) { return !w.form; });
    bool needed = std::any_of(forms.begin(), forms.end(), [](const WatchedForm& w) { return w.form->Visible(); });
    QPointer<QTimer>& timer = WatchTimer();
    if (needed && !timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(kPointerWatchInterval);
        // Re-resolving the control under the pointer also catches a leave of
        // a windowless control that no event reported.
        QObject::connect(timer, &QTimer::timeout, [] { UpdateControlUnderPointer(); });
    }
    if (!timer)
        return;
    if (needed && !timer->isActive())
        timer->start();
    else if (!needed)
        timer->stop();
}

void CheckPointerWatch(TPoint pointer)
{
    if (Watched().empty())
        return;
    // A handler may close forms and change the list; walk a copy.
    std::vector<TWeak<TForm>> forms;
    for (const WatchedForm& w : Watched())
        forms.push_back(w.form);
    for (auto& form : forms) {
        WatchedForm* entry = form ? EntryOf(form.Get()) : nullptr;
        if (!entry || !form->Visible())
            continue;
        bool inside = form->FrameRect().Contains(pointer);
        bool left = entry->pointerInside && !inside;
        entry->pointerInside = inside;
        if (left)
            SafeInvoke([&] { form->Perform(CM_MOUSELEAVE, 0, 0); });
    }
    UpdatePointerWatchTimer();
}
