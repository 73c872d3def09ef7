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

// From one line of text to the next, in the font's (logical) pixels. Some
// faces say less than their letters need: the stand-in for the classic face
// at scales other than 1 gives 10 pixels for an 11-pixel font, while its
// accents and descenders need 13. A line is therefore never closer than 6/5
// of the font's size, which is what the classic interface faces have (13
// pixels for 11 at scale 1).
int LineSpacing(const QFont& font);

// Fonts need a GUI application; without one, text is neither drawn nor measured.
bool HaveGui();
// The font of canvas text, at the canvas's device size and never
// anti-aliased.
QFont CanvasFont(const TFont& font, double scale);

// Reads the system's font configuration on a thread of its own, while the
// toolkit connects to the display; the first font asked for waits for it.
// The toolkit would otherwise read it then, on the way to the first picture.
void ReadFontConfigurationAhead();
