/*
 * Joins TButton to a QPushButton. Qt's clicked signal and the Enter key take separate routes
 * through the bridge, and both end in TButton::Click, which runs the inherited Click inside
 * SafeInvoke. The default and cancel flags are stored in the button and passed on to its form, if
 * it has one; SetParent moves them from the old form to the new.
 */
#include "platform/stdctrls.h"

#include "platform/forms.h"
#include "platform/stdctrls/widget_bridge.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QStyleOptionButton>

namespace {

// A focused button shows its focus ring however it got the focus, not only
// after the keyboard moved it there.
class PushButtonWidget final : public QPushButton {
protected:
    void initStyleOption(QStyleOptionButton* option) const override
    {
        // The base call comes first because it fills in the whole option and would overwrite a
        // flag set earlier.
        QPushButton::initStyleOption(option);
        if (hasFocus())
            option->state |= QStyle::State_KeyboardFocusChange;
    }
};

QPushButton* PushButtonOf(const TButton* button) { return static_cast<QPushButton*>(button->Handle()); }

class ButtonBridge final : public QObject {
public:
    ButtonBridge(TButton* owner, QPushButton* button)
        : QObject(button)
        , m_owner(owner)
        , m_button(button)
    {
        button->installEventFilter(this);
        connect(button, &QPushButton::clicked, this, [this] { m_owner->Click(); });
    }

protected:
    // Enter on a focused button presses that button, whatever the form's
    // default button is.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_button || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keypad Enter carries KeypadModifier, so that bit is masked out. Shift+Enter still leaves
        // a bit set and goes on to Qt.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier)
            return false;
        m_owner->Click();
        // Returning true keeps the key from the widget, which then cannot act on the same press
        // again.
        return true;
    }

private:
    TButton* m_owner { nullptr };
    QPushButton* m_button { nullptr };
};

} // namespace

TButton::TButton(TComponent* owner)
    : TWinControl(owner, new PushButtonWidget)
{
    QPushButton* button = PushButtonOf(this);
    // The form decides what Enter and Escape press.
    button->setAutoDefault(false);
    SetBounds(Left(), Top(), 75, 25);
    SetTabStop(true);
    SetWidgetFont(this);
    new ButtonBridge(this, button);
}

TButton::~TButton()
{
    BeginDestroy();
    // The bridge is both the event filter and the context of the clicked connection, so deleting
    // it ends both routes.
    delete BridgeOf<ButtonBridge>(this);
}

void TButton::SetDefault(bool value)
{
    if (m_default == value)
        return;
    // Without a form the flag is only stored; SetParent hands it over later.
    m_default = value;
    if (TForm* form = FormOf(this))
        form->SetDefaultButton(this, value);
}

void TButton::SetCancel(bool value)
{
    if (m_cancel == value)
        return;
    m_cancel = value;
    if (TForm* form = FormOf(this))
        form->SetCancelButton(this, value);
}

void TButton::SetParent(TWinControl* parent)
{
    // Must be read before the base call changes the parent. A move between two panels of one form
    // gives equal values and leaves the form's registrations alone.
    TForm* before = FormOf(this);
    TWinControl::SetParent(parent);
    TForm* after = FormOf(this);
    if (before == after)
        return;
    if (before) {
        if (m_default)
            before->SetDefaultButton(this, false);
        if (m_cancel)
            before->SetCancelButton(this, false);
    }
    if (after) {
        if (m_default)
            after->SetDefaultButton(this, true);
        if (m_cancel)
            after->SetCancelButton(this, true);
    }
}

void TButton::Click()
{
    SafeInvoke([this] { TWinControl::Click(); });
}

void TButton::FontChanged() { SetWidgetFont(this); }

void TButton::CaptionChanged()
{
    // Qt reads "&" in a button's text the same way: it marks the underlined
    // letter.
    PushButtonOf(this)->setText(ToQString(Caption()));
}
