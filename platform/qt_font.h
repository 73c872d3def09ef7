#pragma once

// Platform side of fonts: how a TFont becomes a toolkit font. Only code inside
// platform/ includes this.

#include <QFont>

class TFont;

// The family resolves to the closest installed face (Tahoma and MS Sans Serif
// come from the fonts-wine package when it is installed); a family that is not
// installed becomes DejaVu Sans. The size is a pixel size, so text measures the
// same on every display.
QFont ToQFont(const TFont& font);
