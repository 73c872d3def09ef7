// The tab order of a window's controls, and Tab and Shift+Tab through it.

#include "platform/controls.h"
#include "platform/controls/qt_bridge.h"

#include <algorithm>
#include <vector>

int TWinControl::TabOrder() const
{
    if (!Parent())
        return m_tabOrder;
    const auto& list = Parent()->m_tabList;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int order)
{
    if (!Parent()) {
        m_tabOrder = order;
        return;
    }
    auto& list = Parent()->m_tabList;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (order < 0 || order >= static_cast<int>(list.size()))
        list.push_back(this);
    else
        list.insert(list.begin() + order, this);
}

namespace {

// Every control within parent that is on screen: the windowed ones in tab
// order, each before its own children, then the windowless tab stops in
// reading order (the drawings of a panel come after its lists and boxes).
void CollectInTabOrder(const TWinControl* parent, std::vector<TControl*>& out)
{
    for (TWinControl* control : parent->TabList()) {
        if (!control->Visible() || !control->Enabled())
            continue;
        out.push_back(control);
        CollectInTabOrder(control, out);
    }
    std::vector<TControl*> windowless;
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (auto* graphic = dynamic_cast<TGraphicControl*>(parent->Controls(i)); graphic && graphic->CanFocus())
            windowless.push_back(graphic);
    SortInReadingOrder(windowless);
    out.insert(out.end(), windowless.begin(), windowless.end());
}

bool TakesTabFocus(TControl* control)
{
    if (auto* win = dynamic_cast<TWinControl*>(control))
        return win->TabStop() && win->CanFocus();
    return static_cast<TGraphicControl*>(control)->CanFocus();
}

} // namespace

void SortInReadingOrder(std::vector<TControl*>& controls)
{
    std::stable_sort(controls.begin(), controls.end(), [](const TControl* a, const TControl* b) {
        return a->Top() != b->Top() ? a->Top() < b->Top() : a->Left() < b->Left();
    });
}

TControl* TWinControl::FindNextControl(TControl* current, bool forward) const
{
    std::vector<TControl*> order;
    CollectInTabOrder(this, order);
    const int count = static_cast<int>(order.size());
    const auto found = std::find(order.begin(), order.end(), current);
    // From nowhere, forwards starts before the first and backwards after the last.
    int index = found != order.end() ? static_cast<int>(found - order.begin()) : (forward ? -1 : count);
    for (int step = 0; step < count; ++step) {
        index = ((forward ? index + 1 : index - 1) % count + count) % count;
        TControl* candidate = order[static_cast<std::size_t>(index)];
        if (candidate != current && TakesTabFocus(candidate))
            return candidate;
    }
    return nullptr;
}

bool TWinControl::SelectNext(TControl* current, bool forward)
{
    TControl* next = FindNextControl(current, forward);
    if (auto* win = dynamic_cast<TWinControl*>(next))
        win->FocusFor(Qt::TabFocusReason);
    else if (next)
        static_cast<TGraphicControl*>(next)->SetFocus();
    return next != nullptr;
}
