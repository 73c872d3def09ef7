// Alt with a letter is a menu key, never text. In the main window the
// toolkit opens the menu of that letter itself; in the program's other
// windows, which have no menu bar, the same keys open the main window's
// menu, as a user expects, unless a modal dialog or message box is open. An
// Alt+letter that opens nothing still never reaches an edit field or a list
// as a typed letter.

#include "platform/forms.h"
#include "platform/qt_bridge.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {

bool IsMenuKey(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    return modifiers == Qt::AltModifier
        && ((key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z) || (key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9));
}

bool TakesText(const QObject* target)
{
    for (const QObject* object = target; object; object = object->parent())
        if (qobject_cast<const QLineEdit*>(object) || qobject_cast<const QComboBox*>(object)
            || qobject_cast<const QTextEdit*>(object) || qobject_cast<const QPlainTextEdit*>(object)
            || qobject_cast<const QAbstractSpinBox*>(object))
            return true;
    return false;
}

// Opens the main window's menu of the key's letter; false when the target
// is the main window itself (the toolkit has had its chance there), no menu
// has that letter, or a modal dialog or message box blocks the main window:
// a command chosen there would start under it.
bool OpenMainMenu(QWidget* target, int key)
{
    if (QApplication::activeModalWidget())
        return false;
    TForm* main = Application ? Application->MainForm() : nullptr;
    // The window with the menu bar: the main form, or the first that has one.
    for (int i = 0; Screen && (!main || !main->Menu()) && i < Screen->FormCount(); ++i)
        main = Screen->Forms(i)->Menu() ? Screen->Forms(i) : nullptr;
    if (!main || !main->Menu() || !main->Visible() || !target || target->window() == main->Handle())
        return false;
    QMenuBar* bar = main->Handle()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar)
        return false;
    const QKeySequence wanted(Qt::ALT | Qt::Key(key));
    for (QAction* action : bar->actions()) {
        if (!action->isVisible() || !action->isEnabled() || QKeySequence::mnemonic(action->text()) != wanted)
            continue;
        main->BringToFront();
        bar->setActiveAction(action);
        return true;
    }
    return false;
}

class MenuKeys final : public QObject {
public:
    explicit MenuKeys(QObject* parent)
        : QObject(parent)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!IsMenuKey(*key))
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        bool opened = false;
        SafeInvoke([&] { opened = OpenMainMenu(widget, key->key()); });
        return opened || TakesText(widget);
    }
};

} // namespace

void InstallMenuKeys() { InstallApplicationFilter<MenuKeys>(); }
