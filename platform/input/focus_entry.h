#pragma once

// Platform-internal: the enter and exit events of controls as the keyboard
// focus moves between them.

#include "platform/classes.h"

#include <QHash>

class TForm;
class TWinControl;

class FocusEntry {
public:
    static FocusEntry& The();

    // Records the control as its form's focused control and raises the exit
    // and enter events of the controls left and entered.
    void MovedTo(TWinControl* control);

private:
    // Per form, the windowed control that last held the focus in it: enter
    // events fire only when the focus moves to another control within a
    // form, not when a window is merely activated again.
    QHash<TForm*, TWeak<TWinControl>> m_lastFocused {};
};
