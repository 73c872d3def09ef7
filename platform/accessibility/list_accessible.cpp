/*
 * Hands out a drop-down list's children and carries out a tool's choice.
 */
#include "platform/accessibility/list_accessible.h"

#include <QLineEdit>

QAccessibleInterface* ListAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    if (index < ItemCount())
        return MadeFor<ListItemAccessible>(m_list.Get(), index);
    // With 5 items, index 5 is the edit field.
    return QAccessible::queryAccessibleInterface(Box()->lineEdit());
}

bool ListAccessible::Choose(int index)
{
    if (!m_list || !m_list->Enabled() || index < 0 || index >= ItemCount())
        return false;
    // What the choice sets off may take the list, and this, away.
    TWeak<TComboBox> list = m_list;
    SafeInvoke([list, index] { list->Choose(index); });
    // Reads only the local weak copy; false if a handler chose another item.
    return list && list->ItemIndex() == index;
}
