#pragma once

// Platform-internal: the interfaces made for our controls, kept until the
// control goes.

#include "platform/controls.h"

#include <QAccessible>
#include <QHash>
#include <QPair>

// Interfaces made when a tool first asks, one per control, part or item
// (index -1 stands for the control itself), each registered with the
// toolkit's cache. The cache deletes what is left when the program ends, so
// the lists outlive it.
using ControlKey = QPair<const TControl*, int>;

template <typename Interface>
QHash<ControlKey, Interface*>& Made()
{
    static auto* made = new QHash<ControlKey, Interface*>;
    return *made;
}

template <typename Interface>
class KeptFor {
protected:
    KeptFor(Interface* self, const TControl* control, int index)
        : m_key(control, index)
    {
        Made<Interface>().insert(m_key, self);
    }
    ~KeptFor() { Made<Interface>().remove(m_key); }

private:
    ControlKey m_key;
};

template <typename Interface, typename Control>
Interface* MadeFor(Control* control, int index = -1)
{
    if (Interface* iface = Made<Interface>().value({ control, index }))
        return iface;
    auto* iface = new Interface(control, index);
    QAccessible::registerAccessibleInterface(iface);
    return iface;
}

template <typename Interface>
void DeleteMadeFor(const TControl* control)
{
    for (const ControlKey& key : Made<Interface>().keys())
        if (key.first == control)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(Made<Interface>().take(key)));
}

// Something without a widget of its own: a windowless control, a part of one,

// The interface a tool reads for a control: its window's, or one made for a
// windowless control.
QAccessibleInterface* InterfaceOf(TControl* control);
