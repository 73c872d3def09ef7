#pragma once

// Top-level windows, the application object and the screen.

#include "platform/controls.h"

#include <functional>
#include <vector>

class TMainMenu;
class TForm;
class FormWidget;

enum TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle : uint8_t { fsNormal, fsStayOnTop };
enum TPosition : uint8_t { poDesigned, poDefault, poDefaultPosOnly, poScreenCenter, poMainFormCenter };
enum TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };

using TCloseEvent = TEvent<void(TObject* sender, TCloseAction& action)>;

// Outer frame sizes per border style, so that layout arithmetic comes out the
// same on every display server.
struct TFrameMetrics {
    int Border { 0 };   // left, right and bottom edge
    int Caption { 0 };  // caption bar plus top edge
};
TFrameMetrics FrameMetrics(TFormBorderStyle style);
// Height of a form's menu bar.
constexpr int kMenuBarHeight = 20;
// The pointer watch's tick, and the wait between asks while the events lag behind the display server (real_display_test.sh: a window left over its frame closes).
constexpr int kPointerWatchInterval = 40;

// The form a control stands on: the control itself when it is a form, else
// its nearest parent that is one.
TForm* FormOf(TControl* control);

struct TSizeConstraints {
    int MinWidth { 0 };
    int MinHeight { 0 };
};

class TForm : public TWinControl {
public:
    DECLARE_CLASS_NAME(TForm)
    explicit TForm(TComponent* owner);
    ~TForm() override;

    // Left, Top, Width and Height are the outer frame; ClientWidth and
    // ClientHeight the area below the menu bar.
    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientSize(int width, int height) override;
    void SetBounds(int left, int top, int width, int height) override;

    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TFormBorderStyle style);
    TFormStyle FormStyle() const { return m_formStyle; }
    void SetFormStyle(TFormStyle style);
    TPosition Position() const { return m_position; }
    void SetPosition(TPosition position) { m_position = position; }
    TWindowState WindowState() const { return m_windowState; }
    void SetWindowState(TWindowState state);
    bool AutoScroll() const { return false; }
    void SetAutoScroll(bool) { }
    TSizeConstraints& Constraints() { return m_constraints; }
    void ApplyConstraints();

    TMainMenu* Menu() const { return m_menu; }
    void SetMenu(TMainMenu* menu);

    // Where the form really stands on the screen, the window manager's frame
    // included, while it is shown; its Left, Top, Width and Height otherwise.
    TRect FrameRect() const;
    // While set and the form is shown, the platform compares the pointer, as
    // the pointer tracking takes it, with FrameRect after every pointer event
    // and at least every kPointerWatchInterval milliseconds, and sends the
    // form CM_MOUSELEAVE when the pointer goes out, however it went: over the
    // window manager's frame, onto the desktop, into another window. No timer
    // runs while no watched form is shown.
    void SetPointerWatch(bool on);
    bool PointerWatch() const { return m_pointerWatch; }

    // Lays out a hidden form's contents at their present sizes now rather
    // than at the first show, so that the form shows quickly when it is due.
    void PrepareLayout();
    // Brings the form to the front and gives it the focus.
    void BringToFront();
    void Close();
    bool Active() const;
    TWinControl* ActiveControl() const;
    void SetActiveControl(TWinControl* control);

    // Buttons that Enter and Escape click. A button registers itself as it
    // becomes the default or cancel button of its form, or leaves it.
    TControl* DefaultButton() const { return m_defaultButton; }
    TControl* CancelButton() const { return m_cancelButton; }
    void SetDefaultButton(TControl* button, bool on);
    void SetCancelButton(TControl* button, bool on);

    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;

    // Raised when the form becomes or stops being the program's active window.
    virtual void Activate();
    virtual void Deactivate();


protected:
    QWidget* ClientWidget() const override;
    void BoundsChanged() override;
    void VisibleChanged() override;
    void CaptionChanged() override;

private:
    friend class FormWidget;
    void PlaceOnFirstShow();
    void SyncWindowGeometry();
    void WindowResized(int clientWidth, int clientHeight);
    void WindowMoved();
    void TakeWindowPlace();
    bool HandleDialogKey(int key);
    void UpdateWindowFlags();
    // A top-level form aligned alClient fills the work area of its screen
    // whenever it is in the normal state.
    void AlignToWorkArea();
    void AlignToWorkAreaWhenRestored();
    void WindowStateChanged();
    void LeaveMinimized();
    void PlaceBeforeShowingAgain();

    FormWidget* m_window { nullptr };
    QWidget* m_client { nullptr };
    TFormBorderStyle m_borderStyle { bsSizeable };
    TFormStyle m_formStyle { fsNormal };
    TPosition m_position { poDefaultPosOnly };
    TWindowState m_windowState { wsNormal };
    TSizeConstraints m_constraints;
    TWeak<TMainMenu> m_menu;
    TWeak<TControl> m_defaultButton;
    TWeak<TControl> m_cancelButton;
    bool m_shownBefore { false };
    // Counts the window's moves; a place is taken when no move followed.
    unsigned m_moveSerial { 0 };
    // A place the window manager reports is taken once the window stood this still (reshow_test.sh: shown again at its place, never at the screen's corner).
    static constexpr int kMoveSettleMs = 250;
    bool m_syncing { false };
    bool m_alignOnResize { false };
    bool m_pointerWatch { false };
};

using TExceptionEvent = TEvent<void(TObject* sender, const std::exception& e)>;

// Where the application's windows and drawings go: the user's display, or
// no display at all (work from a terminal, such as writing a settings
// sheet), whatever display the environment names.
enum TDisplayUse : uint8_t { duDesktop, duNone };

class TApplication : public TComponent {
public:
    DECLARE_CLASS_NAME(TApplication)
    TApplication(int& argc, char** argv, TDisplayUse use = duDesktop);
    ~TApplication() override;

    void Initialize() { }
    // Names the desktop entry the program is installed under, so that the
    // desktop shows its windows with that entry's name and icon.
    void SetDesktopId(const std::string& id);
    // Creates a form owned by the application; the first becomes the main form.
    template <typename T>
    T* CreateForm()
    {
        auto* form = new T(this);
        if (!m_mainForm)
            m_mainForm = form;
        return form;
    }
    TForm* MainForm() const { return m_mainForm; }
    void SetMainForm(TForm* form) { m_mainForm = form; }
    // Runs the message loop until the main form closes.
    void Run();
    void Terminate();
    bool Terminated() const { return m_terminated; }
    void ProcessMessages();

    // Shows an exception that escaped a handler in the standard error box.
    void ShowException(const std::exception& e);
    void HandleException(const std::exception& e);
    // The same for the exception being handled, whatever its type; called
    // only inside a catch block. A thrown text is shown as it is.
    void HandleCurrentException();
    TExceptionEvent OnException;

    const std::string& Title() const { return m_title; }
    void SetTitle(std::string title) { m_title = std::move(title); }

private:
    std::unique_ptr<class QApplication> m_qapp;
    TWeak<TForm> m_mainForm;
    bool m_terminated { false };
    std::string m_title { "Settings" };
};

extern TApplication* Application;

class TScreen : public TObject {
public:
    DECLARE_CLASS_NAME(TScreen)
    int Width() const;
    int Height() const;
    // The screen without the desktop's panels and docks.
    TRect WorkAreaRect() const;
    // Every form of the program, in creation order.
    int FormCount() const { return static_cast<int>(m_forms.size()); }
    TForm* Forms(int index) const { return m_forms.at(index); }
    TForm* ActiveForm() const;
    // Tests pretend to run on a screen of another size.
    void SetSizeForTesting(int width, int height);

private:
    friend class TForm;
    std::vector<TForm*> m_forms;
    int m_testWidth { 0 };
    int m_testHeight { 0 };
};

extern TScreen* Screen;
