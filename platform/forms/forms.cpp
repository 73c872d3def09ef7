#include "platform/forms.h"

#include "platform/controls/control_hooks.h"
#include "platform/controls/qt_bridge.h"
#include "platform/forms/form_hooks.h"
#include "platform/menus.h"
#include "platform/windowing/qt_windowing.h"
#include "platform/windowing/window_activation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

// A restored window the window system puts back at its old size is aligned again for this long (popup_mapping_test.sh: main window maximized and restored between hovers).
constexpr int kRealignAfterRestoreMs = 1000;

} // namespace

TFormHooks& FormHooks()
{
    static TFormHooks hooks;
    return hooks;
}

TForm* FormOf(TControl* control)
{
    for (; control; control = control->Parent())
        if (auto* form = dynamic_cast<TForm*>(control))
            return form;
    return nullptr;
}

TFrameMetrics FrameMetrics(TFormBorderStyle style)
{
    switch (style) {
    case bsNone:
        return { 0, 0 };
    case bsSingle:
    case bsDialog:
        return { 3, 22 };
    case bsSizeable:
        return { 4, 23 };
    case bsToolWindow:
        return { 3, 19 };
    case bsSizeToolWin:
        return { 4, 20 };
    }
    return { 4, 23 };
}

// --- The window behind a form -------------------------------------------

class FormWidget : public QWidget {
public:
    explicit FormWidget(TForm* form)
        : m_form(form)
    {
    }

    QMenuBar* MenuBar() const { return m_menuBar; }
    QMenuBar* EnsureMenuBar()
    {
        if (!m_menuBar) {
            m_menuBar = new QMenuBar(this);
            m_menuBar->setNativeMenuBar(false);
            m_menuBar->setFixedHeight(kMenuBarHeight);
            m_menuBar->show();
            LayoutChildren();
        }
        return m_menuBar;
    }
    void DropMenuBar()
    {
        delete m_menuBar;
        m_menuBar = nullptr;
        LayoutChildren();
    }
    int MenuHeight() const { return m_menuBar ? kMenuBarHeight : 0; }
    void SetClient(QWidget* client) { m_client = client; }
    void LayoutChildren()
    {
        int mh = MenuHeight();
        if (m_menuBar)
            m_menuBar->setGeometry(0, 0, width(), mh);
        if (m_client)
            m_client->setGeometry(0, mh, width(), std::max(0, height() - mh));
    }

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::WindowActivate:
            SafeInvoke([this] {
                TWeak<TForm> form = m_form;
                // A window whose controls came after it was shown gives the
                // focus to the first of them once it is active.
                if (!form->ActiveControl())
                    form->SelectNext(nullptr, true);
                if (form)
                    form->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
                if (form)
                    form->Activate();
            });
            break;
        case QEvent::WindowDeactivate:
            SafeInvoke([this] {
                TWeak<TForm> form = m_form;
                form->Perform(WM_ACTIVATE, WA_INACTIVE, 0);
                if (form)
                    form->Deactivate();
            });
            break;
        case QEvent::WindowStateChange:
            SafeInvoke([this] { m_form->WindowStateChanged(); });
            break;
        default:
            break;
        }
        return QWidget::event(event);
    }
    // Tab and Shift+Tab go by the tab order the program set, whichever
    // control of the window has the focus.
    bool focusNextPrevChild(bool next) override
    {
        bool moved = false;
        SafeInvoke([&] {
            // A windowless control's focus is held by its windowed parent.
            TWinControl* active = m_form->ActiveControl();
            TGraphicControl* child = active ? active->FocusedChild() : nullptr;
            moved = m_form->SelectNext(child ? static_cast<TControl*>(child) : active, next);
        });
        return moved;
    }
    void resizeEvent(QResizeEvent*) override
    {
        LayoutChildren();
        m_form->WindowResized(width(), height() - MenuHeight());
    }
    void moveEvent(QMoveEvent*) override { m_form->WindowMoved(); }
    void closeEvent(QCloseEvent* event) override
    {
        // Closing goes through the form, which decides whether to hide.
        event->ignore();
        SafeInvoke([this] { m_form->Close(); });
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        int key = event->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && m_form->HandleDialogKey(key)) {
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    TForm* m_form { nullptr };
    QMenuBar* m_menuBar { nullptr };
    QWidget* m_client { nullptr };
};

// --- TForm --------------------------------------------------------------

TForm::TForm(TComponent* owner)
    : TWinControl(owner, new FormWidget(this))
{
    m_window = static_cast<FormWidget*>(Handle());
    auto* client = new BufferedWidget(this, m_window);
    m_client = client;
    m_window->SetClient(client);
    RegisterHandle(client, this);
    client->show();
    UpdateWindowFlags();
    if (Screen)
        Screen->m_forms.push_back(this);
    SetVisible(false);
    // A new form is 320 by 240 pixels until told otherwise.
    SetBounds(0, 0, 320, 240);
}

TForm::~TForm()
{
    BeginDestroy();
    if (m_pointerWatch)
        SetPointerWatch(false);
    // Owned components go while the window still stands, as they may refer to it.
    DestroyComponents();
    if (Screen) {
        auto& forms = Screen->m_forms;
        forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    }
    UnregisterHandle(m_client);
}

QWidget* TForm::ClientWidget() const { return m_client; }

int TForm::ClientWidth() const
{
    return std::max(0, Width() - 2 * FrameMetrics(m_borderStyle).Border);
}

int TForm::ClientHeight() const
{
    auto m = FrameMetrics(m_borderStyle);
    return std::max(0, Height() - m.Caption - m.Border - m_window->MenuHeight());
}

void TForm::SetClientSize(int width, int height)
{
    auto m = FrameMetrics(m_borderStyle);
    SetBounds(Left(), Top(), width + 2 * m.Border, height + m.Caption + m.Border + m_window->MenuHeight());
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    width = std::max(width, m_constraints.MinWidth);
    height = std::max(height, m_constraints.MinHeight);
    TControl::SetBounds(left, top, width, height);
}

void TForm::BoundsChanged()
{
    SyncWindowGeometry();
    ChildrenResized(m_lastClientWidth, m_lastClientHeight);
}

void TForm::SyncWindowGeometry()
{
    if (m_syncing)
        return;
    m_syncing = true;
    if (!(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        m_window->resize(ClientWidth(), ClientHeight() + m_window->MenuHeight());
        m_window->move(Left(), Top());
    }
    m_syncing = false;
}

void TForm::WindowResized(int clientWidth, int clientHeight)
{
    if (m_syncing)
        return;
    if (clientWidth == ClientWidth() && clientHeight == ClientHeight())
        return;
    auto m = FrameMetrics(m_borderStyle);
    m_syncing = true;
    TControl::SetBounds(Left(), Top(), clientWidth + 2 * m.Border, clientHeight + m.Caption + m.Border + m_window->MenuHeight());
    m_syncing = false;
    if (m_alignOnResize && m_windowState == wsNormal) {
        m_alignOnResize = false;
        AlignToWorkArea();
    }
}

// A window manager that frames a window again passes it through places of
// its own (the screen's corner, the client's corner taken for the frame's)
// before it puts the frame where it goes, and a place it reports before the
// toolkit knows the new frame is the client's. So the window's place is
// taken once it has stood still for a moment, with its frame known.
void TForm::WindowMoved()
{
    if (m_syncing || !m_window->isVisible())
        return;
    const unsigned serial = ++m_moveSerial;
    QTimer::singleShot(kMoveSettleMs, m_window, [this, serial] {
        if (serial == m_moveSerial)
            TakeWindowPlace();
    });
}

void TForm::TakeWindowPlace()
{
    // A window the window manager withdraws stands where it leaves it until
    // it is mapped again, however long that takes.
    if (!m_window->isVisible() || !WindowOnScreen(m_window) || (m_borderStyle != bsNone && !FrameExtents(m_window)))
        return;
    const QRect frame = FrameGeometry(m_window);
    m_syncing = true;
    TControl::SetBounds(frame.x(), frame.y(), Width(), Height());
    m_syncing = false;
}

void TForm::ApplyConstraints()
{
    auto m = FrameMetrics(m_borderStyle);
    int minW = std::max(0, m_constraints.MinWidth - 2 * m.Border);
    int minH = std::max(0, m_constraints.MinHeight - m.Caption - m.Border);
    m_window->setMinimumSize(minW, minH);
    SetBounds(Left(), Top(), Width(), Height());
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    if (style == m_borderStyle)
        return;
    int cw = ClientWidth(), ch = ClientHeight();
    m_borderStyle = style;
    UpdateWindowFlags();
    SetClientSize(cw, ch);
}

void TForm::SetFormStyle(TFormStyle style)
{
    if (style == m_formStyle)
        return;
    m_formStyle = style;
    UpdateWindowFlags();
}

void TForm::UpdateWindowFlags()
{
    Qt::WindowFlags flags = Qt::Window;
    switch (m_borderStyle) {
    case bsNone:
        flags |= Qt::FramelessWindowHint;
        break;
    case bsToolWindow:
    case bsSizeToolWin:
        flags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    case bsDialog:
    case bsSingle:
        flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
        break;
    case bsSizeable:
        flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
        break;
    }
    if (m_formStyle == fsStayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    bool visible = m_window->isVisible();
    m_window->setWindowFlags(flags);
    if (visible) {
        m_window->show();
        WindowShown(m_window);
    }
}

void TForm::SetWindowState(TWindowState state)
{
    if (state == m_windowState)
        return;
    m_windowState = state;
    if (!m_window->isVisible())
        return;
    if (state == wsMaximized) {
        m_window->showMaximized();
    } else if (state == wsMinimized) {
        m_window->showMinimized();
    } else {
        m_window->showNormal();
        AlignToWorkAreaWhenRestored();
    }
}

void TForm::SetMenu(TMainMenu* menu)
{
    if (menu == m_menu.Get())
        return;
    m_menu = menu;
    if (menu)
        menu->AttachTo(m_window->EnsureMenuBar());
    else
        m_window->DropMenuBar();
    // The outer size stays what the program set; the menu bar takes its
    // height from the client area.
    m_syncing = false;
    SyncWindowGeometry();
    ChildrenResized(m_lastClientWidth, m_lastClientHeight);
}

void TForm::PlaceOnFirstShow()
{
    if (m_shownBefore)
        return;
    m_shownBefore = true;
    if (Align() == alClient && !Parent()) {
        AlignToWorkArea();
        return;
    }
    switch (m_position) {
    case poScreenCenter:
    case poMainFormCenter:
        SetBounds((Screen->Width() - Width()) / 2, (Screen->Height() - Height()) / 2, Width(), Height());
        break;
    case poDefault:
    case poDefaultPosOnly: {
        // Cascade new windows from the top left, as window systems do.
        static int cascade = 0;
        int offset = 24 + (cascade++ % 8) * 24;
        SetBounds(offset, offset, Width(), Height());
        break;
    }
    case poDesigned:
        break;
    }
    SyncWindowGeometry();
}

void TForm::AlignToWorkArea()
{
    TRect area = Screen->WorkAreaRect();
    auto table = FrameMetrics(m_borderStyle);
    // Once the window manager has framed the window, its real frame is known:
    // size the client so that this frame, not the table's, fills the area.
    int left = table.Border, top = table.Caption, right = table.Border, bottom = table.Border;
    if (m_window->isVisible()) {
        if (const std::optional<QMargins> frame = FrameExtents(m_window)) {
            left = frame->left();
            top = frame->top();
            right = frame->right();
            bottom = frame->bottom();
        }
    }
    int clientWidth = area.Width() - left - right;
    int clientHeight = area.Height() - top - bottom - m_window->MenuHeight();
    SetBounds(area.Left, area.Top, clientWidth + 2 * table.Border,
        clientHeight + table.Caption + table.Border + m_window->MenuHeight());
    // The window may stand elsewhere even where our numbers did not change.
    SyncWindowGeometry();
}

void TForm::WindowStateChanged()
{
    Qt::WindowStates state = m_window->windowState();
    TWindowState now = (state & Qt::WindowMinimized) ? wsMinimized : (state & Qt::WindowMaximized) ? wsMaximized : wsNormal;
    if (now == m_windowState)
        return;
    m_windowState = now;
    if (now == wsNormal)
        AlignToWorkAreaWhenRestored();
}

void TForm::AlignToWorkAreaWhenRestored()
{
    if (Align() != alClient || Parent())
        return;
    AlignToWorkArea();
    // The window system may put back the old normal geometry after telling
    // us about the new state: align again when it does, but leave later
    // sizes to the user.
    m_alignOnResize = true;
    QTimer::singleShot(kRealignAfterRestoreMs, m_window, [form = TWeak<TForm>(this)] {
        if (form)
            form->m_alignOnResize = false;
    });
}

void TForm::VisibleChanged()
{
    if (Visible()) {
        if (m_shownBefore)
            PlaceBeforeShowingAgain();
        PlaceOnFirstShow();
        LeaveMinimized();
        // Shown from inside a pointer-tracking round over a pointer at rest,
        // the form leaves the activation where it is (WindowActivation).
        const bool activate = WindowActivation::The().MayActivate();
        m_window->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
        if (m_windowState == wsMaximized)
            m_window->showMaximized();
        else
            m_window->show();
        WindowShown(m_window);
        m_window->raise();
        if (activate)
            m_window->activateWindow();
        else
            WindowActivation::The().ShownWithoutActivation(m_window);
        if (!ActiveControl())
            SelectNext(nullptr, true);
    } else {
        // A move not settled by now was the window manager's.
        ++m_moveSerial;
        m_window->hide();
        WindowHidden(m_window);
    }
    Tell(FormHooks().ShownOrHidden, this);
}

// A window shown again goes where the program has it, whatever place the
// window manager left it at when it withdrew it. The client is put where
// the frame of the last show held it, and the window manager is told to
// keep the client there, so the frame stands where it stood.
void TForm::PlaceBeforeShowingAgain()
{
    const std::optional<QMargins> frame = FrameExtents(m_window);
    if (!frame || m_windowState != wsNormal)
        return;
    const QRect client(Left() + frame->left(), Top() + frame->top(), m_window->width(), m_window->height());
    m_syncing = true;
    PlaceClient(m_window, client);
    m_syncing = false;
}

namespace {

// The toolkit keeps the resize events of hidden widgets until their first
// show; rich text, for one, is laid out only then. Delivering them now, parents
// first as the toolkit does, leaves the show nothing to lay out.
void SendPendingResizes(QWidget* widget)
{
    if (widget->testAttribute(Qt::WA_PendingResizeEvent)) {
        QResizeEvent event(widget->size(), QSize());
        QCoreApplication::sendEvent(widget, &event);
        widget->setAttribute(Qt::WA_PendingResizeEvent, false);
    }
    const QObjectList children = widget->children();
    for (QObject* child : children)
        if (auto* childWidget = qobject_cast<QWidget*>(child); childWidget && !childWidget->isWindow())
            SendPendingResizes(childWidget);
}

} // namespace

void TForm::PrepareLayout()
{
    if (Visible())
        return;
    m_window->ensurePolished();
    SendPendingResizes(m_window);
}

void TForm::CaptionChanged()
{
    m_window->setWindowTitle(QString::fromStdString(Caption()));
}

// A window the user minimized comes back as a normal window whenever the
// program shows it: the toolkit would map it as an icon again, or leave the
// icon as it is, and a desktop without a taskbar offers no way back to it.
void TForm::LeaveMinimized()
{
    const Qt::WindowStates state = m_window->windowState();
    if (state & Qt::WindowMinimized)
        m_window->setWindowState(state & ~Qt::WindowMinimized);
}

void TForm::BringToFront()
{
    if (!Visible()) {
        Show();
    } else {
        LeaveMinimized();
        WindowRaised(m_window);
    }
    m_window->raise();
    // Not from inside a pointer-tracking round over a pointer at rest.
    if (WindowActivation::The().MayActivate())
        m_window->activateWindow();
}

TRect TForm::FrameRect() const
{
    if (!Handle()->isVisible())
        return BoundsRect();
    const QRect frame = FrameGeometry(Handle());
    return Bounds(frame.x(), frame.y(), frame.width(), frame.height());
}

void TForm::SetPointerWatch(bool on)
{
    m_pointerWatch = on;
    Tell(FormHooks().PointerWatchChanged, this);
}

bool TForm::Active() const { return m_window->isActiveWindow(); }

TWinControl* TForm::ActiveControl() const
{
    TWinControl* focused = ControlOf(m_window->focusWidget());
    return focused != this ? focused : nullptr;
}

void TForm::SetActiveControl(TWinControl* control)
{
    if (control)
        control->SetFocus();
}

void TForm::Close()
{
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == caNone)
        return;
    if (Application && Application->MainForm() == this) {
        Tell(FormHooks().MainFormClosed, this);
        return;
    }
    switch (action) {
    case caHide:
        Hide();
        break;
    case caMinimize:
        m_window->showMinimized();
        break;
    case caFree:
        Hide();
        QTimer::singleShot(0, [form = TWeak<TForm>(this)] { delete form.Get(); });
        break;
    case caNone:
        break;
    }
}

void TForm::Activate()
{
    // A handler may replace itself; call a copy.
    if (TNotifyEvent handler = OnActivate)
        handler(this);
}

void TForm::Deactivate()
{
    if (TNotifyEvent handler = OnDeactivate)
        handler(this);
}

void TForm::SetDefaultButton(TControl* button, bool on)
{
    if (on)
        m_defaultButton = button;
    else if (m_defaultButton.Get() == button)
        m_defaultButton = nullptr;
}

void TForm::SetCancelButton(TControl* button, bool on)
{
    if (on)
        m_cancelButton = button;
    else if (m_cancelButton.Get() == button)
        m_cancelButton = nullptr;
}

bool TForm::HandleDialogKey(int key)
{
    TControl* button = key == Qt::Key_Escape ? m_cancelButton.Get() : m_defaultButton.Get();
    if (!button || !button->Showing() || !button->Enabled())
        return false;
    SafeInvoke([button] { button->Click(); });
    return true;
}
