#include "platform/stdctrls.h"

#include "platform/graphics/qt_font.h"
#include "platform/stdctrls/widget_bridge.h"

#include <QWidget>

// What the standard controls share; each control has a file of its own.

void SetWidgetFont(TWinControl* control) { control->Handle()->setFont(ToQFont(control->Font())); }
