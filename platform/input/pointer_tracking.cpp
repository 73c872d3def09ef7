// Pointer tracking: which control is under the pointer, kept up to date by
// an application-wide event filter after every pointer move, enter or leave.

#include "platform/controls.h"

#include "platform/controls/qt_bridge.h"
#include "platform/core/qt_event_filter.h"
#include "platform/forms.h"
#include "platform/input/focus_entry.h"
#include "platform/input/pointer_sightings.h"
#include "platform/input/qt_input.h"
#include "platform/windowing/qt_windowing.h"
#include "platform/windowing/window_activation.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTimer>

#include <optional>

namespace {

// Handlers that open or close windows under the pointer are answered by looking again, at most this often (real_display_test.sh: a window opened under the pointer stays open).
constexpr int kTrackingRounds = 8;

// Where a pointer event came, the window it came to, and whether a button
// was held.
struct PointerSighting {
    QWidget* window { nullptr };
    QPoint pos;
    bool held { false };
};

// The control at a screen point that lies over the given widget.
TControl* ControlAt(QWidget* widget, QPoint pos)
{
    TWinControl* found = ControlOf(widget);
    if (!found)
        return nullptr;
    TPoint local = found->ScreenToClient({ pos.x(), pos.y() });
    if (TControl* child = found->ControlAtPos(local))
        return child;
    return found;
}

// Asking the display server where the pointer is, and which window lies
// there, waits for it to finish everything sent before, such as a whole
// window's first picture.
TControl* LookUpControlUnderPointer(QPoint& pos)
{
    pos = QCursor::pos();
    return ControlAt(QApplication::widgetAt(pos), pos);
}

// An event that reports the pointer over one of our windows already tells
// where it is and which window is on top there, unless a held button sends
// the events to the window it was pressed in. Null when the event cannot tell.
std::optional<TControl*> ControlFromEvent(const PointerSighting& sighting)
{
    QWidget* window = sighting.window;
    const QPoint local = window ? window->mapFromGlobal(sighting.pos) : QPoint();
    if (!window || sighting.held || !window->rect().contains(local))
        return std::nullopt;
    QWidget* child = window->childAt(local);
    return ControlAt(child ? child : window, sighting.pos);
}

// Which control the pointer is over, and the hooks that keep it known.
class PointerTracker {
public:
    static PointerTracker& The()
    {
        static PointerTracker tracker;
        return tracker;
    }

    TControl* UnderPointer() const { return m_underPointer.Get(); }
    // Finds the control under the pointer and sends the old and the new one
    // their leave and enter notifications.
    void Track(const PointerSighting& sighting);
    void InstallHooks();

private:
    // The control under the pointer, from the event when it can tell and is
    // not older than what the display server last answered. Nothing when the
    // display server's answer must wait for the events queued before it.
    std::optional<TControl*> Find(const PointerSighting& sighting, QPoint& pos);
    void AskAgainSoon();

    TWeak<TControl> m_underPointer {};
    TPointerSightings m_sightings {};
    bool m_askAgain { false };
    // Where the last track saw the pointer.
    std::optional<QPoint> m_lastPos {};
    // A track asked for while one runs makes the running one look again.
    bool m_tracking { false };
    bool m_trackAgain { false };
    // Owned by the application object.
    QObject* m_hooks { nullptr };
};

void PointerTracker::Track(const PointerSighting& sighting)
{
    if (m_tracking) {
        m_trackAgain = true;
        return;
    }
    m_tracking = true;
    QPoint pos;
    std::optional<TControl*> found = Find(sighting, pos);
    if (!found) {
        m_tracking = false;
        return;
    }
    const bool resting = m_lastPos && *m_lastPos == pos;
    m_lastPos = pos;
    WindowActivation::The().SetRestingPointerRound(resting);
    // Handlers may open or close windows under the pointer, so look again
    // until the answer settles.
    for (int rounds = 0; rounds < kTrackingRounds; ++rounds) {
        m_trackAgain = false;
        // Handlers may have opened a window under the pointer since the event.
        if (rounds > 0 && !(found = Find({}, pos)))
            break;
        TControl* now = *found;
        TControl* before = m_underPointer.Get();
        if (now != before) {
            m_underPointer = now;
            if (before)
                SafeInvoke([&] { before->Perform(CM_MOUSELEAVE, 0, 0); });
            TWeak<TControl> alive = now;
            if (alive)
                SafeInvoke([&] { alive->Perform(CM_MOUSEENTER, 0, 0); });
        }
        CheckPointerWatch({ pos.x(), pos.y() });
        if (!m_trackAgain)
            break;
    }
    WindowActivation::The().SetRestingPointerRound(false);
    m_tracking = false;
}

std::optional<TControl*> PointerTracker::Find(const PointerSighting& sighting, QPoint& pos)
{
    if (sighting.window && m_sightings.Reported({ sighting.pos.x(), sighting.pos.y() })) {
        if (std::optional<TControl*> control = ControlFromEvent(sighting)) {
            pos = sighting.pos;
            return control;
        }
    }
    TControl* control = LookUpControlUnderPointer(pos);
    const TPointerSightings::TVerdict verdict = m_sightings.Answered({ pos.x(), pos.y() });
    if (verdict.markQueue) {
        auto handled = [this, mark = verdict.markQueue] {
            m_sightings.QueueHandled(mark);
            Track({});
        };
        // Off an X server no event waits behind the answer: a round later will do.
        if (!MarkEventQueue(handled))
            QTimer::singleShot(kPointerWatchInterval, qApp, handled);
    }
    if (verdict.askAgain)
        AskAgainSoon();
    if (!verdict.take)
        return std::nullopt;
    return control;
}

void PointerTracker::AskAgainSoon()
{
    if (m_askAgain)
        return;
    m_askAgain = true;
    QTimer::singleShot(kPointerWatchInterval, qApp, [this] {
        m_askAgain = false;
        Track({});
    });
}

class PlatformHooks : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::Enter:
            if (auto* widget = qobject_cast<QWidget*>(watched)) {
                // Only a move that came from the display server tells where
                // the pointer was. The toolkit makes enter events of its own,
                // and moves too, when a window under the pointer hides or
                // shows, with the last place it saw the pointer at: after the
                // pointer went where no window of ours saw it, that place is
                // long gone, and taken as the pointer's it lit a circle the
                // pointer had left and opened its window over another.
                if (event->type() != QEvent::MouseMove || !event->spontaneous()) {
                    UpdateControlUnderPointer();
                    break;
                }
                const auto* move = static_cast<QMouseEvent*>(event);
                PointerTracker::The().Track(
                    { widget->window(), move->globalPosition().toPoint(), move->buttons() != Qt::NoButton });
            }
            break;
        case QEvent::Leave:
            if (watched->isWidgetType())
                UpdateControlUnderPointer();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
            WindowActivation::The().FocusMovedOn();
            break;
        default:
            break;
        }
        return false;
    }
};

void PointerTracker::InstallHooks()
{
    if (m_hooks)
        return;
    m_hooks = InstallApplicationFilter<PlatformHooks>();
    QObject::connect(qApp, &QApplication::focusChanged, m_hooks,
        [](QWidget* old, QWidget* now) {
            WindowActivation::The().FocusChanged(old, now);
            FocusEntry::The().MovedTo(ControlOf(now));
        });
}

} // namespace

TControl* ControlUnderPointer() { return PointerTracker::The().UnderPointer(); }

void UpdateControlUnderPointer() { PointerTracker::The().Track({}); }

void InstallPlatformHooks() { PointerTracker::The().InstallHooks(); }
