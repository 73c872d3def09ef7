#include "platform/menus.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPointer>

#include <algorithm>

namespace {
// Qt owns nothing of ours here: actions and menus belong to their items, so
// the bar only holds weak pointers to them.
QHash<const TMainMenu*, QPointer<QMenuBar>>& Bars()
{
    static QHash<const TMainMenu*, QPointer<QMenuBar>> bars;
    return bars;
}

// What of a menu bar has been painted since its entries last changed.
class PaintedSince : public QObject {
public:
    explicit PaintedSince(QMenuBar* bar)
        : QObject(bar)
    {
        setObjectName(Name());
        bar->installEventFilter(this);
    }
    static PaintedSince* Of(QMenuBar* bar)
    {
        // Found by name: the class has no meta-object of its own to be cast by.
        auto* watch = bar->findChild<QObject*>(Name(), Qt::FindDirectChildrenOnly);
        return watch ? static_cast<PaintedSince*>(watch) : new PaintedSince(bar);
    }
    void Reset() { m_region = QRegion(); }
    static QString Name() { return QStringLiteral("PaintedSince"); }
    bool Covers(const QRect& rect) const { return (QRegion(rect) - m_region).isEmpty(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QRegion m_region;
};

// Changes the entries of a menu bar without it asking to be painted at each
// step; once done, it asks once, unless the bar has painted itself whole in
// the meantime. A change made while the window paints (a control that adds
// its menu entry at its first painting) comes before the bar's own turn in
// that same painting, and asking again would paint the bar a second time at
// once, which waits on the display until it has taken the first picture.
class QuietBarChange {
public:
    explicit QuietBarChange(QMenuBar* bar)
        : m_bar(bar && !bar->testAttribute(Qt::WA_UpdatesDisabled) ? bar : nullptr)
    {
        if (!m_bar)
            return;
        PaintedSince::Of(m_bar)->Reset();
        m_bar->setAttribute(Qt::WA_UpdatesDisabled, true);
    }
    ~QuietBarChange()
    {
        if (!m_bar)
            return;
        m_bar->setAttribute(Qt::WA_UpdatesDisabled, false);
        QMetaObject::invokeMethod(
            m_bar,
            [bar = m_bar] {
                if (bar && !PaintedSince::Of(bar)->Covers(bar->rect()))
                    bar->update();
            },
            Qt::QueuedConnection);
    }
    QuietBarChange(const QuietBarChange&) = delete;
    QuietBarChange& operator=(const QuietBarChange&) = delete;

private:
    QPointer<QMenuBar> m_bar;
};

// Makes the widget's actions the wanted ones in their order, by adding,
// moving and removing only what differs: the toolkit lays a menu out again
// at every change, and the Settings entries come one at a time at start.
void SyncActions(QWidget* widget, const QList<QAction*>& wanted)
{
    for (QAction* action : widget->actions())
        if (!wanted.contains(action))
            widget->removeAction(action);
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const QList<QAction*> current = widget->actions();
        if (i < current.size() && current[i] == wanted[i])
            continue;
        // Inserting an action the widget holds already moves it.
        widget->insertAction(i < current.size() ? current[i] : nullptr, wanted[i]);
    }
}
}

TMenuItem::TMenuItem(TComponent* owner)
    : TComponent(owner)
{
    m_action = new QAction();
    QObject::connect(m_action, &QAction::triggered, [this] {
        // The check mark changes only when the program sets it.
        m_action->setChecked(m_checked);
        SafeInvoke([this] { Click(); });
    });
}

TMenuItem::~TMenuItem()
{
    BeginDestroy();
    while (!m_items.empty()) {
        TMenuItem* child = m_items.back();
        m_items.pop_back();
        child->m_parent = nullptr;
        delete child;
    }
    if (m_parent)
        m_parent->Remove(this);
    delete m_menu;
    delete m_action;
}

void TMenuItem::SetCaption(std::string caption)
{
    if (caption == m_caption)
        return;
    m_caption = std::move(caption);
    // A separator with a text would show the text beside its line.
    const bool separator = m_caption == "-";
    m_action->setSeparator(separator);
    m_action->setText(separator ? QString() : QString::fromStdString(m_caption));
    if (m_menu)
        m_menu->setTitle(QString::fromStdString(m_caption));
}

void TMenuItem::SetChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    // Only a checked item shows an indicator, as classic menus do.
    m_action->setCheckable(checked);
    m_action->setChecked(checked);
}

void TMenuItem::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    m_action->setEnabled(enabled);
    if (m_menu)
        m_menu->setEnabled(enabled);
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item || item->m_parent)
        throw Exception("Menu inserted twice");
    index = std::clamp(index, 0, Count());
    m_items.insert(m_items.begin() + index, item);
    item->m_parent = this;
    Changed();
}

void TMenuItem::Remove(TMenuItem* item)
{
    auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it == m_items.end())
        return;
    m_items.erase(it);
    item->m_parent = nullptr;
    Changed();
}

void TMenuItem::Click()
{
    // A handler may replace itself; call a copy.
    if (TNotifyEvent handler = OnClick)
        handler(this);
}

TMainMenu* TMenuItem::RootMenu() const
{
    const TMenuItem* item = this;
    while (item->m_parent)
        item = item->m_parent;
    return item->m_root;
}

void TMenuItem::Changed()
{
    if (Destroying())
        return;
    const TMainMenu* root = RootMenu();
    QuietBarChange quiet(root ? Bars().value(root) : nullptr);
    if (m_root) {
        m_root->Rebuild();
        return;
    }
    Rebuild();
    if (m_parent)
        m_parent->Changed();
}

// A submenu's entries follow ours whenever they change, so the toolkit's
// order stays equal to ours.
void TMenuItem::Rebuild()
{
    if (m_items.empty()) {
        if (m_menu) {
            m_action->setMenu(nullptr);
            delete m_menu;
            m_menu = nullptr;
        }
        return;
    }
    if (!m_menu) {
        m_menu = new QMenu(QString::fromStdString(m_caption));
        m_action->setMenu(m_menu);
    }
    QList<QAction*> actions;
    actions.reserve(static_cast<qsizetype>(m_items.size()));
    for (auto* item : m_items)
        actions.append(item->m_action);
    SyncActions(m_menu, actions);
}

TMainMenu::TMainMenu(TComponent* owner)
    : TComponent(owner)
{
    m_items = new TMenuItem(nullptr);
    m_items->m_root = this;
}

TMainMenu::~TMainMenu()
{
    BeginDestroy();
    if (QMenuBar* bar = Bars().value(this))
        bar->clear();
    Bars().remove(this);
    delete m_items;
}

void TMainMenu::AttachTo(QMenuBar* bar)
{
    Bars().insert(this, bar);
    Rebuild();
}

void TMainMenu::Rebuild()
{
    QMenuBar* bar = Bars().value(this);
    if (!bar)
        return;
    QuietBarChange quiet(bar);
    QList<QAction*> entries;
    for (int i = 0; i < m_items->Count(); ++i) {
        TMenuItem* item = m_items->Items(i);
        item->Rebuild();
        entries.append(item->m_menu ? item->m_menu->menuAction() : item->m_action);
    }
    SyncActions(bar, entries);
}
