#include "platform/input/focus_entry.h"

#include "platform/forms.h"
#include "platform/controls/qt_bridge.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

TForm* FormOf(TControl* control)
{
    for (; control; control = control->Parent())
        if (auto* form = dynamic_cast<TForm*>(control))
            return form;
    return nullptr;
}

std::vector<TWeak<TWinControl>> Chain(TWinControl* control)
{
    std::vector<TWeak<TWinControl>> chain;
    for (TControl* c = control; c; c = c->Parent())
        if (auto* win = dynamic_cast<TWinControl*>(c); win && !dynamic_cast<TForm*>(win))
            chain.insert(chain.begin(), win);
    return chain;
}

} // namespace

FocusEntry& FocusEntry::The()
{
    static FocusEntry entry;
    return entry;
}

void FocusEntry::MovedTo(TWinControl* control)
{
    TForm* form = FormOf(control);
    if (!control || !form)
        return;
    TWeak<TWinControl>& last = m_lastFocused[form];
    TWinControl* previous = last.Get();
    if (previous == control)
        return;
    last = control;
    auto oldChain = Chain(previous);
    auto newChain = Chain(control);
    auto contains = [](const std::vector<TWeak<TWinControl>>& chain, TWinControl* c) {
        return std::any_of(chain.begin(), chain.end(), [c](const TWeak<TWinControl>& w) { return w.Get() == c; });
    };
    for (auto it = oldChain.rbegin(); it != oldChain.rend(); ++it)
        if (*it && !contains(newChain, it->Get()))
            SafeInvoke([&] { (*it)->DoExit(); });
    for (auto& c : newChain)
        if (c && !contains(oldChain, c.Get()))
            SafeInvoke([&] { c->DoEnter(); });
}

bool FocusEntry::MayActivate()
{
    if (m_pointerResting)
        return false;
    FocusMovedOn();
    return true;
}

void FocusEntry::ShownWithoutActivation(QWidget* window)
{
    m_shownQuietly = window;
    // A window manager that focuses a window it maps does so at once.
    QTimer::singleShot(1000, window, [this] { FocusMovedOn(); });
}

void FocusEntry::FocusChanged(QWidget* old, QWidget* now)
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

void FocusEntry::FocusMovedOn() { m_shownQuietly = nullptr; }
