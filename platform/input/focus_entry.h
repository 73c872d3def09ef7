#pragma once

// Platform-internal: the enter and exit events of controls as the keyboard
// focus moves between them.

#include "platform/classes.h"

#include <QHash>
#include <QPointer>

class QWidget;
class TForm;
class TWinControl;

class FocusEntry {
public:
    static FocusEntry& The();

    // Records the control as its form's focused control and raises the exit
    // and enter events of the controls left and entered.
    void MovedTo(TWinControl* control);

    // Whether a window shown or focused now may take the activation from
    // the active one. Not while the controls under a pointer that has not
    // moved hear of a change there: a window shown or hidden beneath the
    // pointer made it, and the keyboard stays where the user's last act put
    // it. A yes lets the program move the focus, so a window shown without
    // activation no longer hands it back.
    bool MayActivate();
    void SetPointerResting(bool resting) { m_pointerResting = resting; }
    // A window shown without activation that the window manager focuses
    // all the same, before the user or the program moves the focus, hands it
    // back to the window that had it.
    void ShownWithoutActivation(QWidget* window);
    void FocusChanged(QWidget* old, QWidget* now);
    void FocusMovedOn();

private:
    // Per form, the windowed control that last held the focus in it: enter
    // events fire only when the focus moves to another control within a
    // form, not when a window is merely activated again.
    QHash<TForm*, TWeak<TWinControl>> m_lastFocused {};
    bool m_pointerResting { false };
    QPointer<QWidget> m_shownQuietly {};
};
