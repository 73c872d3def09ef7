#pragma once

#include <string>
#include <string_view>

// The text as a JSON string, quotes included, in plain ASCII: whatever is
// not printable ASCII is escaped (\u2013), and bytes that are no UTF-8
// become \uFFFD. Device names come from kernel tables and may hold any
// byte, and a script may read the output in any locale: the result is
// always valid JSON, and the same bytes everywhere.
std::string JsonString(std::string_view text);
