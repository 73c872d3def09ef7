#pragma once

#include <string>
#include <string_view>

// The text as a JSON string, quotes included. Device names come from kernel
// tables and may hold any byte: control characters are escaped, and bytes
// that are no UTF-8 become U+FFFD, so the result is always valid JSON.
std::string JsonString(std::string_view text);
