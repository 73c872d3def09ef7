#pragma once

// Platform-internal: the scaling rule of sizes and positions.

#include <cstdint>

// a * b / c rounded to the nearest integer, halves away from zero (14 pixels
// are 11 pt, not 10); 0 when c is 0, as a control placed on a parent of no
// width stays at 0.
constexpr int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return 0;
    const int64_t product = int64_t(a) * b;
    const int64_t half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}
