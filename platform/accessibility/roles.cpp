/*
 * Translates a control's role into the toolkit's; arClient and a value without a case of its own
 * both leave the switch and come back as Client.
 */
#include "platform/accessibility/roles.h"

QAccessible::Role RoleOf(TAccessibleRole role)
{
    switch (role) {
    case arClient:
        break;
    case arGrouping:
        return QAccessible::Grouping;
    case arStaticText:
        return QAccessible::StaticText;
    case arGraphic:
        return QAccessible::Graphic;
    case arButton:
        return QAccessible::Button;
    case arCheckBox:
        return QAccessible::CheckBox;
    case arStatusBar:
        return QAccessible::StatusBar;
    }
    return QAccessible::Client;
}
