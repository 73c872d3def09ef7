// Selection on the accessibility bus: a tool chooses an item of a drop-down
// list as it does in any other program, by selecting it.
//
// The toolkit's bridge of this version has no selection interface. It
// answers for every accessible object through one virtual object, registered
// for the whole tree under /org/a11y/atspi/accessible on the connection it
// names "a11y". Once the bridge is up, a wrapper takes that object's place:
// for objects that are choices it answers the selection interface and its
// property, and names the interface in their interface list and
// introspection; every other message goes to the bridge's object unchanged.
//
// Nothing runs until a tool turns accessibility on: the toolkit then opens
// the connection and registers its object, and the wrapper follows.

#include "platform/accessibility/qt_accessible_choice.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>
#include <initializer_list>

namespace {

QString TreePath() { return QStringLiteral("/org/a11y/atspi/accessible"); }
QString SelectionName() { return QStringLiteral("org.a11y.atspi.Selection"); }

// Where a tool finds an object: the application's bus name and the object's
// path; the empty reference is "none".
struct ObjectReference {
    QString Service;
    QDBusObjectPath Path { QStringLiteral("/org/a11y/atspi/null") };
};

} // namespace

Q_DECLARE_METATYPE(ObjectReference)

namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& reference)
{
    argument.beginStructure();
    argument << reference.Service << reference.Path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& reference)
{
    argument.beginStructure();
    argument >> reference.Service >> reference.Path;
    argument.endStructure();
    return argument;
}

// The object at a path below the tree, as the bridge names them: by the
// toolkit's id of its interface.
QAccessibleInterface* InterfaceAt(const QString& path)
{
    const QString prefix = TreePath() + QLatin1Char('/');
    if (!path.startsWith(prefix))
        return nullptr;
    bool ok = false;
    const QAccessible::Id id = QStringView(path).mid(prefix.size()).toUInt(&ok);
    QAccessibleInterface* iface = ok ? QAccessible::accessibleInterface(id) : nullptr;
    return iface && iface->isValid() ? iface : nullptr;
}

ObjectReference ReferenceTo(QAccessibleInterface* iface, const QDBusConnection& connection)
{
    ObjectReference reference;
    if (iface) {
        reference.Service = connection.baseService();
        reference.Path = QDBusObjectPath(TreePath() + QLatin1Char('/') + QString::number(QAccessible::uniqueId(iface)));
    }
    return reference;
}

// The interfaces an introspection names.
QStringList InterfacesIn(const QString& introspection)
{
    QStringList names;
    QXmlStreamReader xml(QStringLiteral("<node>") + introspection + QStringLiteral("</node>"));
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("interface"))
            names << xml.attributes().value(QLatin1String("name")).toString();
    return xml.hasError() ? QStringList() : names;
}

const char* const SelectionIntrospection = R"xml(  <interface name="org.a11y.atspi.Selection">
    <property name="NSelectedChildren" type="i" access="read"/>
    <method name="GetSelectedChild">
      <arg direction="in" name="selectedChildIndex" type="i"/>
      <arg direction="out" type="(so)"/>
    </method>
    <method name="SelectChild">
      <arg direction="in" name="childIndex" type="i"/>
      <arg direction="out" type="b"/>
    </method>
    <method name="DeselectSelectedChild">
      <arg direction="in" name="selectedChildIndex" type="i"/>
      <arg direction="out" type="b"/>
    </method>
    <method name="IsChildSelected">
      <arg direction="in" name="childIndex" type="i"/>
      <arg direction="out" type="b"/>
    </method>
    <method name="SelectAll">
      <arg direction="out" type="b"/>
    </method>
    <method name="ClearSelection">
      <arg direction="out" type="b"/>
    </method>
    <method name="DeselectChild">
      <arg direction="in" name="childIndex" type="i"/>
      <arg direction="out" type="b"/>
    </method>
  </interface>
)xml";

// Answers one selection request on a choice. One child is chosen at a time
// and the list always keeps its choice: a tool chooses another, as the user
// does, and cannot choose none or all.
class SelectionRequest {
public:
    SelectionRequest(QAccessibleInterface* iface, AccessibleChoice& choice, const QDBusMessage& message,
        const QDBusConnection& connection)
        : m_iface(iface)
        , m_choice(choice)
        , m_message(message)
        , m_connection(connection)
    {
    }

    void AnswerMethod()
    {
        const QString& member = m_message.member();
        int index = 0;
        if (member == QLatin1String("SelectAll") || member == QLatin1String("ClearSelection"))
            Reply(false);
        else if (!Takes({ "GetSelectedChild", "SelectChild", "IsChildSelected", "DeselectSelectedChild", "DeselectChild" }))
            Error(QDBusError::UnknownMethod, QStringLiteral("No such selection method: ") + member);
        else if (!IndexArgument(&index))
            Error(QDBusError::InvalidArgs, QStringLiteral("Expected one child index (i)"));
        else if (member == QLatin1String("GetSelectedChild"))
            Reply(QVariant::fromValue(ReferenceTo(SelectedChild(index), m_connection)));
        else if (member == QLatin1String("SelectChild"))
            Reply(Choosable(index) && m_choice.Choose(index));
        else if (member == QLatin1String("IsChildSelected"))
            Reply(Choosable(index) && m_choice.Chosen() == index);
        else
            Reply(false);
    }

    // The one property, read alone (Get) or with all (GetAll).
    void AnswerProperty()
    {
        const QString& member = m_message.member();
        const QList<QVariant> arguments = m_message.arguments();
        if (member == QLatin1String("Get") && arguments.value(1).toString() == QLatin1String("NSelectedChildren"))
            Reply(QVariant::fromValue(QDBusVariant(SelectedCount())));
        else if (member == QLatin1String("GetAll"))
            Reply(QVariantMap { { QStringLiteral("NSelectedChildren"), SelectedCount() } });
        else if (member == QLatin1String("Get"))
            Error(QDBusError::UnknownProperty, QStringLiteral("No such selection property: ") + arguments.value(1).toString());
        else
            Error(QDBusError::PropertyReadOnly, QStringLiteral("The selection's properties are read-only"));
    }

private:
    bool Choosable(int index) const { return index >= 0 && index < m_choice.ChoiceCount(); }
    int SelectedCount() const { return Choosable(m_choice.Chosen()) ? 1 : 0; }
    QAccessibleInterface* SelectedChild(int nth) const
    {
        return nth == 0 && SelectedCount() == 1 ? m_iface->child(m_choice.Chosen()) : nullptr;
    }

    bool Takes(std::initializer_list<const char*> members) const
    {
        return std::any_of(members.begin(), members.end(),
            [this](const char* member) { return m_message.member() == QLatin1String(member); });
    }
    bool IndexArgument(int* index) const
    {
        const QList<QVariant> arguments = m_message.arguments();
        if (arguments.size() != 1 || arguments.first().metaType().id() != QMetaType::Int)
            return false;
        *index = arguments.first().toInt();
        return true;
    }
    void Reply(const QVariant& value) { m_connection.send(m_message.createReply(value)); }
    void Error(QDBusError::ErrorType type, const QString& text) { m_connection.send(m_message.createErrorReply(type, text)); }

    QAccessibleInterface* m_iface;
    AccessibleChoice& m_choice;
    const QDBusMessage& m_message;
    const QDBusConnection& m_connection;
};

// Stands in the bridge's place on the connection. It is the bridge object's
// child, so it goes when the bridge object goes.
class SelectionAdaptor final : public QDBusVirtualObject {
public:
    explicit SelectionAdaptor(QDBusVirtualObject* bridge)
        : QDBusVirtualObject(bridge)
        , m_bridge(bridge)
    {
    }

    QString introspect(const QString& path) const override
    {
        QString xml = m_bridge->introspect(path);
        if (ChoiceAt(path) && !InterfacesIn(xml).contains(SelectionName()))
            xml += QLatin1String(SelectionIntrospection);
        return xml;
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        QAccessibleInterface* iface = InterfaceAt(message.path());
        AccessibleChoice* choice = ChoiceOf(iface);
        if (!choice)
            return m_bridge->handleMessage(message, connection);
        const QString& interface = message.interface();
        if (interface == SelectionName()) {
            SelectionRequest(iface, *choice, message, connection).AnswerMethod();
            return true;
        }
        if (interface == QLatin1String("org.freedesktop.DBus.Properties")
            && message.arguments().value(0).toString() == SelectionName()) {
            SelectionRequest(iface, *choice, message, connection).AnswerProperty();
            return true;
        }
        if (interface == QLatin1String("org.a11y.atspi.Accessible") && message.member() == QLatin1String("GetInterfaces"))
            return AnswerInterfaces(message, connection);
        return m_bridge->handleMessage(message, connection);
    }

private:
    static AccessibleChoice* ChoiceOf(QAccessibleInterface* iface) { return dynamic_cast<AccessibleChoice*>(iface); }
    static AccessibleChoice* ChoiceAt(const QString& path) { return ChoiceOf(InterfaceAt(path)); }

    // The bridge lists an object's interfaces in its introspection as in
    // this answer; the selection joins them (once: a later toolkit may name
    // it itself).
    bool AnswerInterfaces(const QDBusMessage& message, const QDBusConnection& connection)
    {
        QStringList interfaces = InterfacesIn(m_bridge->introspect(message.path()));
        if (interfaces.isEmpty())
            return m_bridge->handleMessage(message, connection);
        if (!interfaces.contains(SelectionName()))
            interfaces << SelectionName();
        connection.send(message.createReply(interfaces));
        return true;
    }

    QDBusVirtualObject* m_bridge;
};

// Puts the adaptor in the bridge object's place, once the bridge has
// registered it; without a connection or an object there, nothing.
void WrapBridge()
{
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected())
        return;
    QObject* registered = bus.objectRegisteredAt(TreePath());
    auto* bridge = qobject_cast<QDBusVirtualObject*>(registered);
    if (!bridge || dynamic_cast<SelectionAdaptor*>(registered))
        return;
    qDBusRegisterMetaType<ObjectReference>();
    auto* adaptor = new SelectionAdaptor(bridge);
    bus.unregisterObject(TreePath());
    if (!bus.registerVirtualObject(TreePath(), adaptor, QDBusConnection::SubPath)) {
        bus.registerVirtualObject(TreePath(), bridge, QDBusConnection::SubPath);
        delete adaptor;
    }
}

// The toolkit turns accessibility on and only then registers its object:
// the wrapper follows on the next turn of the event loop.
class BridgeWatch final : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            QTimer::singleShot(0, QCoreApplication::instance(), &WrapBridge);
    }
};

} // namespace

// The toolkit turns accessibility on from its event loop, so a watch
// installed with the application sees it. It asks nothing now: asking whether
// accessibility is on would make the toolkit look for the bus at once.
void InstallAccessibleSelection()
{
    static BridgeWatch* watch = nullptr;
    if (watch)
        return;
    watch = new BridgeWatch;
    QAccessible::installActivationObserver(watch);
}
