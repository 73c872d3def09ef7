#pragma once

// Platform-internal: our controls as assistive tools see them.

class TControl;

// Lets assistive tools ask our controls, windowless ones included, for their
// names, roles and values. Interfaces are made only when a tool asks.
void InstallAccessibility();
// Tells a listening tool that what the control says may have changed.
void NotifyAccessibleChange(TControl* control);
// Tells a listening tool that a windowless control now has the focus.
void NotifyAccessibleFocus(TControl* control);
void AccessibleControlGone(TControl* control);
