/*
 * Shrinks a window to its visible children in two passes: the first collects them and their common
 * bounding box, the second shifts them by the box's corner.
 */
#include "supporter/form_fitting.h"

#include "platform/controls.h"

#include <algorithm>
#include <climits>
#include <vector>

void FitToControls(TWinControl& window)
{
    std::vector<TControl*> visible;
    // Starts inside out, so the first visible control replaces all four edges.
    TRect box { INT_MAX, INT_MAX, INT_MIN, INT_MIN };
    for (int i = 0; i < window.ControlCount(); ++i) {
        TControl* control = window.Controls(i);
        if (!control->Visible())
            continue;
        visible.push_back(control);
        const TRect r = control->BoundsRect();
        box = { std::min(box.Left, r.Left), std::min(box.Top, r.Top), std::max(box.Right, r.Right),
            std::max(box.Bottom, r.Bottom) };
    }
    if (visible.empty())
        return;
    for (TControl* control : visible)
        control->SetBounds(control->Left() - box.Left, control->Top() - box.Top, control->Width(), control->Height());
    // Children spanning 10, 10 to 90, 70 give a client area of 80 by 60.
    window.SetClientSize(box.Width(), box.Height());
}
