#pragma once

// Platform-internal: what our controls say about themselves, in the
// toolkit's accessibility terms.

#include "platform/controls.h"

#include <QAccessible>
#include <QString>

#include <string>

QAccessible::Role RoleOf(TAccessibleRole role);

inline QString ToQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
