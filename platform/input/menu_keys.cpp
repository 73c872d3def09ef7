// Alt with a letter is a menu key, never text. In the main window the
// toolkit opens the menu of that letter itself; in the program's other
// windows, which have no menu bar, the same keys open the main window's
// menu, as a user expects, unless a modal dialog or message box is open. An
// Alt+letter that opens nothing still never reaches an edit field or a list
// as a typed letter. Once such a menu closes, by Escape or by a command that
// opens no other window, the keyboard goes back to the window the user was
// typing in, as it does after any menu.

#include "platform/controls/qt_bridge.h"
#include "platform/core/qt_event_filter.h"
#include "platform/forms.h"
#include "platform/forms/form_hooks.h"
#include "platform/input/qt_input.h"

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
#include <QTimer>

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

// Opens the main window's menu of the key's letter and returns its menu bar;
// null when the target is the main window itself (the toolkit has had its
// chance there), no menu has that letter, or a modal dialog or message box
// blocks the main window: a command chosen there would start under it.
QMenuBar* OpenMainMenu(QWidget* target, int key)
{
    if (QApplication::activeModalWidget())
        return nullptr;
    TForm* main = FormHooks().MainForm ? FormHooks().MainForm() : nullptr;
    // The window with the menu bar: the main form, or the first that has one.
    for (int i = 0; Screen && (!main || !main->Menu()) && i < Screen->FormCount(); ++i)
        main = Screen->Forms(i)->Menu() ? Screen->Forms(i) : nullptr;
    if (!main || !main->Menu() || !main->Visible() || !target || target->window() == main->Handle())
        return nullptr;
    QMenuBar* bar = main->Handle()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar)
        return nullptr;
    const QKeySequence wanted(Qt::ALT | Qt::Key(key));
    for (QAction* action : bar->actions()) {
        if (!action->isVisible() || !action->isEnabled() || QKeySequence::mnemonic(action->text()) != wanted)
            continue;
        main->BringToFront();
        bar->setActiveAction(action);
        return bar;
    }
    return nullptr;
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
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (m_bar)
            FollowMenu(widget, event->type());
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!IsMenuKey(*key))
            return false;
        QMenuBar* opened = nullptr;
        SafeInvoke([&] { opened = OpenMainMenu(widget, key->key()); });
        if (opened) {
            m_bar = opened;
            m_origin = widget->window();
            m_otherWindow = false;
        }
        return opened || TakesText(widget);
    }

private:
    // While the menu is in use: a window shown or raised, other than the
    // main window and the menus, is where the chosen command sent the user.
    void FollowMenu(QWidget* widget, QEvent::Type type)
    {
        if (!widget->isWindow())
            return;
        const Qt::WindowType kind = widget->windowType();
        const bool menu = kind == Qt::Popup || kind == Qt::ToolTip;
        if ((type == QEvent::Show || type == QEvent::ZOrderChange) && !menu && widget != m_bar->window()
            && widget != m_origin)
            m_otherWindow = true;
        // The command of a chosen item runs right after its menu hides.
        if (type == QEvent::Hide && menu)
            QTimer::singleShot(0, this, [this] { MenuClosed(); });
    }

    void MenuClosed()
    {
        // Left and Right go from one menu of the bar to the next.
        if (!m_bar || QApplication::activePopupWidget())
            return;
        QPointer<QWidget> origin = m_origin;
        const bool stay = m_otherWindow || QApplication::activeModalWidget();
        m_bar = nullptr;
        m_origin = nullptr;
        TForm* form = origin && origin->isVisible() ? dynamic_cast<TForm*>(TWinControl::FromHandle(origin)) : nullptr;
        // The main window's leaving takes its menu bar out of keyboard mode.
        if (form && !stay)
            SafeInvoke([form] { form->BringToFront(); });
    }

    QPointer<QMenuBar> m_bar;
    QPointer<QWidget> m_origin;
    bool m_otherWindow { false };
};

} // namespace

void InstallMenuKeys() { InstallApplicationFilter<MenuKeys>(); }
