#pragma once

// Platform-internal: what our controls say about themselves, in the
// toolkit's accessibility terms.

#include "platform/controls.h"
#include "platform/core/qt_text.h"

#include <QAccessible>
#include <QString>

#include <string>

QAccessible::Role RoleOf(TAccessibleRole role);

