// The mechanisms everything else stands on: class names, ownership, weak
// references, unique names, messages, pointer tracking, focus entry, forms,
// menus and anchors.

#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/input/qt_input.h"
#include "platform/menus.h"
#include "platform/stdctrls.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSpontaneKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

namespace {

void Pump(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i) {
        Application->ProcessMessages();
        QTest::qWait(5);
    }
}

// A pointer move as the display server reports it to the widget.
void ReportMove(QWidget* widget, QPointF global, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent move(QEvent::MouseMove, widget->mapFromGlobal(global), global, Qt::NoButton, buttons, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&move);
    QApplication::instance()->notify(widget, &move);
}

class TProbe : public TGraphicControl {
public:
    DECLARE_CLASS_NAME(TProbe)
    using TGraphicControl::TGraphicControl;
    std::vector<std::string>* log { nullptr };
    void WndProc(TMessage& message) override
    {
        if (log && message.Msg == CM_MOUSEENTER)
            log->push_back("enter " + Name());
        else if (log && message.Msg == CM_MOUSELEAVE)
            log->push_back("leave " + Name());
        else
            TGraphicControl::WndProc(message);
    }
};

// Adds an entry to a menu when it next paints, as a board highlight adds its
// menu entry at its first painting.
class TMenuAddingControl : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    TMenuItem* into { nullptr };
    TMenuItem* pending { nullptr };
    void Paint() override
    {
        if (into && pending)
            into->Add(std::exchange(pending, nullptr));
    }
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count { 0 };

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

class TDerivedProbe : public TProbe {
    using TProbe::TProbe;
};

// A panel that records pointer notifications passed up to it.
class TListeningPanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;
    std::vector<std::pair<unsigned, intptr_t>> received;
    void WndProc(TMessage& message) override
    {
        if (message.Msg == CM_MOUSEENTER || message.Msg == CM_MOUSELEAVE)
            received.emplace_back(message.Msg, message.LParam);
        TCustomPanel::WndProc(message);
    }
};

} // namespace

TEST(ComponentModel, ClassNamesMatchExactlyIgnoringCase)
{
    TProbe probe(nullptr);
    TDerivedProbe derived(nullptr);
    EXPECT_TRUE(probe.ClassNameIs("tprobe"));
    EXPECT_TRUE(derived.ClassNameIs("TProbe")); // inherits the name it does not declare
    TCustomPanel panel(nullptr);
    EXPECT_FALSE(panel.ClassNameIs("TWinControl"));
    EXPECT_TRUE(panel.ClassNameIs("TCUSTOMPANEL"));
}

TEST(ComponentModel, OwnersDestroyWhatTheyOwnAndWeakReferencesEmpty)
{
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* a = new TComponent(owner.get());
    auto* b = new TComponent(owner.get());
    a->SetName("Alpha");
    TWeak<TComponent> weakA = a, weakB = b;
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->FindComponent("ALPHA"), a);
    delete a;
    EXPECT_FALSE(weakA);
    EXPECT_EQ(owner->ComponentCount(), 1);
    owner.reset();
    EXPECT_FALSE(weakB);
}

TEST(ComponentModel, UniqueNamesTakeTheSmallestFreeNumber)
{
    TComponent owner(nullptr);
    for (const char* name : { "Settings1", "settings3" })
        (new TComponent(&owner))->SetName(name);
    EXPECT_EQ(UniqueName(&owner, "Settings"), "Settings2");
    (new TComponent(&owner))->SetName("SETTINGS2");
    EXPECT_EQ(UniqueName(&owner, "Settings"), "Settings4");
    EXPECT_EQ(UniqueName(&owner, "Other"), "Other1");
}

TEST(ComponentModel, StrToIntRaisesTheConversionError)
{
    EXPECT_EQ(StrToInt("$3F0"), 0x3F0);
    EXPECT_EQ(StrToInt("$FFFFFFFF"), -1);
    EXPECT_EQ(StrToInt("-12"), -12);
    try {
        StrToInt("$123456789");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'$123456789' is not a valid integer value");
    }
}

TEST(ComponentModel, DestroyingAWindowTakesItsControlsWhoeverOwnsThem)
{
    TComponent owner(nullptr);
    auto* panel = new TCustomPanel(&owner);
    auto* label = new TLabel(&owner);
    auto* edit = new TEdit(&owner);
    label->SetParent(panel);
    edit->SetParent(panel);
    TWeak<TControl> weakLabel = label, weakEdit = edit;
    delete panel;
    EXPECT_FALSE(weakLabel);
    EXPECT_FALSE(weakEdit);
    EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(Messages, UnhandledPointerNotificationsClimbWithTheirSender)
{
    TListeningPanel panel(nullptr);
    auto* label = new TLabel(&panel);
    label->SetParent(&panel);
    label->Perform(CM_MOUSEENTER, 0, 0);
    label->Perform(CM_MOUSELEAVE, 0, 0);
    ASSERT_EQ(panel.received.size(), 2u);
    EXPECT_EQ(panel.received[0], std::make_pair(CM_MOUSEENTER, reinterpret_cast<intptr_t>(label)));
    EXPECT_EQ(panel.received[1].first, CM_MOUSELEAVE);
}

TEST(PointerTracking, WindowlessChildrenGetEnterAndLeaveTopmostFirst)
{
    TForm form(nullptr);
    form.SetPosition(poDesigned);
    form.SetBounds(100, 100, 300, 200);
    std::vector<std::string> log;
    auto addProbe = [&](const char* name, int left) {
        auto* probe = new TProbe(&form);
        probe->SetName(name);
        probe->SetBounds(left, 20, 40, 40);
        probe->SetParent(&form);
        probe->log = &log;
        return probe;
    };
    TProbe* lower = addProbe("lower", 20);
    TProbe* upper = addProbe("upper", 40); // overlaps the right half of lower
    form.Show();
    Pump();

    auto moveTo = [&](TControl* control, int x, int y) {
        TPoint p = control->ClientToScreen({ x, y });
        QCursor::setPos(p.X, p.Y);
        Pump();
    };
    moveTo(&form, 5, 150);
    log.clear();
    moveTo(lower, 5, 5);
    moveTo(upper, 5, 5); // the overlap belongs to the topmost
    moveTo(upper, 35, 5);
    moveTo(&form, 5, 150);
    EXPECT_EQ(log, (std::vector<std::string> { "enter lower", "leave lower", "enter upper", "leave upper" }));
    EXPECT_EQ(ControlUnderPointer(), &form);
    (void)upper;
}

TEST(PointerTracking, AnEventTellsWhereThePointerIsUnlessAButtonIsHeld)
{
    TForm form(nullptr);
    form.SetPosition(poDesigned);
    form.SetBounds(100, 100, 300, 200);
    std::vector<std::string> log;
    auto* probe = new TProbe(&form);
    probe->SetName("probe");
    probe->SetBounds(20, 20, 40, 40);
    probe->SetParent(&form);
    probe->log = &log;
    form.Show();
    Pump();
    // The real pointer stays outside the window throughout.
    QCursor::setPos(0, 0);
    UpdateControlUnderPointer();
    ASSERT_TRUE(QTest::qWaitFor([] { return ControlUnderPointer() == nullptr; }, 2000));

    QWidget* client = form.ClientHandle();
    auto report = [&](QPointF global, Qt::MouseButtons buttons) { ReportMove(client, global, buttons); };
    auto moveOverProbe = [&](Qt::MouseButtons buttons) { report(client->mapToGlobal(QPointF(30, 30)), buttons); };
    // The events agree with the display server's answer: none is behind it.
    report(QPointF(0, 0), Qt::NoButton);
    // A held button sends the events to the window it was pressed in,
    // wherever the pointer is, so only the real pointer counts.
    moveOverProbe(Qt::LeftButton);
    EXPECT_EQ(ControlUnderPointer(), nullptr);
    report(QPointF(0, 0), Qt::NoButton);
    moveOverProbe(Qt::NoButton);
    EXPECT_EQ(ControlUnderPointer(), probe);
    EXPECT_EQ(log, (std::vector<std::string> { "enter probe" }));

    // The toolkit makes enter events, and moves, of its own when a window
    // under the pointer hides, from the last place it saw the pointer at:
    // only the display server tells where the pointer is.
    report(QPointF(0, 0), Qt::NoButton);
    ASSERT_EQ(ControlUnderPointer(), nullptr);
    const QPointF overProbe = client->mapToGlobal(QPointF(30, 30));
    QEnterEvent enter(client->mapFromGlobal(overProbe), overProbe, overProbe);
    QApplication::sendEvent(client, &enter);
    QMouseEvent made(QEvent::MouseMove, client->mapFromGlobal(overProbe), overProbe, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(client, &made);
    Pump();
    EXPECT_EQ(ControlUnderPointer(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string> { "enter probe", "leave probe" }));
}

// A window that closes under the pointer sends a crossing event from where
// the pointer was then; handled after the display server has told where the
// pointer is now, it must not carry the pointer back there.
TEST(PointerTracking, AnEventOlderThanTheDisplayServersAnswerDoesNotTakeThePointerBack)
{
    TForm form(nullptr);
    form.SetPosition(poDesigned);
    form.SetBounds(100, 100, 300, 200);
    std::vector<std::string> log;
    auto* probe = new TProbe(&form);
    probe->SetName("probe");
    probe->SetBounds(20, 20, 40, 40);
    probe->SetParent(&form);
    probe->log = &log;
    form.Show();
    Pump();
    QWidget* client = form.ClientHandle();
    auto report = [&](QPointF global) { ReportMove(client, global); };
    const QPointF overProbe = client->mapToGlobal(QPointF(30, 30));
    QCursor::setPos(0, 0);
    UpdateControlUnderPointer();
    report(QPointF(0, 0));
    report(overProbe);
    ASSERT_EQ(ControlUnderPointer(), probe);
    // The display server answers: the pointer has gone. A click on the probe
    // may still wait in the queue, so the answer is taken only once the
    // events sent before it have been handled.
    UpdateControlUnderPointer();
    EXPECT_EQ(ControlUnderPointer(), probe);
    EXPECT_TRUE(QTest::qWaitFor([] { return ControlUnderPointer() == nullptr; }, 2000));
    report(overProbe);
    EXPECT_EQ(ControlUnderPointer(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string> { "enter probe", "leave probe" }));
}

TEST(Focus, EnterEventsFireOutermostFirstOnlyWhenFocusMovesIn)
{
    TForm form(nullptr);
    form.SetBounds(50, 50, 300, 200);
    std::vector<std::string> log;
    auto* outer = new TCustomPanel(&form);
    outer->SetBounds(0, 0, 200, 150);
    outer->SetParent(&form);
    auto* inner = new TCustomPanel(&form);
    inner->SetBounds(10, 10, 150, 100);
    inner->SetParent(outer);
    auto* edit = new TEdit(&form);
    edit->SetBounds(5, 5, 60, 21);
    edit->SetParent(inner);
    auto* other = new TEdit(&form);
    other->SetBounds(210, 5, 60, 21);
    other->SetParent(&form);
    outer->OnEnter = TNotifyEvent([&](TObject*) { log.push_back("outer"); });
    inner->OnEnter = TNotifyEvent([&](TObject*) { log.push_back("inner"); });
    inner->OnExit = TNotifyEvent([&](TObject*) { log.push_back("inner exit"); });
    form.Show();
    Pump();
    other->SetFocus();
    Pump();
    log.clear();
    edit->SetFocus();
    Pump();
    EXPECT_EQ(log, (std::vector<std::string> { "outer", "inner" }));
    // Moving within the panel is no entry.
    log.clear();
    inner->SetFocus();
    Pump();
    EXPECT_TRUE(log.empty());
    other->SetFocus();
    Pump();
    EXPECT_EQ(log, (std::vector<std::string> { "inner exit" }));
}

TEST(Forms, OuterAndClientSizesFollowTheFrameTable)
{
    TForm form(nullptr);
    form.SetBorderStyle(bsSizeToolWin);
    form.SetClientSize(228, 177);
    TFrameMetrics m = FrameMetrics(bsSizeToolWin);
    EXPECT_EQ(form.Width(), 228 + 2 * m.Border);
    EXPECT_EQ(form.Height(), 177 + m.Caption + m.Border);
    TMainMenu menu(&form);
    form.SetMenu(&menu);
    // The outer size stays what the program set; the menu bar comes out of
    // the client area.
    EXPECT_EQ(form.Height(), 177 + m.Caption + m.Border);
    EXPECT_EQ(form.ClientHeight(), 177 - kMenuBarHeight);
    form.Constraints().MinWidth = 300;
    form.ApplyConstraints();
    form.SetBounds(0, 0, 100, 100);
    EXPECT_EQ(form.Width(), 300);
    EXPECT_EQ(Screen->Forms(Screen->FormCount() - 1), &form);
}

TEST(Forms, AnchorsKeepDistancesAndCentres)
{
    TForm form(nullptr);
    form.SetClientSize(305, 138);
    auto add = [&](TAnchors anchors, int left, int top, int width, int height) {
        auto* panel = new TCustomPanel(&form);
        panel->SetBounds(left, top, width, height);
        panel->SetParent(&form);
        panel->SetAnchors(anchors);
        return panel;
    };
    auto* all = add(akLeft | akTop | akRight | akBottom, 0, 24, 305, 73);
    auto* bottom = add(akBottom, 66, 105, 173, 25);
    auto* rightBottom = add(akRight | akBottom, 241, 105, 58, 25);
    form.SetClientSize(390, 177);
    EXPECT_EQ(all->BoundsRect(), Bounds(0, 24, 390, 112));
    EXPECT_EQ(bottom->BoundsRect(), Bounds(108, 144, 173, 25));
    EXPECT_EQ(rightBottom->BoundsRect(), Bounds(326, 144, 58, 25));
    form.SetClientSize(488, 221);
    EXPECT_EQ(bottom->Left(), 157);
}

TEST(Menus, CheckMarksChangeOnlyWhenTheProgramSetsThem)
{
    TForm form(nullptr);
    TMainMenu menu(&form);
    auto* top = new TMenuItem(&form);
    top->SetCaption("&Settings");
    menu.Items()->Add(top);
    auto* item = new TMenuItem(&form);
    item->SetCaption("Bit &Width");
    int clicks = 0;
    item->OnClick = TNotifyEvent([&](TObject* sender) {
        ++clicks;
        EXPECT_EQ(sender, item);
    });
    top->Add(item);
    auto* first = new TMenuItem(&form);
    first->SetCaption("Base &Address");
    top->Insert(0, first);
    form.SetMenu(&menu);
    EXPECT_EQ(top->IndexOf(item), 1);

    item->Action()->trigger();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(item->Checked());
    EXPECT_FALSE(item->Action()->isChecked());
    item->SetChecked(true);
    item->Action()->trigger();
    EXPECT_TRUE(item->Checked());
    EXPECT_TRUE(item->Action()->isChecked());
    EXPECT_EQ(item->Action()->text().toStdString(), "Bit &Width");
}

TEST(Menus, AnEntryAddedWhileTheWindowPaintsIsShownByThatPainting)
{
    TForm form(nullptr);
    form.SetPosition(poDesigned);
    form.SetBounds(100, 100, 300, 200);
    TMainMenu menu(&form);
    auto* settings = new TMenuItem(&form);
    settings->SetCaption("&Settings");
    menu.Items()->Add(settings);
    form.SetMenu(&menu);
    auto* adder = new TMenuAddingControl(&form);
    adder->SetBounds(10, 10, 20, 20);
    adder->SetParent(&form);
    form.Show();
    Pump();
    auto* bar = form.Handle()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    PaintCounter paints(bar);

    // The window paints its controls and its bar, as at its first painting;
    // the control adds the entry before the bar's turn, so the bar paints
    // once, with it.
    auto* item = new TMenuItem(&form);
    item->SetCaption("Bit &Width");
    adder->into = settings;
    adder->pending = item;
    form.ClientHandle()->update();
    bar->update();
    Pump();
    EXPECT_EQ(adder->pending, nullptr);
    EXPECT_EQ(paints.count, 1);
    ASSERT_EQ(bar->actions().size(), 1);
    ASSERT_NE(bar->actions()[0]->menu(), nullptr);
    EXPECT_EQ(bar->actions()[0]->menu()->actions().size(), 1);

    // A change at any other time paints the bar again.
    paints.count = 0;
    auto* help = new TMenuItem(&form);
    help->SetCaption("&Help");
    menu.Items()->Add(help);
    Pump();
    EXPECT_GE(paints.count, 1);
    EXPECT_EQ(bar->actions().size(), 2);
}
