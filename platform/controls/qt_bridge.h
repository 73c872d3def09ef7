#pragma once

// Platform-internal: the toolkit widgets behind windowed controls.

#include "platform/controls.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <vector>

// The window of a control that paints itself: it paints the control's back
// buffer and turns mouse input into the control's clicks, with windowless
// children hit-tested topmost first.
class BufferedWidget : public QWidget {
public:
    BufferedWidget(TWinControl* control, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Keys and the focus mark belong to the focused windowless child.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TControl* TargetAt(QPoint pos) const;
    TWinControl* m_control { nullptr };
    TWeak<TControl> m_pressed;
    bool m_doublePress { false };
};

// Paints the client rectangle `area` of a control that paints itself onto
// `painter` at the given device pixel ratio, a band of rows at a time through
// one buffer that all windows share.
void PaintBanded(TWinControl* control, QPainter& painter, const QRect& area, double scale);

// Associates a toolkit widget with its control; several widgets (a form's
// frame and client area) may stand for one control.
void RegisterHandle(const QWidget* widget, TWinControl* control);
void UnregisterHandle(const QWidget* widget);
// The control a widget belongs to: its own, or that of the nearest parent that
// has one.
TWinControl* ControlOf(QWidget* widget);

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

// Top to bottom, then left to right.
void SortInReadingOrder(std::vector<TControl*>& controls);
