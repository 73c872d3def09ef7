// Which control each toolkit widget stands for, and the way from a widget
// to its control.

#include "platform/controls.h"
#include "platform/controls/qt_bridge.h"

#include <QHash>
#include <QWidget>

namespace {

// Which control each toolkit widget stands for; a form's frame and client
// area both stand for the form.
class HandleRegistry {
public:
    static HandleRegistry& The()
    {
        static HandleRegistry registry;
        return registry;
    }

    void Register(const QWidget* widget, TWinControl* control) { m_controls.insert(widget, control); }
    void Unregister(const QWidget* widget) { m_controls.remove(widget); }
    TWinControl* ControlFor(const QWidget* widget) const { return m_controls.value(widget, nullptr); }

private:
    QHash<const QWidget*, TWinControl*> m_controls {};
};

} // namespace

void RegisterHandle(const QWidget* widget, TWinControl* control) { HandleRegistry::The().Register(widget, control); }
void UnregisterHandle(const QWidget* widget) { HandleRegistry::The().Unregister(widget); }

TWinControl* TWinControl::FromHandle(const QWidget* widget) { return HandleRegistry::The().ControlFor(widget); }

TWinControl* ControlOf(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (TWinControl* c = TWinControl::FromHandle(widget))
            return c;
    return nullptr;
}
