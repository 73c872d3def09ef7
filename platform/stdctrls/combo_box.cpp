/*
 * Joins TComboBox to a QComboBox and keeps its own record of the chosen item, m_itemIndex, which
 * can differ from Qt's current index while the user types. Choices and typing come in through
 * ComboBridge, which updates m_itemIndex and then raises OnChange. Changes made by code go the
 * other way, under signal blockers and m_programmatic, so they raise no OnChange; Choose is the
 * exception and raises it itself. The style takes effect late, at the first Show or SetText,
 * whichever comes first.
 */
#include "platform/stdctrls.h"

#include "platform/stdctrls/widget_bridge.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStringList>

namespace {

QComboBox* ComboOf(const TComboBox* combo) { return static_cast<QComboBox*>(combo->Handle()); }

} // namespace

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
        // Without this Enter would add the typed text to Qt's list, and its indexes would no
        // longer match those of m_items.
        m_box->setInsertPolicy(QComboBox::NoInsert);
        m_box->setCompleter(nullptr);
        // Qt would choose the item whose text matches the typing when Enter
        // is pressed or the field loses the focus; here only the list chooses.
        QObject::disconnect(field, SIGNAL(returnPressed()), m_box, nullptr);
        // A null member drops every connection of this signal to the box, so Qt's private slots
        // need not be named.
        QObject::disconnect(field, SIGNAL(editingFinished()), m_box, nullptr);
        // textEdited comes from the user's edits only, not from setText.
        connect(field, &QLineEdit::textEdited, this, [this] { Typed(); });
    }

    // Qt's own current item stays behind when the user types; it catches up
    // with ItemIndex before Qt steps from it.
    void CatchUp()
    {
        // With item 1 chosen and then some text typed, m_itemIndex is -1 but Qt still holds 1.
        // Down would then step to item 2; after catching up it starts from -1 and reaches item 0.
        if (m_box->currentIndex() == m_owner->m_itemIndex)
            return;
        const QScopedValueRollback<bool> programmatic(m_owner->m_programmatic, true);
        QLineEdit* field = m_box->lineEdit();
        const QSignalBlocker boxBlocker(m_box);
        const QSignalBlocker fieldBlocker(field);
        // Text and cursor are saved first, because setCurrentIndex rewrites the edit field; what
        // the user typed is put back afterwards.
        const QString text = m_box->currentText();
        const int cursor = field ? field->cursorPosition() : 0;
        m_box->setCurrentIndex(m_owner->m_itemIndex);
        if (field) {
            field->setText(text);
            field->setCursorPosition(cursor);
        }
    }

protected:
    // Returns false on every path: the filter only prepares the box, and Qt then handles the event
    // as usual.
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
        // Stored before the event is raised, so a handler that reads the index finds the new
        // choice.
        m_owner->m_itemIndex = index;
        RaiseNotify(m_owner->OnChange, m_owner);
    }

    void Typed()
    {
        if (m_owner->m_programmatic)
            return;
        // Typed text belongs to no item, even when it happens to equal one.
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
    // The bridge has to exist before ApplyStyle can run, since that uses it without a null check.
    new ComboBridge(this, box);
    m_items.OnChange = [this] { ItemsChanged(); };
}

TComboBox::~TComboBox()
{
    BeginDestroy();
    // The callback captures this, so it is cleared before the members are destroyed.
    m_items.OnChange = nullptr;
    delete BridgeOf<ComboBridge>(this);
}

void TComboBox::SetItemIndex(int index)
{
    // Anything outside the list means no choice: with three items, both 3 and -5 become -1.
    if (index < -1 || index >= m_items.Count())
        index = -1;
    if (index == m_itemIndex)
        return;
    m_itemIndex = index;
    QComboBox* box = ComboOf(this);
    const QScopedValueRollback<bool> programmatic(m_programmatic, true);
    const QSignalBlocker boxBlocker(box);
    // The edit field is null when the box is not editable; QSignalBlocker accepts a null pointer.
    const QSignalBlocker fieldBlocker(box->lineEdit());
    box->setCurrentIndex(index);
    if (box->lineEdit() && index < 0)
        box->lineEdit()->clear();
}

// Acts like a choice by the user: OnChange is raised even when the item was already chosen. An
// index outside the list is ignored here, whereas SetItemIndex would clear the choice.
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
    // The style must be in place first, because setEditText has no effect on a box without an edit
    // field.
    ApplyStyle();
    if (m_style == csDropDownList) {
        int index = -1;
        // The first item that SameText accepts wins and ends the loop; with no match, -1 clears
        // the choice.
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
    // This comparison is exact, so with "Red" chosen, setting "red" drops the choice to -1.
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
    // Before the first ApplyStyle the new style is only recorded. Later the flag is lowered so
    // that ApplyStyle does its work again.
    if (m_styleApplied) {
        m_styleApplied = false;
        ApplyStyle();
    }
}

void TComboBox::ApplyStyle()
{
    if (m_styleApplied)
        return;
    // Raised before the work starts, so a nested call returns at once.
    m_styleApplied = true;
    QComboBox* box = ComboOf(this);
    if (box->isEditable() == (m_style == csDropDown))
        return;
    const QScopedValueRollback<bool> programmatic(m_programmatic, true);
    const QSignalBlocker boxBlocker(box);
    // Saved because switching the mode creates or removes the edit field and setCurrentIndex
    // rewrites its text. It is restored only to an edit field; otherwise the box shows the item at
    // m_itemIndex.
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
    // Has to be read before clear(), which empties the edit field too.
    const QString text = box->currentText();
    QStringList items;
    items.reserve(m_items.Count());
    for (const std::string& item : m_items.Lines())
        items << ToQString(item);
    box->clear();
    box->addItems(items);
    // The choice is kept by position, not by text. With item 2 chosen and the list cut to two
    // items, 2 >= 2 gives -1; an item inserted above the choice leaves the number pointing at a
    // different string.
    if (m_itemIndex >= m_items.Count())
        m_itemIndex = -1;
    // Qt chooses the first item of a filled list by itself; the box keeps
    // the choice it had, and an emptied list takes the text with it.
    box->setCurrentIndex(m_itemIndex);
    if (box->lineEdit())
        box->lineEdit()->setText(m_items.Count() > 0 ? text : QString());
}
