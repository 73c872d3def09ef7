#pragma once

// Platform-internal: what a form tells the rooms above the forms. The
// application fills these in at its start; an empty one is skipped.

#include <functional>

class TForm;

struct TFormHooks {
    // The form was shown or hidden.
    std::function<void(TForm*)> ShownOrHidden;
    // The form's pointer watch was turned on or off.
    std::function<void(TForm*)> PointerWatchChanged;
    // The program's main form, or none.
    std::function<TForm*()> MainForm;
    // The program's main form was closed: the program ends.
    std::function<void(TForm*)> MainFormClosed;
};

TFormHooks& FormHooks();
