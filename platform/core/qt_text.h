#pragma once

// Platform-internal: the program's texts are UTF-8; the toolkit's are QString.

#include <QString>

#include <string_view>

inline QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
