#include "platform/stdctrls.h"

#include "platform/forms.h"
#include "platform/graphics/qt_font.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStringList>
#include <QStyleOptionButton>

#include <optional>

namespace {

QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// --- Label text -------------------------------------------------------------

// "&" marks the underlined letter and "&&" stands for "&"; the marker itself
// takes no room.
std::string ShownText(std::string_view caption)
{
    std::string shown;
    shown.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

// Measured with the same canvas code that paints, so a label sized here fits
// exactly what its Paint draws.
TPoint TextExtent(const TFont& font, std::string_view text)
{
    TCanvas canvas;
    canvas.Font = font;
    return { canvas.TextWidth(text), canvas.TextHeight(text) };
}

void RaiseNotify(const TNotifyEvent& event, TObject* sender)
{
    if (event)
        SafeInvoke([&] { event(sender); });
}

// --- Typed characters -------------------------------------------------------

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

// A focused button shows its focus ring however it got the focus, not only
// after the keyboard moved it there.
class PushButtonWidget final : public QPushButton {
protected:
    void initStyleOption(QStyleOptionButton* option) const override
    {
        QPushButton::initStyleOption(option);
        if (hasFocus())
            option->state |= QStyle::State_KeyboardFocusChange;
    }
};

QLineEdit* LineEditOf(const TEdit* edit) { return static_cast<QLineEdit*>(edit->Handle()); }
QComboBox* ComboOf(const TComboBox* combo) { return static_cast<QComboBox*>(combo->Handle()); }
QPushButton* PushButtonOf(const TButton* button) { return static_cast<QPushButton*>(button->Handle()); }
QTextEdit* PlainTextOf(const TMemo* memo) { return static_cast<QTextEdit*>(memo->Handle()); }

// --- Bridges ------------------------------------------------------------------
// Each bridge is a child of its widget and carries the widget's signals and
// filtered events to the control. Controls delete their bridge first thing in
// their destructor, so nothing reaches a control that is going away.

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
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier)
            return false;
        m_owner->Click();
        return true;
    }

private:
    TButton* m_owner { nullptr };
    QPushButton* m_button { nullptr };
};

class MemoBridge final : public QObject {
public:
    MemoBridge(TMemo* owner, QTextEdit* edit)
        : QObject(edit)
        , m_owner(owner)
        , m_edit(edit)
    {
        connect(edit, &QTextEdit::textChanged, this, [this] { TakeUserText(); });
    }

    bool TakingUserText() const { return m_taking; }

private:
    // Keeps Lines telling what the user has typed.
    void TakeUserText()
    {
        const QStringList typed = m_edit->toPlainText().split(u'\n');
        std::vector<std::string> lines;
        lines.reserve(static_cast<std::size_t>(typed.size()));
        for (const QString& line : typed)
            lines.push_back(line.toStdString());
        const QScopedValueRollback<bool> taking(m_taking, true);
        m_owner->Lines().Assign(std::move(lines));
    }

    TMemo* m_owner { nullptr };
    QTextEdit* m_edit { nullptr };
    bool m_taking { false };
};

// Bridges carry no meta-object of their own, so Qt's findChild cannot tell
// them from the widget's other children.
template <typename Bridge>
Bridge* BridgeOf(const TWinControl* control)
{
    if (!control->Handle())
        return nullptr;
    for (QObject* child : control->Handle()->children()) {
        if (auto* bridge = dynamic_cast<Bridge*>(child))
            return bridge;
    }
    return nullptr;
}

void SetWidgetFont(TWinControl* control) { control->Handle()->setFont(ToQFont(control->Font())); }

// Lines of a memo stand as far apart as its font needs, whatever the face's
// own spacing says (see LineSpacing).
void SpaceLines(QTextEdit* edit)
{
    const QSignalBlocker blocker(edit);
    QTextCursor cursor(edit->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(LineSpacing(edit->font()), QTextBlockFormat::MinimumHeight);
    cursor.mergeBlockFormat(format);
}

} // namespace

// --- TLabel -----------------------------------------------------------------

TLabel::TLabel(TComponent* owner)
    : TGraphicControl(owner)
{
    SetControlStyle(ControlStyle() | csOpaque | csReplicatable);
    SetBounds(Left(), Top(), 65, 17);
}

TAccessibleInfo TLabel::Describe() const
{
    return { arStaticText, AccessibleName().empty() ? ShownText(Caption()) : AccessibleName(), {} };
}

void TLabel::SetAutoSize(bool value)
{
    if (m_autoSize == value)
        return;
    m_autoSize = value;
    AdjustSize();
}

void TLabel::SetAlignment(TAlignment value)
{
    if (m_alignment == value)
        return;
    m_alignment = value;
    Invalidate();
}

void TLabel::SetTransparent(bool value)
{
    if (m_transparent == value)
        return;
    m_transparent = value;
    SetControlStyle(value ? ControlStyle() & ~uint32_t(csOpaque) : ControlStyle() | csOpaque);
    Invalidate();
}

void TLabel::FontChanged()
{
    AdjustSize();
    Invalidate();
}

void TLabel::CaptionChanged()
{
    AdjustSize();
    Invalidate();
}

void TLabel::AdjustSize()
{
    if (!m_autoSize)
        return;
    // An empty label keeps the height of a line, as if it held a space.
    std::string text = ShownText(Caption());
    if (text.empty())
        text.push_back(' ');
    const TPoint extent = TextExtent(Font(), text);

    int left = Left();
    int width = Width();
    int height = Height();
    switch (Align()) {
    case alTop:
    case alBottom:
        height = extent.Y;
        break;
    case alLeft:
    case alRight:
        width = extent.X;
        break;
    case alClient:
        return;
    case alNone:
        width = extent.X;
        height = extent.Y;
        if (m_alignment == taRightJustify)
            left += Width() - width;
        else if (m_alignment == taCenter)
            left += (Width() - width) / 2;
        break;
    }
    SetBounds(left, Top(), width, height);
}

void TLabel::Paint()
{
    TCanvas& canvas = Canvas();
    if (!m_transparent) {
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = ColorToRGB(Parent() ? Parent()->Color() : Color());
        canvas.FillRect(ClientRect());
    }
    const std::string text = ShownText(Caption());
    if (text.empty())
        return;
    canvas.Brush.Style = bsClear;
    canvas.Font = Font();
    const int textWidth = canvas.TextWidth(text);
    int x = 0;
    if (m_alignment == taRightJustify)
        x = Width() - textWidth;
    else if (m_alignment == taCenter)
        x = (Width() - textWidth) / 2;
    if (Enabled()) {
        canvas.TextOut(x, 0, text);
        return;
    }
    // Disabled text looks engraved: a highlight one pixel down and right
    // beneath the text in shadow colour.
    canvas.Font.SetColor(clBtnHighlight);
    canvas.TextOut(x + 1, 1, text);
    canvas.Font.SetColor(clBtnShadow);
    canvas.TextOut(x, 0, text);
}

// --- TEdit ------------------------------------------------------------------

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

// --- TComboBox --------------------------------------------------------------

class ComboBridge final : public QObject {
public:
    ComboBridge(TComboBox* owner, QComboBox* box)
        : QObject(box)
        , m_owner(owner)
        , m_box(box)
    {
        box->installEventFilter(this);
        connect(box, &QComboBox::activated, this, [this](int index) { Chosen(index); });
    }

    // Sets up the edit field that Qt makes each time the box becomes
    // editable.
    void AttachEditField()
    {
        QLineEdit* field = m_box->lineEdit();
        if (!field)
            return;
        m_box->setInsertPolicy(QComboBox::NoInsert);
        m_box->setCompleter(nullptr);
        // Qt would choose the item whose text matches the typing when Enter
        // is pressed or the field loses the focus; here only the list chooses.
        QObject::disconnect(field, SIGNAL(returnPressed()), m_box, nullptr);
        QObject::disconnect(field, SIGNAL(editingFinished()), m_box, nullptr);
        connect(field, &QLineEdit::textEdited, this, [this] { Typed(); });
    }

    // Qt's own current item stays behind when the user types; it catches up
    // with ItemIndex before Qt steps from it.
    void CatchUp()
    {
        if (m_box->currentIndex() == m_owner->m_itemIndex)
            return;
        const QScopedValueRollback<bool> programmatic(m_owner->m_programmatic, true);
        QLineEdit* field = m_box->lineEdit();
        const QSignalBlocker boxBlocker(m_box);
        const QSignalBlocker fieldBlocker(field);
        const QString text = m_box->currentText();
        const int cursor = field ? field->cursorPosition() : 0;
        m_box->setCurrentIndex(m_owner->m_itemIndex);
        if (field) {
            field->setText(text);
            field->setCursorPosition(cursor);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_box)
            return false;
        if (event->type() == QEvent::Show) {
            m_owner->ApplyStyle();
        } else if (event->type() == QEvent::Wheel) {
            CatchUp();
        } else if (event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End:
                CatchUp();
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    // The user's choice counts even when it is the item already shown:
    // choosing it again applies it again.
    void Chosen(int index)
    {
        if (m_owner->m_programmatic)
            return;
        m_owner->m_itemIndex = index;
        RaiseNotify(m_owner->OnChange, m_owner);
    }

    void Typed()
    {
        if (m_owner->m_programmatic)
            return;
        m_owner->m_itemIndex = -1;
        RaiseNotify(m_owner->OnChange, m_owner);
    }

    TComboBox* m_owner { nullptr };
    QComboBox* m_box { nullptr };
};

TComboBox::TComboBox(TComponent* owner)
    : TWinControl(owner, new QComboBox)
{
    QComboBox* box = ComboOf(this);
    SetBounds(Left(), Top(), 145, 21);
    SetTabStop(true);
    SetColor(clWindow);
    SetWidgetFont(this);
    new ComboBridge(this, box);
    m_items.OnChange = [this] { ItemsChanged(); };
}

TComboBox::~TComboBox()
{
    BeginDestroy();
    m_items.OnChange = nullptr;
    delete BridgeOf<ComboBridge>(this);
}

void TComboBox::SetItemIndex(int index)
{
    if (index < -1 || index >= m_items.Count())
        index = -1;
    if (index == m_itemIndex)
        return;
    m_itemIndex = index;
    QComboBox* box = ComboOf(this);
    const QScopedValueRollback<bool> programmatic(m_programmatic, true);
    const QSignalBlocker boxBlocker(box);
    const QSignalBlocker fieldBlocker(box->lineEdit());
    box->setCurrentIndex(index);
    if (box->lineEdit() && index < 0)
        box->lineEdit()->clear();
}

void TComboBox::Choose(int index)
{
    if (index < 0 || index >= m_items.Count())
        return;
    SetItemIndex(index);
    RaiseNotify(OnChange, this);
}

std::string TComboBox::Text() const { return ComboOf(this)->currentText().toStdString(); }

void TComboBox::SetText(std::string text)
{
    ApplyStyle();
    if (m_style == csDropDownList) {
        int index = -1;
        for (int i = 0; i < m_items.Count() && index < 0; ++i) {
            if (SameText(m_items[i], text))
                index = i;
        }
        SetItemIndex(index);
        return;
    }
    QComboBox* box = ComboOf(this);
    const QString value = ToQString(text);
    if (box->currentText() == value)
        return;
    if (m_itemIndex >= 0 && m_items[m_itemIndex] != text)
        m_itemIndex = -1;
    const QScopedValueRollback<bool> programmatic(m_programmatic, true);
    const QSignalBlocker boxBlocker(box);
    const QSignalBlocker fieldBlocker(box->lineEdit());
    box->setEditText(value);
}

void TComboBox::SetStyle(TComboBoxStyle style)
{
    if (m_style == style)
        return;
    m_style = style;
    if (m_styleApplied) {
        m_styleApplied = false;
        ApplyStyle();
    }
}

void TComboBox::ApplyStyle()
{
    if (m_styleApplied)
        return;
    m_styleApplied = true;
    QComboBox* box = ComboOf(this);
    if (box->isEditable() == (m_style == csDropDown))
        return;
    const QScopedValueRollback<bool> programmatic(m_programmatic, true);
    const QSignalBlocker boxBlocker(box);
    const QString text = box->currentText();
    box->setEditable(m_style == csDropDown);
    BridgeOf<ComboBridge>(this)->AttachEditField();
    box->setCurrentIndex(m_itemIndex);
    if (QLineEdit* field = box->lineEdit()) {
        const QSignalBlocker fieldBlocker(field);
        field->setText(text);
    }
}

void TComboBox::FontChanged() { SetWidgetFont(this); }

void TComboBox::ItemsChanged()
{
    QComboBox* box = ComboOf(this);
    const QScopedValueRollback<bool> programmatic(m_programmatic, true);
    const QSignalBlocker boxBlocker(box);
    const QSignalBlocker fieldBlocker(box->lineEdit());
    const QString text = box->currentText();
    QStringList items;
    items.reserve(m_items.Count());
    for (const std::string& item : m_items.Lines())
        items << ToQString(item);
    box->clear();
    box->addItems(items);
    if (m_itemIndex >= m_items.Count())
        m_itemIndex = -1;
    // Qt chooses the first item of a filled list by itself; the box keeps
    // the choice it had, and an emptied list takes the text with it.
    box->setCurrentIndex(m_itemIndex);
    if (box->lineEdit())
        box->lineEdit()->setText(m_items.Count() > 0 ? text : QString());
}

// --- TButton ----------------------------------------------------------------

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
    delete BridgeOf<ButtonBridge>(this);
}

void TButton::SetDefault(bool value)
{
    if (m_default == value)
        return;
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

// --- TMemo ------------------------------------------------------------------

TMemo::TMemo(TComponent* owner)
    : TWinControl(owner, new QTextEdit)
{
    QTextEdit* edit = PlainTextOf(this);
    edit->setAcceptRichText(false);
    SetBounds(Left(), Top(), 185, 89);
    SetTabStop(true);
    SetColor(clWindow);
    SetWidgetFont(this);
    edit->setLineWrapMode(m_wordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new MemoBridge(this, edit);
    m_lines.OnChange = [this] { LinesChanged(); };
}

TMemo::~TMemo()
{
    BeginDestroy();
    m_lines.OnChange = nullptr;
    delete BridgeOf<MemoBridge>(this);
}

void TMemo::SetReadOnly(bool value)
{
    if (m_readOnly == value)
        return;
    m_readOnly = value;
    QTextEdit* edit = PlainTextOf(this);
    // Read-only text shows no caret; the keys still scroll it.
    edit->setReadOnly(value);
}

void TMemo::SetScrollBars(TScrollStyle value)
{
    if (m_scrollBars == value)
        return;
    m_scrollBars = value;
    QTextEdit* edit = PlainTextOf(this);
    // A memo's scroll bars stay on screen, whether or not there is anything
    // to scroll.
    const bool vertical = value == ssVertical || value == ssBoth;
    const bool horizontal = value == ssHorizontal || value == ssBoth;
    edit->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetWordWrap(bool value)
{
    if (m_wordWrap == value)
        return;
    m_wordWrap = value;
    PlainTextOf(this)->setLineWrapMode(value ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

std::string TMemo::Text() const
{
    // Unlike the string list's text, the memo's has no line end after its
    // last line.
    std::string text;
    for (const std::string& line : m_lines.Lines()) {
        if (&line != &m_lines.Lines().front())
            text += "\r\n";
        text += line;
    }
    return text;
}

void TMemo::FontChanged()
{
    SetWidgetFont(this);
    SpaceLines(PlainTextOf(this));
}

void TMemo::LinesChanged()
{
    const MemoBridge* bridge = BridgeOf<MemoBridge>(this);
    if (!bridge || bridge->TakingUserText())
        return;
    QStringList lines;
    lines.reserve(m_lines.Count());
    for (const std::string& line : m_lines.Lines())
        lines << ToQString(line);
    QTextEdit* edit = PlainTextOf(this);
    const QSignalBlocker blocker(edit);
    edit->setPlainText(lines.join(u'\n'));
    SpaceLines(edit);
}
