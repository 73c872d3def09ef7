#pragma once

// Directions a drawn widget can face, and the positions of a three-pin
// jumper's shunt.

#include <cstdint>

// otUp and otDown form the horizontal pair, otLeft and otRight the vertical
// pair; moving between the pairs turns the widget's box.
enum TOrientationType : uint8_t {
    otUp,    // upright
    otDown,  // half a turn
    otLeft,  // a quarter turn anticlockwise: the upright top edge faces left
    otRight, // a quarter turn clockwise: the upright top edge faces right
};

// Left and right always mean the upright picture, whichever way it faces.
enum TJumperState : uint8_t {
    jsOpen,  // no shunt
    jsLeft,  // shunt over the left and the middle pin
    jsRight, // shunt over the middle and the right pin
};

constexpr bool IsVertical(TOrientationType orientation)
{
    return orientation == otLeft || orientation == otRight;
}
