#pragma once

// A hidden window whose only job is to receive messages, such as the ticks
// of its timers, on the user-interface thread.

#include "platform/messages.h"

#include <functional>
#include <memory>

class TUtilityWindow {
public:
    using TWndProc = std::function<void(TMessage&)>;
    explicit TUtilityWindow(TWndProc wndProc);
    ~TUtilityWindow();

    // Starts (or restarts) timer id; false when the system refuses it.
    bool SetTimer(unsigned id, unsigned milliseconds);
    // Stops timer id; harmless when it is not running.
    void KillTimer(unsigned id);
    bool TimerRunning(unsigned id) const;
    // What a window does with a message it does not handle itself.
    static void DefWindowProc(TMessage& message) { message.Result = 0; }

    // Tests make the system refuse new timers.
    static void RefuseTimersForTesting(bool refuse);

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
