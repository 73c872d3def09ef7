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

#include "platform/accessibility/accessible_pixels.h"
#include "platform/accessibility/qt_accessible_choice.h"
#include "platform/accessibility/stand_in.h"
#include "platform/controls.h"
#include "platform/controls/qt_bridge.h"
#include "platform/forms.h"
#include "platform/stdctrls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QGuiApplication>
#include <QHash>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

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

QString ToQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// What a tool was last told about a control, so that a repaint that changed
// nothing it says stays silent.
class Told {
public:
    explicit Told(TAccessibleInfo info)
        : m_info(std::move(info))
    {
    }
    // Sends the events for what changed since the last time. Our values are
    // words, not numbers: a tool reads them as the description, or, on a
    // status bar, as its text.
    void Update(QAccessibleInterface* iface, TAccessibleInfo now)
    {
        if (now.Name != m_info.Name) {
            QAccessibleEvent event(iface, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
        if (now.Value != m_info.Value) {
            if (now.Role == arStatusBar) {
                QAccessibleTextUpdateEvent event(iface, 0, ToQString(m_info.Value), ToQString(now.Value));
                QAccessible::updateAccessibility(&event);
            } else if (now.Role != arCheckBox) {
                QAccessibleEvent event(iface, QAccessible::DescriptionChanged);
                QAccessible::updateAccessibility(&event);
            }
        }
        if (now.Checked != m_info.Checked) {
            QAccessible::State changed;
            changed.checked = true;
            QAccessibleStateChangeEvent event(iface, changed);
            QAccessible::updateAccessibility(&event);
        }
        m_info = std::move(now);
    }

private:
    TAccessibleInfo m_info;
};

// Interfaces made when a tool first asks, one per control, part or item
// (index -1 stands for the control itself), each registered with the
// toolkit's cache. The cache deletes what is left when the program ends, so
// the lists outlive it.
using ControlKey = QPair<const TControl*, int>;

template <typename Interface>
QHash<ControlKey, Interface*>& Made()
{
    static auto* made = new QHash<ControlKey, Interface*>;
    return *made;
}

template <typename Interface>
class KeptFor {
protected:
    KeptFor(Interface* self, const TControl* control, int index)
        : m_key(control, index)
    {
        Made<Interface>().insert(m_key, self);
    }
    ~KeptFor() { Made<Interface>().remove(m_key); }

private:
    ControlKey m_key;
};

template <typename Interface, typename Control>
Interface* MadeFor(Control* control, int index = -1)
{
    if (Interface* iface = Made<Interface>().value({ control, index }))
        return iface;
    auto* iface = new Interface(control, index);
    QAccessible::registerAccessibleInterface(iface);
    return iface;
}

template <typename Interface>
void DeleteMadeFor(const TControl* control)
{
    for (const ControlKey& key : Made<Interface>().keys())
        if (key.first == control)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(Made<Interface>().take(key)));
}

// Something without a widget of its own: a windowless control, a part of one,
// a list's item. Its one action is its press, which a check box calls toggle.
class WindowlessAccessible : public QAccessibleInterface, public QAccessibleActionInterface, public OwnInterface {
public:
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* iface) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (child(i) == iface)
                return i;
        return -1;
    }
    void setText(QAccessible::Text, const QString&) override { }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface && !actionNames().isEmpty())
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    QStringList actionNames() const override
    {
        switch (role()) {
        case QAccessible::CheckBox:
            return { toggleAction() };
        case QAccessible::Button:
        case QAccessible::ListItem:
            return { pressAction() };
        default:
            return {};
        }
    }
    void doAction(const QString& name) override
    {
        if (actionNames().contains(name) && isValid() && Enabled())
            SafeInvoke([this] { Press(); });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    virtual bool Enabled() const = 0;
    virtual void Press() = 0;
};

QAccessibleInterface* InterfaceOf(TControl* control);

// The controls of a window as a tool reads them: visible ones, in reading
// order.
std::vector<TControl*> ReadingOrder(const TWinControl* parent)
{
    std::vector<TControl*> children;
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (TControl* c = parent->Controls(i); c->Visible())
            children.push_back(c);
    SortInReadingOrder(children);
    return children;
}

QRect ScreenRect(const TControl* control)
{
    TPoint origin = control->ClientToScreen({ 0, 0 });
    if (dynamic_cast<const TWinControl*>(control) == nullptr && control->Parent()) {
        TPoint p = control->Parent()->ClientToScreen({ control->Left(), control->Top() });
        origin = p;
    }
    return { origin.X, origin.Y, control->Width(), control->Height() };
}

// --- A windowless control ---------------------------------------------------

class PartAccessible;

class GraphicAccessible final : public WindowlessAccessible, public KeptFor<GraphicAccessible> {
public:
    GraphicAccessible(TControl* control, int)
        : KeptFor(this, control, -1)
        , m_control(control)
        , m_told(control->Describe())
    {
    }

    void Changed();

    bool isValid() const override { return m_control && m_control->Parent(); }
    QWindow* window() const override
    {
        TWinControl* parent = m_control ? m_control->Parent() : nullptr;
        return parent && parent->Handle() ? parent->Handle()->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override
    {
        return m_control && m_control->Parent() ? InterfaceOf(m_control->Parent()) : nullptr;
    }
    QAccessibleInterface* child(int index) const override;
    int childCount() const override { return m_control ? m_control->AccessiblePartCount() : 0; }

    QString text(QAccessible::Text t) const override
    {
        if (!m_control)
            return {};
        switch (t) {
        case QAccessible::Name:
            return ToQString(m_control->Describe().Name);
        case QAccessible::Value:
            return ToQString(m_control->Describe().Value);
        case QAccessible::Description: {
            // A check box says its state by being checked.
            TAccessibleInfo info = m_control->Describe();
            return info.Role == arCheckBox ? QString() : ToQString(info.Value);
        }
        default:
            return {};
        }
    }
    QRect rect() const override
    {
        return isValid() ? ToDevice(ScreenRect(m_control), ScreenOf(m_control->Parent()->Handle())) : QRect();
    }
    QAccessible::Role role() const override
    {
        return m_control ? RoleOf(m_control->Describe().Role) : QAccessible::NoRole;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!m_control)
            return state;
        state.invisible = !m_control->Showing();
        state.disabled = !m_control->Enabled();
        if (auto* graphic = dynamic_cast<TGraphicControl*>(m_control.Get())) {
            state.focusable = graphic->TabStop();
            state.focused = graphic->Focused();
        }
        TAccessibleInfo info = m_control->Describe();
        if (info.Role == arCheckBox) {
            state.checkable = true;
            state.checked = info.Checked;
        }
        return state;
    }

protected:
    bool Enabled() const override { return m_control->Enabled(); }
    void Press() override { m_control->AccessiblePress(); }

private:
    TWeak<TControl> m_control;
    Told m_told;
};

// --- A part of a windowless control ----------------------------------------

class PartAccessible final : public WindowlessAccessible, public KeptFor<PartAccessible> {
public:
    PartAccessible(TControl* control, int index)
        : KeptFor(this, control, index)
        , m_control(control)
        , m_index(index)
        , m_told(control->DescribePart(index))
    {
    }

    void Changed()
    {
        if (isValid())
            m_told.Update(this, m_control->DescribePart(m_index));
    }

    bool isValid() const override { return m_control && m_index < m_control->AccessiblePartCount(); }
    QWindow* window() const override { return m_control ? MadeFor<GraphicAccessible>(m_control.Get())->window() : nullptr; }
    QAccessibleInterface* parent() const override { return m_control ? MadeFor<GraphicAccessible>(m_control.Get()) : nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? ToQString(m_control->DescribePart(m_index).Name) : QString();
    }
    QRect rect() const override
    {
        if (!isValid() || !m_control->Parent())
            return {};
        const TRect part = m_control->AccessiblePartRect(m_index);
        const QRect whole = ScreenRect(m_control);
        return ToDevice({ whole.left() + part.Left, whole.top() + part.Top, part.Right - part.Left, part.Bottom - part.Top },
            ScreenOf(m_control->Parent()->Handle()));
    }
    QAccessible::Role role() const override { return isValid() ? RoleOf(m_control->DescribePart(m_index).Role) : QAccessible::NoRole; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        const TAccessibleInfo info = m_control->DescribePart(m_index);
        state.invisible = !m_control->Showing();
        state.disabled = !m_control->Enabled();
        state.checkable = info.Role == arCheckBox;
        state.checked = info.Checked;
        return state;
    }

protected:
    bool Enabled() const override { return m_control->Enabled(); }
    void Press() override { m_control->AccessiblePressPart(m_index); }

private:
    TWeak<TControl> m_control;
    int m_index;
    Told m_told;
};

void GraphicAccessible::Changed()
{
    m_told.Update(this, m_control->Describe());
    for (int i = 0; i < childCount(); ++i)
        if (PartAccessible* part = Made<PartAccessible>().value({ m_control.Get(), i }))
            part->Changed();
}

QAccessibleInterface* GraphicAccessible::child(int index) const
{
    return m_control && index >= 0 && index < childCount() ? MadeFor<PartAccessible>(m_control.Get(), index) : nullptr;
}

QAccessibleInterface* GraphicAccessible::childAt(int x, int y) const
{
    for (int i = 0; i < childCount(); ++i)
        if (QAccessibleInterface* part = child(i); part->rect().contains(x, y))
            return part;
    return nullptr;
}

// --- A window we paint ourselves --------------------------------------------

class WindowedAccessible final : public QAccessibleWidget,
                                  public QAccessibleTextInterface,
                                  public OwnInterface,
                                  public KeptFor<WindowedAccessible> {
public:
    WindowedAccessible(QWidget* widget, TWinControl* control)
        : QAccessibleWidget(widget)
        , KeptFor(this, control, -1)
        , m_control(control)
        , m_told(control->Describe())
    {
    }

    void Changed() { m_told.Update(this, m_control->Describe()); }

    QAccessible::Role role() const override
    {
        return m_control ? RoleOf(m_control->Describe().Role) : QAccessibleWidget::role();
    }
    QString text(QAccessible::Text t) const override
    {
        if (m_control && t == QAccessible::Name) {
            TAccessibleInfo info = m_control->Describe();
            // A status bar's name is its message, even none.
            if (!info.Name.empty() || info.Role == arStatusBar)
                return ToQString(info.Name);
        }
        if (m_control && t == QAccessible::Value)
            return ToQString(m_control->Describe().Value);
        return QAccessibleWidget::text(t);
    }
    QRect rect() const override { return ToDevice(QAccessibleWidget::rect(), ScreenOf(widget())); }
    // A status bar's message is its text too, which tools read and follow.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && m_control && m_control->Describe().Role == arStatusBar)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(int startOffset, int endOffset) const override
    {
        return Message().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(Message().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    int childCount() const override { return static_cast<int>(Children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        auto children = Children();
        if (index < 0 || index >= static_cast<int>(children.size()))
            return nullptr;
        return InterfaceOf(children[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* iface) const override
    {
        auto children = Children();
        for (std::size_t i = 0; i < children.size(); ++i)
            if (InterfaceOf(children[i]) == iface)
                return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint p = FromDevice({ x, y }, ScreenOf(widget()));
        auto children = Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (ScreenRect(*it).contains(p))
                return InterfaceOf(*it);
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        if (m_control && m_control->Focused())
            if (TGraphicControl* child = m_control->FocusedChild())
                return InterfaceOf(child);
        return QAccessibleWidget::focusChild();
    }

private:
    std::vector<TControl*> Children() const
    {
        return m_control ? ReadingOrder(m_control) : std::vector<TControl*> {};
    }
    QString Message() const { return m_control ? ToQString(m_control->Describe().Value) : QString(); }

    TWeak<TWinControl> m_control;
    Told m_told;
};

// --- A drop-down list ------------------------------------------------------

// The toolkit names a drop-down list by its text and gives its items actions
// that do not choose. Ours is named by its window's label, its value is the
// chosen item, and each item, pressed, chooses itself as the user does. A
// tool that selects an item chooses it the same way (AccessibleChoice, which
// accessible_selection.cpp answers on the bus).

class ListItemAccessible final : public WindowlessAccessible, public KeptFor<ListItemAccessible> {
public:
    ListItemAccessible(TComboBox* list, int index)
        : KeptFor(this, list, index)
        , m_list(list)
        , m_index(index)
    {
    }

    bool isValid() const override { return m_list && m_index < m_list->Items().Count(); }
    QWindow* window() const override { return m_list ? m_list->Handle()->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_list ? QAccessible::queryAccessibleInterface(m_list->Handle()) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? ToQString(m_list->Items()[m_index]) : QString();
    }
    // The items lie in the closed drop-down.
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = true;
        state.selectable = true;
        state.selected = isValid() && m_list->ItemIndex() == m_index;
        state.disabled = m_list && !m_list->Enabled();
        return state;
    }

protected:
    bool Enabled() const override { return m_list->Enabled(); }
    void Press() override { m_list->Choose(m_index); }

private:
    TWeak<TComboBox> m_list;
    int m_index;
};

class ListAccessible final : public QAccessibleWidget, public AccessibleChoice, public OwnInterface {
public:
    ListAccessible(QComboBox* box, TComboBox* list)
        : QAccessibleWidget(box, QAccessible::ComboBox)
        , m_list(list)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return m_list ? ToQString(m_list->AccessibleName()) : QString();
        case QAccessible::Value:
            return Box()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QRect rect() const override { return ToDevice(QAccessibleWidget::rect(), ScreenOf(widget())); }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = Box()->isEditable();
        state.expandable = true;
        return state;
    }
    // The items, then the edit field if the list has one.
    int childCount() const override { return ItemCount() + (Box()->lineEdit() ? 1 : 0); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (index < ItemCount())
            return MadeFor<ListItemAccessible>(m_list.Get(), index);
        return QAccessible::queryAccessibleInterface(Box()->lineEdit());
    }
    int indexOfChild(const QAccessibleInterface* iface) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (child(i) == iface)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // A tool's selection is the user's choice.
    int ChoiceCount() const override { return ItemCount(); }
    int Chosen() const override { return m_list ? m_list->ItemIndex() : -1; }
    bool Choose(int index) override
    {
        if (!m_list || !m_list->Enabled() || index < 0 || index >= ItemCount())
            return false;
        // What the choice sets off may take the list, and this, away.
        TWeak<TComboBox> list = m_list;
        SafeInvoke([list, index] { list->Choose(index); });
        return list && list->ItemIndex() == index;
    }

private:
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
    int ItemCount() const { return m_list ? m_list->Items().Count() : 0; }
    TWeak<TComboBox> m_list;
};

// A window of ours, where tools find it on the screen.
class FormAccessible final : public QAccessibleWidget, public OwnInterface {
public:
    explicit FormAccessible(QWidget* window)
        : QAccessibleWidget(window, QAccessible::Window)
    {
    }
    QRect rect() const override { return ToDevice(QAccessibleWidget::rect(), ScreenOf(widget())); }
};

QAccessibleInterface* InterfaceOf(TControl* control)
{
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        // A form's controls lie on its client area.
        QWidget* widget = win->ClientHandle();
        return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    }
    return MadeFor<GraphicAccessible>(control);
}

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
