#include "platform/accessibility/windowed_accessible.h"

#include "platform/controls/qt_bridge.h"

namespace {

// The controls of a window as a tool reads them: visible ones, in reading
// order.
std::vector<TControl*> ReadingOrder(const TWinControl* parent)
{
    std::vector<TControl*> children;
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (TControl* c = parent->Controls(i); c->Visible())
            children.push_back(c);
    SortInReadingOrder(children);
    return children;
}

} // namespace

std::vector<TControl*> WindowedAccessible::Children() const
{
    return m_control ? ReadingOrder(m_control) : std::vector<TControl*> {};
}
