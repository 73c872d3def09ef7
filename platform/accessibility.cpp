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

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QWidget>
#include <QWindow>

#include <algorithm>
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
    explicit Told(const TControl* control)
        : m_info(control->Describe())
    {
    }
    // Sends the events for what changed since the last time.
    void Update(QAccessibleInterface* iface, const TControl* control)
    {
        TAccessibleInfo now = control->Describe();
        if (now.Name != m_info.Name) {
            QAccessibleEvent event(iface, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
        if (now.Value != m_info.Value) {
            QAccessibleValueChangeEvent event(iface, ToQString(now.Value));
            QAccessible::updateAccessibility(&event);
        }
        m_info = std::move(now);
    }

private:
    TAccessibleInfo m_info;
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

class GraphicAccessible;
QHash<const TControl*, GraphicAccessible*>& GraphicInterfaces()
{
    static QHash<const TControl*, GraphicAccessible*> map;
    return map;
}

class GraphicAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit GraphicAccessible(TControl* control)
        : m_control(control)
        , m_told(control)
    {
        GraphicInterfaces().insert(control, this);
    }
    ~GraphicAccessible() override { GraphicInterfaces().remove(m_key); }

    void Changed() { m_told.Update(this, m_control); }

    bool isValid() const override { return m_control && m_control->Parent(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        TWinControl* parent = m_control ? m_control->Parent() : nullptr;
        return parent && parent->Handle() ? parent->Handle()->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_control && m_control->Parent() ? InterfaceOf(m_control->Parent()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (!m_control)
            return {};
        switch (t) {
        case QAccessible::Name:
            return ToQString(m_control->Describe().Name);
        case QAccessible::Value:
            return ToQString(m_control->Describe().Value);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override { return m_control ? ScreenRect(m_control) : QRect(); }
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
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface && role() == QAccessible::Button)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && m_control && m_control->Enabled())
            SafeInvoke([this] { m_control->AccessiblePress(); });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TWeak<TControl> m_control;
    const TControl* m_key { m_control.Get() };
    Told m_told;
};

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
QHash<const TControl*, WindowedAccessible*>& WindowedInterfaces()
{
    static QHash<const TControl*, WindowedAccessible*> map;
    return map;
}

class WindowedAccessible final : public QAccessibleWidget {
public:
    WindowedAccessible(QWidget* widget, TWinControl* control)
        : QAccessibleWidget(widget)
        , m_control(control)
        , m_told(control)
    {
        WindowedInterfaces().insert(control, this);
    }

    void Changed() { m_told.Update(this, m_control); }

    QAccessible::Role role() const override
    {
        return m_control ? RoleOf(m_control->Describe().Role) : QAccessibleWidget::role();
    }
    QString text(QAccessible::Text t) const override
    {
        if (m_control && t == QAccessible::Name) {
            std::string name = m_control->Describe().Name;
            if (!name.empty())
                return ToQString(name);
        }
        if (m_control && t == QAccessible::Value)
            return ToQString(m_control->Describe().Value);
        return QAccessibleWidget::text(t);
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
        auto children = Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (ScreenRect(*it).contains(x, y))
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

protected:
    ~WindowedAccessible() override { WindowedInterfaces().remove(m_key); }

private:
    std::vector<TControl*> Children() const
    {
        return m_control ? ReadingOrder(m_control) : std::vector<TControl*> {};
    }

    TWeak<TWinControl> m_control;
    const TControl* m_key { m_control.Get() };
    Told m_told;
};

// On this desktop a drop-down list's accessible name is its text, and tools
// name the list by the label that points to it. Ours is drawn or missing,
// so the list gets a hidden label of its own, made when a tool first asks.
void LabelList(TWinControl* control)
{
    auto* box = qobject_cast<QComboBox*>(control->Handle());
    if (!box || control->AccessibleName().empty() || !box->parentWidget())
        return;
    const QString name = ToQString(control->AccessibleName());
    for (QLabel* label : box->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        if (label->buddy() == box) {
            label->setText(name);
            return;
        }
    auto* label = new QLabel(name, box->parentWidget());
    label->hide();
    label->setBuddy(box);
}

QAccessibleInterface* InterfaceOf(TControl* control)
{
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        LabelList(win);
        // A form's controls lie on its client area.
        QWidget* widget = win->ClientHandle();
        return widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    }
    return GraphicInterfaceFor(control);
}

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QWidget"))
        return nullptr;
    auto* window = static_cast<QWidget*>(object);
    if (window->isWindow() && dynamic_cast<TForm*>(TWinControl::FromHandle(window)))
        return new QAccessibleWidget(window, QAccessible::Window);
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

void InstallAccessibility() { QAccessible::installFactory(Factory); }

// A tool listens, and has asked for interfaces; until then there is nobody
// to tell.
bool Listening()
{
    return QAccessible::isActive() && (!GraphicInterfaces().isEmpty() || !WindowedInterfaces().isEmpty());
}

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
    QAccessibleEvent event(GraphicInterfaceFor(control), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void AccessibleControlGone(TControl* control)
{
    if (GraphicInterfaces().isEmpty())
        return;
    if (GraphicAccessible* iface = GraphicInterfaces().value(control)) {
        GraphicInterfaces().remove(control);
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }
}
