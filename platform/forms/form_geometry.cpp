// Where a form stands and how big it is: the frame table, the outer and
// client sizes, and the window manager's rules for placing, moving,
// restoring and showing a window again.

#include "platform/forms.h"

#include "platform/forms/form_widget.h"
#include "platform/windowing/qt_windowing.h"

#include <QTimer>

#include <algorithm>

namespace {

// A restored window the window system puts back at its old size is aligned again for this long (popup_mapping_test.sh: main window maximized and restored between hovers).
constexpr int kRealignAfterRestoreMs = 1000;

} // namespace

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

TRect TForm::FrameRect() const
{
    if (!Handle()->isVisible())
        return BoundsRect();
    const QRect frame = FrameGeometry(Handle());
    return Bounds(frame.x(), frame.y(), frame.width(), frame.height());
}
