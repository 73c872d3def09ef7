#pragma once

// Platform-internal: the interface of a form's window.

#include "platform/accessibility/accessible_pixels.h"

#include <QAccessibleWidget>

// A window of ours, where tools find it on the screen.
class FormAccessible final : public QAccessibleWidget, public OwnInterface {
public:
    explicit FormAccessible(QWidget* window)
        : QAccessibleWidget(window, QAccessible::Window)
    {
    }
    QRect rect() const override { return ToDevice(QAccessibleWidget::rect(), ScreenOf(widget())); }
};
