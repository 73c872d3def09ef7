/*
 * Compares a control's new description with the last one told and sends a separate event for each
 * difference in name, value or checked state.
 */
#include "platform/accessibility/told.h"

#include "platform/accessibility/roles.h"

void Told::Update(QAccessibleInterface* iface, TAccessibleInfo now)
{
    if (now.Name != m_info.Name) {
        QAccessibleEvent event(iface, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    if (now.Value != m_info.Value) {
        // A check box's value raises no event here; its change of state is told below.
        if (now.Role == arStatusBar) {
            QAccessibleTextUpdateEvent event(iface, 0, ToQString(m_info.Value), ToQString(now.Value));
            QAccessible::updateAccessibility(&event);
        } else if (now.Role != arCheckBox) {
            QAccessibleEvent event(iface, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
    if (now.Checked != m_info.Checked) {
        // The set bit marks checked as changed, also when the box was just cleared.
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(iface, changed);
        QAccessible::updateAccessibility(&event);
    }
    m_info = std::move(now);
}
