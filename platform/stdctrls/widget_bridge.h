#pragma once

// Platform-internal: what the standard controls with a toolkit widget share.

#include "platform/core/qt_text.h"
#include "platform/stdctrls.h"

#include <QObject>
#include <QString>
#include <QWidget>

#include <string_view>

// Raises a control's event; a handler's failure is reported, not passed on.
inline void RaiseNotify(const TNotifyEvent& event, TObject* sender)
{
    if (event)
        SafeInvoke([&] { event(sender); });
}

// Each bridge is a child of its widget and carries the widget's signals and
// filtered events to the control. Controls delete their bridge first thing in
// their destructor, so nothing reaches a control that is going away.
//
// Bridges carry no meta-object of their own, so Qt's findChild cannot tell
// them from the widget's other children.
template <typename Bridge>
Bridge* BridgeOf(const TWinControl* control)
{
    if (!control->Handle())
        return nullptr;
    for (QObject* child : control->Handle()->children()) {
        if (auto* bridge = dynamic_cast<Bridge*>(child))
            return bridge;
    }
    return nullptr;
}

// Gives the control's widget the control's font.
void SetWidgetFont(TWinControl* control);
