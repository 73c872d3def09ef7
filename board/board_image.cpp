/*
 * Shows a picture on a panel, sizes and centres the panel, and relays a request to open the first
 * highlight. Picture changes and most property setters meet in PictureUpdated, which refreshes the
 * aspect, the size and the opaque style; Paint then relies on that style to decide whether to fill
 * the background. The m_drawing flag links the two, so that a change reported during painting does
 * not request another painting.
 */
#include "board/board_image.h"

#include "board/board_highlight.h"

TBoardImage::TBoardImage(TComponent* owner)
    : TCustomPanel(owner)
    , m_picture(std::make_unique<TPicture>())
{
    SetControlStyle(ControlStyle() | csReplicatable);
    m_picture->OnChange = [this](TObject* sender) { PictureUpdated(sender); };
    SetBounds(Left(), Top(), 105, 105);
}

TBoardImage::~TBoardImage()
{
    // The picture outlives this body, since members are destroyed after it. Detaching the handler
    // keeps a late change from calling into a half-destroyed panel.
    m_picture->OnChange = nullptr;
}

TBoardHighlight* TBoardImage::First() const { return m_first; }

void TBoardImage::SetFirst(TBoardHighlight* first) { m_first = first; }

void TBoardImage::SetStretch(bool value)
{
    if (value == m_stretch)
        return;
    m_stretch = value;
    PictureUpdated(this);
}

void TBoardImage::SetCenter(bool value)
{
    if (value == m_center)
        return;
    m_center = value;
    PictureUpdated(this);
}

void TBoardImage::SetTransparent(bool value)
{
    if (value == m_transparent)
        return;
    m_transparent = value;
    PictureUpdated(this);
}

void TBoardImage::SetScale(bool value)
{
    if (value == m_scale)
        return;
    m_scale = value;
    PictureUpdated(this);
}

// Switching this off leaves the current size in place.
void TBoardImage::SetAutoSize(bool value)
{
    if (value == m_autoSize)
        return;
    m_autoSize = value;
    if (m_autoSize) {
        int width = Width(), height = Height();
        if (CanAutoSize(width, height))
            SetBounds(Left(), Top(), width, height);
    }
}

// Replaces only the dimensions that the alignment leaves free. For a 640 by 480 picture aligned to
// the top, a proposal of 800 by 100 becomes 800 by 480.
bool TBoardImage::CanAutoSize(int& newWidth, int& newHeight) const
{
    if (Align() == alNone || Align() == alLeft || Align() == alRight)
        newWidth = m_picture->Width();
    if (Align() == alNone || Align() == alTop || Align() == alBottom)
        newHeight = m_picture->Height();
    return true;
}

TRect TBoardImage::DrawBounds() const
{
    int pw = m_picture->Width(), ph = m_picture->Height();
    // Stretching takes precedence over centring.
    if (m_stretch)
        return ClientRect();
    if (m_center) {
        // A picture larger than the panel gets a negative offset and is cropped on both sides: 500
        // in a width of 400 starts at -50.
        int left = (Width() - pw) / 2, top = (Height() - ph) / 2;
        return Bounds(left, top, pw, ph);
    }
    return Rect(0, 0, pw, ph);
}

void TBoardImage::PictureUpdated(TObject*)
{
    int pw = m_picture->Width(), ph = m_picture->Height();
    // An empty picture keeps the previous aspect and size, which also avoids dividing by zero.
    if (pw > 0 && ph > 0) {
        m_aspect = static_cast<double>(ph) / pw;
        if (m_autoSize)
            SetBounds(Left(), Top(), pw, ph);
    }
    TControlStyle style = ControlStyle() & ~csOpaque;
    if (TGraphic* graphic = m_picture->Graphic()) {
        graphic->SetTransparent(m_transparent);
        // This must follow the resizing above, because it compares the picture with the panel's
        // current size. A 300 by 200 picture in a 300 by 250 panel leaves a strip uncovered, so
        // the panel cannot count as opaque.
        bool uncovered = !m_stretch && (graphic->Width() < Width() || graphic->Height() < Height());
        if (!graphic->Transparent() && !uncovered)
            style |= csOpaque;
        if (ForwardPaletteChange() && m_drawing)
            Repaint();
    }
    SetControlStyle(style);
    if (!m_drawing)
        Invalidate();
}

void TBoardImage::CentreInParent()
{
    // Recorded once, before the first move, so that centring does not overwrite the position given
    // by the layout.
    if (!m_positionRecorded) {
        m_designedLeft = Left();
        m_designedTop = Top();
        m_positionRecorded = true;
    }
    if (m_centerOnForm && !Designing() && Parent())
        SetBounds((Parent()->Width() - Width()) / 2, (Parent()->Height() - Height()) / 2, Width(), Height());
}

// Centring as soon as the parent takes its size means the first picture of
// the window already has the image in its place; moving it at its first
// painting alone would paint the window twice in a row.
void TBoardImage::ParentResized(int oldWidth, int oldHeight, int newWidth, int newHeight)
{
    TCustomPanel::ParentResized(oldWidth, oldHeight, newWidth, newHeight);
    CentreInParent();
}

void TBoardImage::Paint()
{
    CentreInParent();

    // Whatever the picture leaves uncovered shows the panel's colour.
    if (!(ControlStyle() & csOpaque)) {
        Canvas().Brush.Color = Color();
        Canvas().Brush.Style = bsSolid;
        Canvas().FillRect(ClientRect());
    }
    bool wasDrawing = m_drawing;
    m_drawing = true;
    // The destructor puts the earlier flag back even if drawing throws, and a nested painting does
    // not clear it too soon.
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore { m_drawing, wasDrawing };
    if (TGraphic* graphic = m_picture->Graphic())
        Canvas().StretchDraw(DrawBounds(), *graphic);
}

void TBoardImage::WndProc(TMessage& message)
{
    if (message.Msg != WM_OPENFIRSTHIGHLIGHT) {
        TCustomPanel::WndProc(message);
        return;
    }
    // As if the pointer had entered the first highlight, clicked it and left.
    TBoardHighlight* first = m_first;
    if (!first)
        return;
    // Each step can run handlers that destroy the highlight, hence the repeated tests. The order
    // matters: entering opens the popup, the click holds it, and a held popup is not closed by
    // leaving. The handlers read this message's WParam, so a value of 1 would keep the group from
    // being told.
    TWeak<TBoardHighlight> alive = first;
    first->CMMouseEnter(message);
    if (alive)
        alive->Click();
    if (alive)
        alive->CMMouseLeave(message);
}
