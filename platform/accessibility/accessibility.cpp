// The bridge between our controls and the toolkit's accessibility interface:
// a screen reader asks the toolkit, the toolkit asks these interfaces, and
// they ask the controls (Describe). Windowless controls have no widget of
// their own, so the window they are drawn on lists them as its children.
//
// Every position goes to a tool in the screen's own pixels, ours and the
// toolkit's stock widgets' alike.
//
// Nothing here runs until an assistive tool asks: the factory only answers
// queries, which the toolkit makes once a tool has turned accessibility on,
// and change notices return at once until a tool has asked.

#include "platform/accessibility/accessibility.h"

#include "platform/accessibility/form_accessible.h"
#include "platform/accessibility/interface_cache.h"
#include "platform/accessibility/list_accessible.h"
#include "platform/accessibility/qt_accessible_choice.h"
#include "platform/accessibility/stand_in.h"
#include "platform/accessibility/windowed_accessible.h"
#include "platform/accessibility/windowless_accessible.h"
#include "platform/controls.h"
#include "platform/controls/qt_bridge.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

#include <QAccessible>
#include <QComboBox>
#include <QWidget>

QAccessibleInterface* InterfaceOf(TControl* control)
{
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        // A form's controls lie on its client area.
        QWidget* widget = win->ClientHandle();
        return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    }
    return MadeFor<GraphicAccessible>(control);
}

namespace {

QAccessibleInterface* OwnInterfaceFor(QObject* object)
{
    if (auto* box = qobject_cast<QComboBox*>(object)) {
        auto* list = dynamic_cast<TComboBox*>(TWinControl::FromHandle(box));
        return list ? new ListAccessible(box, list) : nullptr;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (widget->isWindow() && dynamic_cast<TForm*>(TWinControl::FromHandle(widget)))
        return new FormAccessible(widget);
    // A form's client area stands for the form within its window.
    TWinControl* control = dynamic_cast<BufferedWidget*>(widget) ? TWinControl::FromHandle(widget) : nullptr;
    return control ? new WindowedAccessible(widget, control) : nullptr;
}

// The toolkit asks once for each class of the object, the most derived first;
// the first answers for the object.
QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (AskingToolkitFor(object) || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (QAccessibleInterface* own = OwnInterfaceFor(object))
        return own;
    return StandInFor(object);
}

} // namespace

void InstallAccessibility()
{
    QAccessible::installFactory(Factory);
    InstallAccessibleSelection();
}

// A tool listens, and has asked for interfaces; until then there is nobody
// to tell.
bool Listening()
{
    return QAccessible::isActive() && (!Made<GraphicAccessible>().isEmpty() || !Made<WindowedAccessible>().isEmpty());
}

void NotifyAccessibleChange(TControl* control)
{
    if (!Listening())
        return;
    if (GraphicAccessible* iface = Made<GraphicAccessible>().value({ control, -1 }))
        iface->Changed();
    else if (WindowedAccessible* windowed = Made<WindowedAccessible>().value({ control, -1 }))
        windowed->Changed();
}

void NotifyAccessibleFocus(TControl* control)
{
    if (!Listening())
        return;
    QAccessibleEvent event(MadeFor<GraphicAccessible>(control), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void AccessibleControlGone(TControl* control)
{
    DeleteMadeFor<ListItemAccessible>(control);
    DeleteMadeFor<PartAccessible>(control);
    DeleteMadeFor<GraphicAccessible>(control);
}
