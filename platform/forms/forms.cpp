#include "platform/forms.h"

#include "platform/controls/control_hooks.h"
#include "platform/controls/qt_bridge.h"
#include "platform/forms/form_hooks.h"
#include "platform/forms/form_widget.h"
#include "platform/menus.h"
#include "platform/windowing/qt_windowing.h"
#include "platform/windowing/window_activation.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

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
    const TFormHooks& hooks = FormHooks();
    if (hooks.MainForm && hooks.MainForm() == this) {
        Tell(hooks.MainFormClosed, this);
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
