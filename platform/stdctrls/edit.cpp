#include "platform/stdctrls.h"

#include "platform/stdctrls/widget_bridge.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <optional>

namespace {

// The character a key press types, as a key-press event sees it. Keys that
// only move, delete or serve as shortcuts type none; Tab moves the focus.
std::optional<char> TypedCharacter(const QKeyEvent& key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    switch (key.key()) {
    case Qt::Key_Backspace:
        return '\b';
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return '\r';
    case Qt::Key_Escape:
        return '\x1b';
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return std::nullopt;
    default:
        break;
    }
    const QString text = key.text();
    if (text.size() != 1 || !text.at(0).isPrint())
        return std::nullopt;
    // Characters outside Latin-1 have no single-byte code; the handler sees
    // them as '?' and, if it lets '?' pass, the original character is typed.
    const char16_t code = text.at(0).unicode();
    return code <= 0xFF ? static_cast<char>(code) : '?';
}

// A key press that types the character, for when a handler replaces one.
QKeyEvent KeyTyping(char character)
{
    const auto code = static_cast<unsigned char>(character);
    switch (code) {
    case '\b':
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    case '\r':
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    case '\x1b':
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    default:
        break;
    }
    const QChar typed(code);
    // Qt's key codes for Latin-1 characters are their upper-case code points.
    return QKeyEvent(QEvent::KeyPress, static_cast<int>(typed.toUpper().unicode()), Qt::NoModifier, QString(typed));
}

QLineEdit* LineEditOf(const TEdit* edit) { return static_cast<QLineEdit*>(edit->Handle()); }

class EditBridge final : public QObject {
public:
    EditBridge(TEdit* owner, QLineEdit* edit)
        : QObject(edit)
        , m_owner(owner)
        , m_edit(edit)
    {
        edit->installEventFilter(this);
        // textEdited comes from the user only, never from setText.
        connect(edit, &QLineEdit::textEdited, this, [this] { RaiseNotify(m_owner->OnChange, m_owner); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_edit || event->type() != QEvent::KeyPress || m_retyping || !m_owner->OnKeyPress)
            return false;
        const std::optional<char> typed = TypedCharacter(*static_cast<QKeyEvent*>(event));
        if (!typed)
            return false;

        char key = *typed;
        bool handled = false;
        SafeInvoke([&] {
            m_owner->OnKeyPress(m_owner, key);
            handled = true;
        });
        // A handler that failed has not said what to type.
        if (!handled || key == 0)
            return true;
        if (key == *typed)
            return false;
        QKeyEvent replacement = KeyTyping(key);
        const QScopedValueRollback<bool> retyping(m_retyping, true);
        QCoreApplication::sendEvent(m_edit, &replacement);
        return true;
    }

private:
    TEdit* m_owner { nullptr };
    QLineEdit* m_edit { nullptr };
    bool m_retyping { false };
};

} // namespace

TEdit::TEdit(TComponent* owner)
    : TWinControl(owner, new QLineEdit)
{
    SetBounds(Left(), Top(), 121, 21);
    SetTabStop(true);
    SetColor(clWindow);
    SetWidgetFont(this);
    new EditBridge(this, LineEditOf(this));
}

TEdit::~TEdit()
{
    BeginDestroy();
    delete BridgeOf<EditBridge>(this);
}

std::string TEdit::Text() const { return LineEditOf(this)->text().toStdString(); }

void TEdit::SetText(std::string text)
{
    QLineEdit* edit = LineEditOf(this);
    const QString value = ToQString(text);
    if (edit->text() == value)
        return;
    const QSignalBlocker blocker(edit);
    edit->setText(value);
}

bool TEdit::ReadOnly() const { return LineEditOf(this)->isReadOnly(); }

void TEdit::SetReadOnly(bool value) { LineEditOf(this)->setReadOnly(value); }

void TEdit::FontChanged() { SetWidgetFont(this); }
