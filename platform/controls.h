#pragma once

// Controls: windowless controls that paint on their parent's surface and
// windowed controls that own a window of their own and hold other controls.

#include "platform/classes.h"
#include "platform/graphics.h"
#include "platform/messages.h"

#include <memory>
#include <vector>

class QPainter;
class QRect;
class QWidget;
class TGraphicControl;
class TWinControl;

enum TAnchorKind : uint8_t { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = uint8_t;

enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TControlStyleFlag : uint32_t {
    csAcceptsControls = 1 << 0,
    csCaptureMouse = 1 << 1,
    csClickEvents = 1 << 2,
    csSetCaption = 1 << 3,
    csOpaque = 1 << 4,
    csDoubleClicks = 1 << 5,
    csReplicatable = 1 << 6,
};
using TControlStyle = uint32_t;

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
enum TShiftFlag : uint8_t { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };
using TShiftState = uint8_t;

using TMouseEvent = TEvent<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;

// Key codes of the keys that controls act on.
constexpr uint16_t VK_SPACE = 0x20;
constexpr uint16_t VK_LEFT = 0x25;
constexpr uint16_t VK_RIGHT = 0x27;

// What a control is to a screen reader.
enum TAccessibleRole : uint8_t {
    arClient,     // a window's plain area
    arGrouping,   // a panel that groups controls
    arStaticText, // a label
    arGraphic,    // a picture that only shows something
    arButton,     // something that acts when pressed
    arCheckBox,   // something a press turns on or off (Checked)
    arStatusBar,  // a line of messages; its name is the message
};

// What a screen reader says about a control: its name, its role and, where
// the control holds one, its value. The name stays put while the control
// changes; what changes is the value or, for a check box, Checked.
struct TAccessibleInfo {
    TAccessibleRole Role { arClient };
    std::string Name;
    std::string Value;
    bool Checked { false };
};
using TMouseMoveEvent = TEvent<void(TObject* sender, TShiftState shift, int x, int y)>;

class TControl : public TComponent {
public:
    DECLARE_CLASS_NAME(TControl)

    explicit TControl(TComponent* owner);
    ~TControl() override;

    // --- Placement ---
    TWinControl* Parent() const { return m_parent; }
    virtual void SetParent(TWinControl* parent);
    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void SetLeft(int v) { SetBounds(v, m_top, m_width, m_height); }
    void SetTop(int v) { SetBounds(m_left, v, m_width, m_height); }
    void SetWidth(int v) { SetBounds(m_left, m_top, v, m_height); }
    void SetHeight(int v) { SetBounds(m_left, m_top, m_width, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(m_left, m_top, m_width, m_height); }
    virtual int ClientWidth() const { return m_width; }
    virtual int ClientHeight() const { return m_height; }
    void SetClientWidth(int v) { SetClientSize(v, ClientHeight()); }
    void SetClientHeight(int v) { SetClientSize(ClientWidth(), v); }
    virtual void SetClientSize(int width, int height);
    TRect ClientRect() const { return Rect(0, 0, ClientWidth(), ClientHeight()); }
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;

    TAnchors Anchors() const { return m_anchors; }
    void SetAnchors(TAnchors anchors);
    TAlign Align() const { return m_align; }
    void SetAlign(TAlign align);

    // --- State ---
    bool Visible() const { return m_visible; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible and every parent visible too.
    bool Showing() const;
    bool Enabled() const { return m_enabled; }
    virtual void SetEnabled(bool enabled);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TFont& Font() { return m_font; }
    const TFont& Font() const { return m_font; }
    virtual void FontChanged() { Invalidate(); }
    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    // The control's text: its caption, or what an edit box, a list's edit
    // field or a memo holds.
    virtual std::string Text() const { return m_caption; }
    virtual void SetText(std::string text) { SetCaption(std::move(text)); }
    TControlStyle ControlStyle() const { return m_controlStyle; }
    void SetControlStyle(TControlStyle style) { m_controlStyle = style; }

    // --- Accessibility ---
    // The name a screen reader gives the control; the program sets it where
    // no caption says what the control is.
    const std::string& AccessibleName() const { return m_accessibleName; }
    void SetAccessibleName(std::string name);
    // Drawn controls override it to put what their picture shows in words.
    virtual TAccessibleInfo Describe() const;
    // What a screen reader's "press" does; a click unless the control says
    // otherwise.
    virtual void AccessiblePress() { Click(); }
    // Parts that a screen reader reads as children of their own, each with
    // its name, role and press (the switches of a bank); none by default.
    virtual int AccessiblePartCount() const { return 0; }
    virtual TAccessibleInfo DescribePart(int) const { return {}; }
    // Where the part stands on the control.
    virtual TRect AccessiblePartRect(int) const { return {}; }
    virtual void AccessiblePressPart(int) { }

    // --- Keyboard ---
    // A windowless control sees the keys while it holds the focus
    // (Focused); the key may be set to 0 to mark it handled.
    virtual void KeyDown(uint16_t& key, TShiftState shift);
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool value) { m_tabStop = value; }

    // --- Painting ---
    // Schedules a repaint; nothing paints synchronously unless asked.
    virtual void Invalidate();
    // Paints now.
    virtual void Repaint();
    // Moves the control to the top of its parent's z-order, the end of the
    // parent's control list.
    void BringToFront();
    void SendToBack();

    // --- Messages ---
    intptr_t Perform(unsigned msg, intptr_t wparam, intptr_t lparam);
    virtual void WndProc(TMessage& message);

    // --- Mouse ---
    // Raised by a click: press and release of the left button inside.
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    // Called by the windowed parent when its client area changes size.
    virtual void ParentResized(int oldWidth, int oldHeight, int newWidth, int newHeight);

protected:
    virtual void BoundsChanged() { }
    virtual void VisibleChanged() { }
    virtual void CaptionChanged() { Invalidate(); }
    virtual void AccessibleNameChanged() { }
    // Records where the anchors measure from; runs whenever the program sets
    // the bounds, the anchors or the parent.
    void UpdateAnchorRules();

private:
    friend class TWinControl;
    TWinControl* m_parent { nullptr };
    int m_left { 0 };
    int m_top { 0 };
    int m_width { 0 };
    int m_height { 0 };
    TAnchors m_anchors { akLeft | akTop };
    TAlign m_align { alNone };
    bool m_visible { true };
    bool m_enabled { true };
    TColor m_color { clBtnFace };
    TFont m_font;
    std::string m_caption;
    TControlStyle m_controlStyle { csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks };
    bool m_anchoring { false };
    bool m_tabStop { false };
    std::string m_accessibleName;
    struct AnchorRules {
        int left { 0 }, top { 0 }, width { 0 }, height { 0 };
        int parentWidth { 0 }, parentHeight { 0 };
    } m_anchorRules;
};

// A control without a window of its own: it paints on its parent's surface
// and gets its mouse input through the parent.
class TGraphicControl : public TControl {
public:
    DECLARE_CLASS_NAME(TGraphicControl)
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;

    // The parent's surface, moved to this control and clipped to it; valid
    // while Paint runs. It shows what was painted beneath the control in the
    // same pass.
    TCanvas& Canvas() { return m_canvas; }
    virtual void Paint() { }

    // Called by the parent while it paints its back buffer.
    void PaintOn(const TCanvas& surface);

    void Invalidate() override;
    void Repaint() override;
    TAccessibleInfo Describe() const override;

    // --- Focus ---
    // The windowed parent holds the keyboard focus for the control and
    // passes it the keys; the parent draws the focus mark around it.
    void SetFocus();
    bool Focused() const;
    bool CanFocus() const;
    // Where the parent draws the focus mark, in the control's own
    // coordinates, and the colour of its dots: two pixels round the control
    // in black, unless the control marks a part of itself. The control
    // repaints itself when the part changes.
    virtual TRect FocusMarkBounds() const;
    virtual TColor FocusMarkColor() const { return clBlack; }

private:
    TCanvas m_canvas;
};

// A control with a window of its own. It holds child controls in z-order,
// windowless and windowed alike, and paints itself and its windowless
// children into a back buffer before the buffer reaches the screen.
class TWinControl : public TControl {
public:
    DECLARE_CLASS_NAME(TWinControl)
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(m_controls.size()); }
    TControl* Controls(int index) const { return m_controls.at(index); }
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void MoveToFront(TControl* control);
    void MoveToBack(TControl* control);
    // The topmost visible windowless child at a client point, or null.
    TControl* ControlAtPos(TPoint p) const;

    void SetEnabled(bool enabled) override;
    TAccessibleInfo Describe() const override;

    // --- Focus ---
    // The form's focused control changes at once, and the enter and exit
    // events fire, even while the window system keeps the window inactive.
    void SetFocus();
    bool Focused() const;
    virtual bool CanFocus() const;
    // The place among the parent's windowed children that Tab visits, from
    // 0. Setting it moves the control there and the others after it along;
    // a number past the end, or below 0, puts it last.
    int TabOrder() const;
    void SetTabOrder(int order);
    // The windowed children in the order Tab visits them.
    const std::vector<TWinControl*>& TabList() const { return m_tabList; }
    // The control that Tab (or, backwards, Shift+Tab) reaches from current
    // among the tab stops within this control, wrapping around; from null,
    // the first or the last. Null when there is no tab stop. Windowless tab
    // stops come after the windowed controls of their parent.
    TControl* FindNextControl(TControl* current, bool forward) const;
    // Focuses that control as Tab does; false when there is none.
    bool SelectNext(TControl* current, bool forward);
    // The windowless child that holds the focus while this control has it.
    TGraphicControl* FocusedChild() const { return m_focusedChild; }
    // Raised when the keyboard focus moves into this control, or a control
    // on it, from a control outside it.
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    virtual void DoEnter();
    virtual void DoExit();

    // The surface of the back buffer, valid while Paint runs.
    TCanvas& Canvas() { return m_canvas; }
    virtual void Paint();
    void Invalidate() override;
    void Repaint() override;
    // Paints a rectangle of the client area now (used by windowless children).
    void InvalidateRect(const TRect& r);
    void RepaintRect(const TRect& r);

    // Platform side: the window behind the control.
    QWidget* Handle() const { return m_widget; }
    // The widget child controls are placed on (a form's client area).
    QWidget* ClientHandle() const { return ClientWidget(); }
    static TWinControl* FromHandle(const QWidget* widget);
    // Paints the back buffer for the given client rectangle and returns it:
    // at the window's device pixel ratio, or at the scale asked for (device
    // pixels per logical pixel, for surfaces finer than the screen).
    const QImage& PaintBuffer(const TRect& area);
    const QImage& PaintBuffer(const TRect& area, double scale);

protected:
    void AccessibleNameChanged() override;
    // For controls that wrap a ready-made widget of the toolkit instead of
    // painting their own.
    TWinControl(TComponent* owner, QWidget* widget);
    virtual void Realign();
    void BoundsChanged() override;
    void VisibleChanged() override;
    void ChildrenResized(int oldWidth, int oldHeight);
    // The widget that child controls are placed on (a form's client area).
    virtual QWidget* ClientWidget() const { return m_widget; }
    void DestroyChildControls();
    // The client size the children were last laid out for.
    int m_lastClientWidth { 0 };
    int m_lastClientHeight { 0 };

private:
    friend class TControl;
    void AttachWidget(QWidget* widget);
    // SetFocus with the toolkit's reason for it, which decides how the
    // control shows that it has the focus.
    void FocusFor(int reason);
    QWidget* m_widget { nullptr };
    std::vector<TControl*> m_controls;
    friend class TGraphicControl;
    friend class BufferedWidget;
    friend void PaintBanded(TWinControl*, QPainter&, const QRect&, double);
    void SetFocusedChild(TGraphicControl* child);
    // The focus mark around a focused windowless child, drawn over the
    // children and only while the window has the focus.
    void PaintFocusMark();
    // Paints the client rows [top, bottom), windowless children and focus
    // mark included, into an image whose first row is `top`.
    void PaintRows(QImage& target, int top, int bottom, double scale);
    // The nearest row at or beyond `row` (downwards or upwards) that cuts
    // no windowless child and is a multiple of `align`.
    int RowsAroundChildren(int row, bool down, int align) const;
    TRect FocusMarkRect(const TGraphicControl* child) const;
    std::vector<TWinControl*> m_tabList;
    std::unique_ptr<QImage> m_buffer;
    TCanvas m_canvas;
    // Kept while the control has no parent, taken up when it gets one.
    int m_tabOrder { -1 };
    TWeak<TGraphicControl> m_focusedChild;
};

// The pointer's position on the screen.
TPoint CursorPos();
