/*
 * Places windowless controls and their parts on the screen, and passes a control's change on to
 * its parts.
 */
#include "platform/accessibility/windowless_accessible.h"

QRect ScreenRect(const TControl* control)
{
    TPoint origin = control->ClientToScreen({ 0, 0 });
    // A windowless control lies at its Left and Top in its parent: with the parent's client origin
    // at 100, 50, a control at 10, 20 starts at 110, 70.
    if (dynamic_cast<const TWinControl*>(control) == nullptr && control->Parent()) {
        TPoint p = control->Parent()->ClientToScreen({ control->Left(), control->Top() });
        origin = p;
    }
    return { origin.X, origin.Y, control->Width(), control->Height() };
}

void GraphicAccessible::Changed()
{
    m_told.Update(this, m_control->Describe());
    // Looks up only parts already made; a part without an interface is skipped.
    for (int i = 0; i < childCount(); ++i)
        if (PartAccessible* part = Made<PartAccessible>().value({ m_control.Get(), i }))
            part->Changed();
}

QAccessibleInterface* GraphicAccessible::child(int index) const
{
    return m_control && index >= 0 && index < childCount() ? MadeFor<PartAccessible>(m_control.Get(), index) : nullptr;
}

QAccessibleInterface* GraphicAccessible::childAt(int x, int y) const
{
    for (int i = 0; i < childCount(); ++i)
        if (QAccessibleInterface* part = child(i); part->rect().contains(x, y))
            return part;
    return nullptr;
}
