#pragma once

// Platform-internal: change notices to assistive tools.

#include "platform/controls.h"

#include <QAccessible>

#include <utility>

// What a tool was last told about a control, so that a repaint that changed
// nothing it says stays silent.
class Told {
public:
    explicit Told(TAccessibleInfo info)
        : m_info(std::move(info))
    {
    }
    // Sends the events for what changed since the last time. Our values are
    // words, not numbers: a tool reads them as the description, or, on a
    // status bar, as its text.
    void Update(QAccessibleInterface* iface, TAccessibleInfo now);

private:
    TAccessibleInfo m_info;
};
