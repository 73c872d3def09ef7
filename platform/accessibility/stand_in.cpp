// A widget of the toolkit's own, as assistive tools see it.

#include "platform/accessibility/stand_in.h"

#include "platform/accessibility/accessible_pixels.h"

#include <QAccessible>
#include <QLibraryInfo>
#include <QHash>
#include <QWindow>

#include <utility>
#include <vector>

namespace {

// The toolkit's interfaces for its stock widgets (edit boxes, buttons, the
// memo, menus, the dialogs' parts) give positions in its own pixels. Each gets
// a stand-in that gives them in the screen's pixels and forwards the rest.
// The stand-in takes the widget's (or menu action's) place in the toolkit's
// cache, so every query and event for it reaches the stand-in, which the
// toolkit deletes when the widget goes; the stand-in then deletes the
// interface it stands in for. Parts without an object of their own (a list's
// cells) stay their owner's, which deletes them when it likes: the stand-in
// holds them by id only and checks each time.

class StandIn;

// The object whose stock interface is being got from the toolkit.
QObject*& AskingNow()
{
    static QObject* asking = nullptr;
    return asking;
}

// The stand-in shares the object with the stock interface in the cache, which
// a toolkit built with its own checks on refuses; there the stock interfaces
// stay as they are.
bool StandInsWork()
{
    static const bool work = !QLibraryInfo::isDebugBuild();
    return work;
}

// The stand-ins by the id of the interface each stands in for.
QHash<QAccessible::Id, StandIn*>& StandIns()
{
    static auto* standIns = new QHash<QAccessible::Id, StandIn*>;
    return *standIns;
}

QAccessibleInterface* InScreenPixels(QAccessibleInterface* iface);

class StandIn final : public QAccessibleInterface, public QAccessibleTextInterface, public OwnInterface {
public:
    explicit StandIn(QAccessibleInterface* stock)
        : m_id(QAccessible::uniqueId(stock))
        , m_stock(stock)
        , m_owned(stock->object() != nullptr)
    {
        StandIns().insert(m_id, this);
    }
    ~StandIn() override
    {
        if (StandIns().value(m_id) == this)
            StandIns().remove(m_id);
        if (m_owned && Stock())
            QAccessible::deleteAccessibleInterface(m_id);
    }

    // The interface stood in for, while the toolkit keeps it.
    QAccessibleInterface* Stock() const
    {
        QAccessibleInterface* stock = QAccessible::accessibleInterface(m_id);
        return stock == m_stock ? stock : nullptr;
    }

    bool isValid() const override { return Stock() && Stock()->isValid(); }
    QObject* object() const override { return Stock() ? Stock()->object() : nullptr; }
    QWindow* window() const override { return Stock() ? Stock()->window() : nullptr; }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations;
        if (Stock())
            relations = Stock()->relations(match);
        for (auto& relation : relations)
            relation.first = InScreenPixels(relation.first);
        return relations;
    }
    QAccessibleInterface* focusChild() const override { return Stock() ? InScreenPixels(Stock()->focusChild()) : nullptr; }
    // The children give screen pixels too; the topmost one there.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = childCount() - 1; i >= 0; --i)
            if (QAccessibleInterface* c = child(i); c && c->isValid() && c->rect().contains(x, y))
                return c;
        return nullptr;
    }
    QAccessibleInterface* parent() const override { return Stock() ? InScreenPixels(Stock()->parent()) : nullptr; }
    QAccessibleInterface* child(int index) const override { return Stock() ? InScreenPixels(Stock()->child(index)) : nullptr; }
    int childCount() const override { return Stock() ? Stock()->childCount() : 0; }
    // The toolkit's interfaces know their children as they made them.
    int indexOfChild(const QAccessibleInterface* iface) const override
    {
        if (const auto* standIn = dynamic_cast<const StandIn*>(iface))
            iface = standIn->Stock();
        return Stock() && iface ? Stock()->indexOfChild(iface) : -1;
    }

    QString text(QAccessible::Text t) const override { return Stock() ? Stock()->text(t) : QString(); }
    void setText(QAccessible::Text t, const QString& text) override
    {
        if (Stock())
            Stock()->setText(t, text);
    }
    QRect rect() const override { return Stock() ? ToDevice(Stock()->rect(), Screen()) : QRect(); }
    QAccessible::Role role() const override { return Stock() ? Stock()->role() : QAccessible::NoRole; }
    QAccessible::State state() const override { return Stock() ? Stock()->state() : QAccessible::State(); }
    QColor foregroundColor() const override { return Stock() ? Stock()->foregroundColor() : QColor(); }
    QColor backgroundColor() const override { return Stock() ? Stock()->backgroundColor() : QColor(); }

    // Text has positions of its characters; the rest is handed on as it is.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        void* stock = Stock() ? Stock()->interface_cast(type) : nullptr;
        if (type == QAccessible::TextInterface && stock)
            return static_cast<QAccessibleTextInterface*>(this);
        return stock;
    }
    void selection(int index, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (QAccessibleTextInterface* t = Text())
            t->selection(index, startOffset, endOffset);
    }
    int selectionCount() const override { return Text() ? Text()->selectionCount() : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        if (QAccessibleTextInterface* t = Text())
            t->addSelection(startOffset, endOffset);
    }
    void removeSelection(int index) override
    {
        if (QAccessibleTextInterface* t = Text())
            t->removeSelection(index);
    }
    void setSelection(int index, int startOffset, int endOffset) override
    {
        if (QAccessibleTextInterface* t = Text())
            t->setSelection(index, startOffset, endOffset);
    }
    int cursorPosition() const override { return Text() ? Text()->cursorPosition() : 0; }
    void setCursorPosition(int position) override
    {
        if (QAccessibleTextInterface* t = Text())
            t->setCursorPosition(position);
    }
    QString text(int startOffset, int endOffset) const override
    {
        return Text() ? Text()->text(startOffset, endOffset) : QString();
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = -1;
        return Text() ? Text()->textBeforeOffset(offset, type, startOffset, endOffset) : QString();
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = -1;
        return Text() ? Text()->textAfterOffset(offset, type, startOffset, endOffset) : QString();
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = -1;
        return Text() ? Text()->textAtOffset(offset, type, startOffset, endOffset) : QString();
    }
    int characterCount() const override { return Text() ? Text()->characterCount() : 0; }
    QRect characterRect(int offset) const override
    {
        return Text() ? ToDevice(Text()->characterRect(offset), Screen()) : QRect();
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return Text() ? Text()->offsetAtPoint(FromDevice(point, Screen())) : -1;
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        if (QAccessibleTextInterface* t = Text())
            t->scrollToSubstring(startIndex, endIndex);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        return Text() ? Text()->attributes(offset, startOffset, endOffset) : QString();
    }

private:
    QAccessibleTextInterface* Text() const { return Stock() ? Stock()->textInterface() : nullptr; }
    const QScreen* Screen() const { return ScreenOf(window()); }

    QAccessible::Id m_id;
    // Compared only, never followed: an id the toolkit gives again names
    // another interface.
    const QAccessibleInterface* m_stock;
    bool m_owned;
};

// Stand-ins whose interface the toolkit deleted, gone once they outnumber
// the others.
void ForgetOrphanedStandIns()
{
    static qsizetype checkAt = 256;
    if (StandIns().size() < checkAt)
        return;
    std::vector<StandIn*> orphans;
    for (StandIn* standIn : std::as_const(StandIns()))
        if (!standIn->Stock())
            orphans.push_back(standIn);
    for (StandIn* orphan : orphans)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(orphan));
    checkAt = 2 * StandIns().size() + 256;
}

// What a stock interface hands out, made to give screen pixels.
QAccessibleInterface* InScreenPixels(QAccessibleInterface* iface)
{
    if (!iface || dynamic_cast<OwnInterface*>(iface) || !StandInsWork())
        return iface;
    if (StandIn* standIn = StandIns().value(QAccessible::uniqueId(iface)); standIn && standIn->Stock() == iface)
        return standIn;
    ForgetOrphanedStandIns();
    auto* standIn = new StandIn(iface);
    QAccessible::registerAccessibleInterface(standIn);
    return standIn;
}

} // namespace

bool AskingToolkitFor(const QObject* object) { return object && object == AskingNow(); }

QAccessibleInterface* StandInFor(QObject* object)
{
    if (!StandInsWork())
        return nullptr;
    QObject* const outer = std::exchange(AskingNow(), object);
    QAccessibleInterface* stock = QAccessible::queryAccessibleInterface(object);
    AskingNow() = outer;
    return stock && !dynamic_cast<OwnInterface*>(stock) ? new StandIn(stock) : nullptr;
}
