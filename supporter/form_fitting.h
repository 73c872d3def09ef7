#pragma once

// Windows built in code are laid out with a margin their controls do not
// need; fitting takes it away.

class TWinControl;

// Moves all visible child controls together so that their common bounding
// box starts at the client area's top-left corner, and gives the client area
// that box's size. Nothing happens without a visible child.
void FitToControls(TWinControl& window);
