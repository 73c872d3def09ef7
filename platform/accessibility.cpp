// The bridge between our controls and the toolkit's accessibility interface:
// a screen reader asks the toolkit, the toolkit asks these interfaces, and
// they ask the controls (Describe). Windowless controls have no widget of
// their own, so the window they are drawn on lists them as its children.
//
// Nothing here runs until an assistive tool asks: the factory only answers
// queries, and change notices return at once until a tool has asked.

#include "platform/controls.h"
#include "platform/forms.h"
#include "platform/qt_bridge.h"
#include "platform/stdctrls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

// The switch has no default, so a compiler can warn when a role is added without a case; arClient
// and any value outside the enumeration end at the last return.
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

// The length is passed along, so a zero byte inside the text does not cut it short.
QString ToQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// What a tool was last told about a control, so that a repaint that changed
// nothing it says stays silent.
class Told {
public:
    // Starts from the description at the time the interface is made, so the first Update reports
    // only what has changed since then.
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
                // The event needs both texts, the old one as removed and the new one as inserted
                // at offset 0, which is why m_info is replaced only at the end of Update.
                QAccessibleTextUpdateEvent event(iface, 0, ToQString(m_info.Value), ToQString(now.Value));
                QAccessible::updateAccessibility(&event);
            } else if (now.Role != arCheckBox) {
                // A check box is left out here: its description is empty, and its change goes out
                // as the state event below.
                QAccessibleEvent event(iface, QAccessible::DescriptionChanged);
                QAccessible::updateAccessibility(&event);
            }
        }
        if (now.Checked != m_info.Checked) {
            // The flag says which part of the state changed, not its new value; a tool reads that
            // from state().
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

// Positions go to tools in the screen's own pixels, which the toolkit's
// coordinates are not at a scale other than 1. Each screen keeps its origin.
QRect ToDevice(const QRect& r, const QWidget* widget)
{
    // Without a widget there is no screen to take a scale from, and the rectangle is returned
    // unchanged, as it is at scale 1.
    const QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen || screen->devicePixelRatio() == 1.0)
        return r;
    // At scale 2 on a screen whose origin is (1920, 0), an 80 by 20 rectangle at (2020, 50) lies
    // (100, 50) into the screen. That doubles to (200, 100), so the result is at (2120, 100) and
    // 160 by 40 in size.
    const double ratio = screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    const QPointF topLeft = QPointF(r.topLeft() - origin) * ratio + origin;
    return { topLeft.toPoint(), (QSizeF(r.size()) * ratio).toSize() };
}

// The inverse of ToDevice for a point: with the same screen, (2120, 100) comes back as (2020, 50).
// Needed wherever a tool's point is compared with rectangles that have not been scaled.
QPoint FromDevice(int x, int y, const QWidget* widget)
{
    const QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen || screen->devicePixelRatio() == 1.0)
        return { x, y };
    const QPoint origin = screen->geometry().topLeft();
    return (QPointF(QPoint(x, y) - origin) / screen->devicePixelRatio()).toPoint() + origin;
}

// Declared ahead because the interface classes below ask it for their relatives, while its
// definition needs those classes.
QAccessibleInterface* InterfaceOf(TControl* control);

// The controls of a window as a tool reads them: visible ones, in reading
// order.
std::vector<TControl*> ReadingOrder(const TWinControl* parent)
{
    std::vector<TControl*> children;
    // Hidden controls take no index, so a child's index can shift when a sibling is shown or
    // hidden.
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (TControl* c = parent->Controls(i); c->Visible())
            children.push_back(c);
    SortInReadingOrder(children);
    return children;
}

// A windowless control is placed by mapping its Left and Top through its parent; one with a
// window, or without a parent, by its own client origin. The result is in the toolkit's
// coordinates, so callers that answer a tool still pass it through ToDevice.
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

class GraphicAccessible;
// Finds the interface already made for a control, so that a tool gets the same object each time
// and change notices can tell whether there is one. The map does not own its entries; the toolkit
// does once they are registered.
QHash<const TControl*, GraphicAccessible*>& GraphicInterfaces()
{
    static QHash<const TControl*, GraphicAccessible*> map;
    return map;
}

// Answers for one control that has no widget, asking it afresh on each query and keeping only what
// was last announced. The control is held weakly, as a tool may keep the interface longer than the
// control lives; isValid, text, rect, role and state then give empty answers.
class GraphicAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit GraphicAccessible(TControl* control)
        : m_control(control)
        , m_told(control->Describe())
    {
        GraphicInterfaces().insert(control, this);
    }
    ~GraphicAccessible() override { GraphicInterfaces().remove(m_key); }

    void Changed();

    bool isValid() const override { return m_control && m_control->Parent(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        TWinControl* parent = m_control ? m_control->Parent() : nullptr;
        // The parent's top-level widget is asked, because a widget inside a window usually has no
        // window handle of its own.
        return parent && parent->Handle() ? parent->Handle()->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override
    {
        return m_control && m_control->Parent() ? InterfaceOf(m_control->Parent()) : nullptr;
    }
    QAccessibleInterface* child(int index) const override;
    int childCount() const override { return m_control ? m_control->AccessiblePartCount() : 0; }
    int indexOfChild(const QAccessibleInterface* iface) const override
    {
        // Comparing pointers is enough, as child() hands out one interface per part. Parts nobody
        // has asked for yet are made on the way.
        for (int i = 0; i < childCount(); ++i)
            if (child(i) == iface)
                return i;
        return -1;
    }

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
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        // The parent's widget tells which screen's scale applies, since the control has none.
        return m_control && m_control->Parent() ? ToDevice(ScreenRect(m_control), m_control->Parent()->Handle()) : QRect();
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
        // Only a TGraphicControl can take the focus without a widget; for any other control both
        // flags stay off.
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

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Offered only when there is an action to do, so that a label or a picture does not appear
        // to be something that can be pressed.
        if (type == QAccessible::ActionInterface && !actionNames().isEmpty())
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    // A check box toggles, a button is pressed; both by their press.
    QStringList actionNames() const override
    {
        switch (role()) {
        case QAccessible::Button:
            return { pressAction() };
        case QAccessible::CheckBox:
            return { toggleAction() };
        default:
            return {};
        }
    }
    void doAction(const QString& name) override
    {
        // The name is checked against the present role and the control against its present state,
        // because a tool may act on what it read some time ago.
        if (actionNames().contains(name) && m_control && m_control->Enabled())
            SafeInvoke([this] { m_control->AccessiblePress(); });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TWeak<TControl> m_control;
    // The destructor needs the control's address after the weak reference may have become null. It
    // serves as a map key and is not dereferenced. It must stay declared after m_control, from
    // which it is initialized.
    const TControl* m_key { m_control.Get() };
    Told m_told;
};

// --- A part of a windowless control ----------------------------------------

GraphicAccessible* GraphicInterfaceFor(TControl* control);
class PartAccessible;
using PartKey = QPair<const TControl*, int>;
// Keyed by control and index together, as a part has no object of its own that could identify it.
QHash<PartKey, PartAccessible*>& PartInterfaces()
{
    static QHash<PartKey, PartAccessible*> map;
    return map;
}

// Answers for one element drawn inside a windowless control. A part is nothing but an index, so
// every question about it goes back to the control with that index, and showing, enabling and the
// window are the control's own.
class PartAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The index must be in range already, since the part is described at once;
    // GraphicAccessible::child checks it before a part is made.
    PartAccessible(TControl* control, int index)
        : m_control(control)
        , m_index(index)
        , m_told(control->DescribePart(index))
    {
        PartInterfaces().insert(m_key, this);
    }
    ~PartAccessible() override { PartInterfaces().remove(m_key); }

    void Changed()
    {
        // The control may have fewer parts now than when this one was made, and a part past the
        // end must not be described.
        if (isValid())
            m_told.Update(this, m_control->DescribePart(m_index));
    }

    // Only the upper bound is tested, as no interface is made for a negative index.
    bool isValid() const override { return m_control && m_index < m_control->AccessiblePartCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_control ? GraphicInterfaceFor(m_control)->window() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return m_control ? GraphicInterfaceFor(m_control) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? ToQString(m_control->DescribePart(m_index).Name) : QString();
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!isValid() || !m_control->Parent())
            return {};
        const TRect part = m_control->AccessiblePartRect(m_index);
        const QRect whole = ScreenRect(m_control);
        // The part's rectangle is relative to its control: with the control at (100, 40), a part
        // from (10, 5) to (30, 25) becomes (110, 45), 20 by 20. Scaling comes last, on the sum, so
        // that part and control are measured from the same screen origin.
        return ToDevice({ whole.left() + part.Left, whole.top() + part.Top, part.Right - part.Left, part.Bottom - part.Top },
            m_control->Parent()->Handle());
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
        // Unlike a whole control, a part is never reported as focusable; the focus belongs to the
        // control it is drawn in.
        state.checkable = info.Role == arCheckBox;
        state.checked = info.Checked;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        // Every part that is not a check box counts as something to press, so a control should
        // expose only parts that AccessiblePressPart can handle.
        return { role() == QAccessible::CheckBox ? toggleAction() : pressAction() };
    }
    void doAction(const QString& name) override
    {
        if (actionNames().contains(name) && isValid() && m_control->Enabled())
            SafeInvoke([this] { m_control->AccessiblePressPart(m_index); });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TWeak<TControl> m_control;
    int m_index;
    // Built from the two members above it, so the order of declaration matters; the constructor
    // body already uses it to enter the map.
    PartKey m_key { m_control.Get(), m_index };
    Told m_told;
};

// Returns the part's one interface, making it on first use. Registration gives it the id by which
// AccessibleControlGone later has it deleted, and from then on the toolkit owns it: callers must
// not delete the result.
PartAccessible* PartInterfaceFor(TControl* control, int index)
{
    if (PartAccessible* iface = PartInterfaces().value({ control, index }))
        return iface;
    auto* iface = new PartAccessible(control, index);
    QAccessible::registerAccessibleInterface(iface);
    return iface;
}

void GraphicAccessible::Changed()
{
    m_told.Update(this, m_control->Describe());
    // Parts are looked up here, not made: one that no tool has asked for has told nobody anything
    // that could now be out of date.
    for (int i = 0; i < childCount(); ++i)
        if (PartAccessible* part = PartInterfaces().value({ m_control.Get(), i }))
            part->Changed();
}

QAccessibleInterface* GraphicAccessible::child(int index) const
{
    return m_control && index >= 0 && index < childCount() ? PartInterfaceFor(m_control, index) : nullptr;
}

// The point and the parts' rectangles are both in device pixels, so nothing is converted here,
// unlike in WindowedAccessible::childAt. Where parts overlap the lowest index wins; null means the
// point is on none of them.
QAccessibleInterface* GraphicAccessible::childAt(int x, int y) const
{
    for (int i = 0; i < childCount(); ++i)
        if (QAccessibleInterface* part = child(i); part->rect().contains(x, y))
            return part;
    return nullptr;
}

// The only place that makes a GraphicAccessible, which keeps it to one per control. Ownership
// passes to the toolkit on registration, as for parts.
GraphicAccessible* GraphicInterfaceFor(TControl* control)
{
    if (GraphicAccessible* iface = GraphicInterfaces().value(control))
        return iface;
    auto* iface = new GraphicAccessible(control);
    QAccessible::registerAccessibleInterface(iface);
    return iface;
}

// --- A window we paint ourselves --------------------------------------------

class WindowedAccessible;
// Used for change notices alone: tools reach these interfaces through the widget. Entries are
// added by the constructor and removed by the destructor, which runs when the toolkit drops the
// interface together with its widget.
QHash<const TControl*, WindowedAccessible*>& WindowedInterfaces()
{
    static QHash<const TControl*, WindowedAccessible*> map;
    return map;
}

// Answers for a widget whose content we paint. Its children come from the control tree instead of
// the widget tree, because the toolkit knows nothing of windowless controls. The text interface it
// also inherits is offered for a status bar only, and what it does not know itself it leaves to
// QAccessibleWidget.
class WindowedAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    WindowedAccessible(QWidget* widget, TWinControl* control)
        : QAccessibleWidget(widget)
        , m_control(control)
        , m_told(control->Describe())
    {
        WindowedInterfaces().insert(control, this);
    }

    void Changed() { m_told.Update(this, m_control->Describe()); }

    QAccessible::Role role() const override
    {
        // Once the control is gone, the toolkit's own role for the widget is given.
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
        // Also reached by a control with an empty name that is not a status bar, so a name set on
        // the widget itself still counts.
        return QAccessibleWidget::text(t);
    }
    QRect rect() const override { return ToDevice(QAccessibleWidget::rect(), widget()); }
    // A status bar's message is its text too, which tools read and follow.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && m_control && m_control->Describe().Role == arStatusBar)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(int startOffset, int endOffset) const override
    {
        // The end offset is exclusive: 1 to 3 of "Ready" gives "ea". Offsets count QString units,
        // as characterCount does, and mid() cuts off what lies past the end.
        return Message().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(Message().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    // Both offsets are set although nothing can be selected, so the caller does not read values
    // that were never written.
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
        // The whole message is reported as a single run without attributes, so a tool that walks
        // from run to run is done after one step.
        return {};
    }

    int childCount() const override { return static_cast<int>(Children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        // The list is built anew on each call, so the index is checked against the same copy it is
        // then used on.
        auto children = Children();
        if (index < 0 || index >= static_cast<int>(children.size()))
            return nullptr;
        return InterfaceOf(children[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* iface) const override
    {
        auto children = Children();
        // InterfaceOf gives the same object for a control each time, so pointers can be compared;
        // it may make interfaces for children not asked for before.
        for (std::size_t i = 0; i < children.size(); ++i)
            if (InterfaceOf(children[i]) == iface)
                return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // ScreenRect is not scaled, so the tool's point is brought back to the toolkit's
        // coordinates first. Without this, hits would be off at any scale other than 1.
        const QPoint p = FromDevice(x, y, widget());
        auto children = Children();
        // Searched from the end, so where two children overlap the later one in reading order
        // answers.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (ScreenRect(*it).contains(p))
                return InterfaceOf(*it);
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        // The toolkit sees the focus on the widget only. When a windowless control drawn on it
        // holds the focus, that control has to be named here, or a tool would stop at the window
        // around it.
        if (m_control && m_control->Focused())
            if (TGraphicControl* child = m_control->FocusedChild())
                return InterfaceOf(child);
        return QAccessibleWidget::focusChild();
    }

protected:
    ~WindowedAccessible() override { WindowedInterfaces().remove(m_key); }

private:
    std::vector<TControl*> Children() const
    {
        return m_control ? ReadingOrder(m_control) : std::vector<TControl*> {};
    }
    QString Message() const { return m_control ? ToQString(m_control->Describe().Value) : QString(); }

    TWeak<TWinControl> m_control;
    // Kept for the destructor, as in GraphicAccessible.
    const TControl* m_key { m_control.Get() };
    Told m_told;
};

// --- A drop-down list ------------------------------------------------------

// The toolkit names a drop-down list by its text and gives its items actions
// that do not choose. Ours is named by its window's label, its value is the
// chosen item, and each item, pressed, chooses itself as the user does.

class ListItemAccessible;
using ItemKey = QPair<const TControl*, int>;
// Keyed by list and position, not by text: after the items change, the interface at a position
// speaks for whatever item is there now.
QHash<ItemKey, ListItemAccessible*>& ItemInterfaces()
{
    static QHash<ItemKey, ListItemAccessible*> map;
    return map;
}

// Answers for one item of a drop-down list, by position. It keeps no record of what was told,
// since change notices do not look items up.
class ListItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ListItemAccessible(TComboBox* list, int index)
        : m_list(list)
        , m_index(index)
    {
        ItemInterfaces().insert(m_key, this);
    }
    ~ListItemAccessible() override { ItemInterfaces().remove(m_key); }

    // An item's interface can outlast the item when the list gets shorter. It then has no name, is
    // not selected and does nothing when pressed.
    bool isValid() const override { return m_list && m_index < m_list->Items().Count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->Handle()->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        // Goes through the toolkit, which returns the interface Factory made for the box, so item
        // and list agree on who is the parent.
        return m_list ? QAccessible::queryAccessibleInterface(m_list->Handle()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? ToQString(m_list->Items()[m_index]) : QString();
    }
    void setText(QAccessible::Text, const QString&) override { }
    // The items lie in the closed drop-down.
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // Goes with the empty rectangle: the item can be read and chosen but has no place on the
        // screen to point at.
        state.invisible = true;
        state.selectable = true;
        state.selected = isValid() && m_list->ItemIndex() == m_index;
        state.disabled = m_list && !m_list->Enabled();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && isValid() && m_list->Enabled())
            SafeInvoke([this] { m_list->Choose(m_index); });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TWeak<TComboBox> m_list;
    int m_index;
    // Initialized from the two members before it, so they must stay in this order.
    ItemKey m_key { m_list.Get(), m_index };
};

// One interface per position, made on first use and owned by the toolkit after registration. The
// index must be valid; ListAccessible::child checks it.
QAccessibleInterface* ItemInterfaceFor(TComboBox* list, int index)
{
    if (ListItemAccessible* iface = ItemInterfaces().value({ list, index }))
        return iface;
    auto* iface = new ListItemAccessible(list, index);
    QAccessible::registerAccessibleInterface(iface);
    return iface;
}

// Answers for a drop-down list, taking the name and the items from our control and the current
// text and the edit field from the toolkit's box. It is in none of the maps, as the toolkit finds
// it by its widget.
class ListAccessible final : public QAccessibleWidget {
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
            // The name depends on our control and becomes empty when that is gone, while the value
            // below is read from the box itself.
            return m_list ? ToQString(m_list->AccessibleName()) : QString();
        case QAccessible::Value:
            return Box()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QRect rect() const override { return ToDevice(QAccessibleWidget::rect(), widget()); }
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
        // With five items and an edit field, indexes 0 to 4 are the items and 5 is the field;
        // without a field, 5 has already been refused above.
        if (index < ItemCount())
            return ItemInterfaceFor(m_list, index);
        return QAccessible::queryAccessibleInterface(Box()->lineEdit());
    }
    int indexOfChild(const QAccessibleInterface* iface) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (child(i) == iface)
                return i;
        return -1;
    }
    // The items have no rectangles to hit, so a point on the box is left to the box as a whole.
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

private:
    // The cast holds because the constructor takes nothing but a QComboBox.
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
    int ItemCount() const { return m_list ? m_list->Items().Count() : 0; }
    TWeak<TComboBox> m_list;
};

// A window of ours, where tools find it on the screen.
class FormAccessible final : public QAccessibleWidget {
public:
    explicit FormAccessible(QWidget* window)
        : QAccessibleWidget(window, QAccessible::Window)
    {
    }
    QRect rect() const override { return ToDevice(QAccessibleWidget::rect(), widget()); }
};

// The one way from a control to its interface, whichever kind it has. A control with a widget is
// looked up through the toolkit, which asks Factory if need be, and gives null while it has no
// widget; a windowless one gets its interface made on demand.
QAccessibleInterface* InterfaceOf(TControl* control)
{
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        // A form's controls lie on its client area.
        QWidget* widget = win->ClientHandle();
        return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    }
    return GraphicInterfaceFor(control);
}

// The toolkit asks with the object's class name and then with those of its base classes in turn,
// until some factory gives an interface. Null therefore means "not ours" and leaves the object to
// the toolkit's own interfaces.
QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QComboBox")) {
        auto* box = static_cast<QComboBox*>(object);
        auto* list = dynamic_cast<TComboBox*>(TWinControl::FromHandle(box));
        // A box that belongs to no TComboBox keeps the toolkit's interface.
        return list ? new ListAccessible(box, list) : nullptr;
    }
    // Our widgets are recognized at the QWidget step, when no more specific class name has been
    // answered for.
    if (className != QLatin1String("QWidget"))
        return nullptr;
    auto* window = static_cast<QWidget*>(object);
    // Tested before BufferedWidget, so that a form's top-level widget answers as a window whatever
    // its class, and the controls are listed by the client area inside it.
    if (window->isWindow() && dynamic_cast<TForm*>(TWinControl::FromHandle(window)))
        return new FormAccessible(window);
    auto* widget = dynamic_cast<BufferedWidget*>(object);
    if (!widget)
        return nullptr;
    // A form's client area stands for the form within its window.
    TWinControl* control = TWinControl::FromHandle(widget);
    if (!control)
        return nullptr;
    return new WindowedAccessible(widget, control);
}

} // namespace

// To be called before any tool asks: the toolkit keeps the interfaces it has made, so a widget
// asked about earlier would stay with the toolkit's own.
void InstallAccessibility() { QAccessible::installFactory(Factory); }

// A tool listens, and has asked for interfaces; until then there is nobody
// to tell.
bool Listening()
{
    return QAccessible::isActive() && (!GraphicInterfaces().isEmpty() || !WindowedInterfaces().isEmpty());
}

// Only looks up interfaces, never makes one: a control no tool has asked about has nothing to
// correct. The interface compares with what it last told, so calling this after every repaint
// sends no needless events.
void NotifyAccessibleChange(TControl* control)
{
    if (!Listening())
        return;
    if (GraphicAccessible* iface = GraphicInterfaces().value(control))
        iface->Changed();
    else if (WindowedAccessible* windowed = WindowedInterfaces().value(control))
        windowed->Changed();
}

void NotifyAccessibleFocus(TControl* control)
{
    if (!Listening())
        return;
    // Here the interface is made if missing, because the event must name its target even when a
    // tool has not come across the control yet. The control is taken to be windowless; one with a
    // widget has its interface through that widget.
    QAccessibleEvent event(GraphicInterfaceFor(control), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

// Must run when a control goes away. The maps are keyed by address, so an entry left behind would
// answer for a new control that happens to get the same address. The pointer itself is only
// compared and looked up here, not followed.
void AccessibleControlGone(TControl* control)
{
    // keys() returns a copy, so entries can be taken out during the loop. Each is taken before its
    // interface is deleted; the destructor's own removal then finds nothing, which does no harm.
    for (const ItemKey& key : ItemInterfaces().keys())
        if (key.first == control)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(ItemInterfaces().take(key)));
    for (const PartKey& key : PartInterfaces().keys())
        if (key.first == control)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(PartInterfaces().take(key)));
    // Interfaces of controls with a widget are not dealt with here: the toolkit deletes them with
    // the widget, and their destructor clears the map entry.
    if (GraphicInterfaces().isEmpty())
        return;
    if (GraphicAccessible* iface = GraphicInterfaces().value(control)) {
        GraphicInterfaces().remove(control);
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }
}
