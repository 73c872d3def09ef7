#pragma once

// Platform-internal: whether a window that the program shows or focuses
// takes the activation from the active one.

#include <QPointer>

class QWidget;

class WindowActivation {
public:
    static WindowActivation& The();

    // Whether a window shown or focused now may take the activation. Not
    // during a pointer-tracking round over a pointer at rest: the controls
    // under a pointer that has not moved hear of a change there, which a
    // window shown or hidden beneath the pointer made, and the keyboard
    // stays where the user's last act put it. A yes lets the program move
    // the focus, so a window shown without activation no longer hands it
    // back.
    bool MayActivate();
    // Set by the pointer tracking for the length of such a round.
    void SetRestingPointerRound(bool on) { m_restingPointerRound = on; }
    // A window shown without activation that the window manager focuses
    // all the same, before the user or the program moves the focus, hands it
    // back to the window that had it.
    void ShownWithoutActivation(QWidget* window);
    void FocusChanged(QWidget* old, QWidget* now);
    void FocusMovedOn();

private:
    bool m_restingPointerRound { false };
    QPointer<QWidget> m_shownQuietly {};
};
