/*
 * Turns system colours into fixed RGB values, the same on every desktop, and rounds scaled sizes
 * to whole pixels within the range of int.
 */
#include "platform/graphics.h"

#include <cmath>

TColor ColorToRGB(TColor color)
{
    if (!(color & clSystemColor))
        return color;
    switch (color & 0xFF) {
    case clWindow & 0xFF:
        return clWhite;
    case clWindowText & 0xFF:
        return clBlack;
    case clBtnFace & 0xFF:
        return RGB(212, 208, 200);
    case clBtnShadow & 0xFF:
        return RGB(128, 128, 128);
    case clBtnHighlight & 0xFF:
        return clWhite;
    default:
        return clBlack;
    }
}

int RoundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    // Spelled out rather than left to the floating-point rounding mode, which
    // a library loaded into the process could have changed.
    const double floor = std::floor(value);
    const double fraction = value - floor;
    double rounded = floor;
    // A tie goes to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0))
        rounded = floor + 1.0;
    if (rounded <= double(INT_MIN))
        return INT_MIN;
    if (rounded >= double(INT_MAX))
        return INT_MAX;
    return static_cast<int>(rounded);
}

int ToDevicePixels(int value, double scale)
{
    if (scale == 1.0)
        return value;
    // Ties go upwards here, unlike RoundHalfEven: 3 at scale 1.5 is 4.5 and gives 5, while -3
    // gives -4.
    const double device = std::floor(double(value) * scale + 0.5);
    return int(std::clamp(device, double(INT_MIN), double(INT_MAX)));
}
