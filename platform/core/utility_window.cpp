#include "platform/utility_window.h"

#include <QObject>
#include <QTimerEvent>

#include <map>

namespace {
bool g_refuseTimers { false };
}

// A plain object is enough: timer events need no window, only the thread's
// event loop.
class TUtilityWindow::Impl final : public QObject {
public:
    explicit Impl(TWndProc wndProc)
        : m_wndProc(std::move(wndProc))
    {
    }

    bool SetTimer(unsigned id, unsigned milliseconds)
    {
        KillTimer(id);
        if (g_refuseTimers)
            return false;
        // A coarse timer may fire up to 5% early or late; a window timer
        // fires when its time is up, no sooner and not later than it must.
        const int qtId = startTimer(static_cast<int>(milliseconds), Qt::PreciseTimer);
        if (qtId == 0)
            return false;
        m_timers[id] = qtId;
        return true;
    }

    void KillTimer(unsigned id)
    {
        const auto it = m_timers.find(id);
        if (it == m_timers.end())
            return;
        killTimer(it->second);
        m_timers.erase(it);
    }

    bool TimerRunning(unsigned id) const { return m_timers.contains(id); }

protected:
    void timerEvent(QTimerEvent* event) override
    {
        for (const auto& [id, qtId] : m_timers) {
            if (qtId != event->timerId())
                continue;
            TMessage message { WM_TIMER, static_cast<intptr_t>(id), 0 };
            // The procedure may stop or restart timers, or even destroy this
            // window, so nothing of it is touched after the call.
            const TWndProc wndProc = m_wndProc;
            wndProc(message);
            return;
        }
    }

private:
    TWndProc m_wndProc;
    std::map<unsigned, int> m_timers;
};

TUtilityWindow::TUtilityWindow(TWndProc wndProc)
    : m_impl(std::make_unique<Impl>(std::move(wndProc)))
{
}

TUtilityWindow::~TUtilityWindow() = default;

bool TUtilityWindow::SetTimer(unsigned id, unsigned milliseconds) { return m_impl->SetTimer(id, milliseconds); }

void TUtilityWindow::KillTimer(unsigned id) { m_impl->KillTimer(id); }

bool TUtilityWindow::TimerRunning(unsigned id) const { return m_impl->TimerRunning(id); }

void TUtilityWindow::RefuseTimersForTesting(bool refuse) { g_refuseTimers = refuse; }
