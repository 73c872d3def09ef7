#include "widgets/oriented_widget.h"

#include <algorithm>
#include <cstring>
#include <vector>

TOrientedWidget::TOrientedWidget(TComponent* owner)
    : TGraphicControl(owner)
{
    SetControlStyle(ControlStyle() | csReplicatable);
}

TOrientedWidget::~TOrientedWidget() = default;

void TOrientedWidget::SetOrientation(TOrientationType value)
{
    if (value == m_orientation)
        return;
    // Going over to the other pair and back again before the next paint
    // leaves the box as it is.
    if (IsVertical(value) != IsVertical(m_orientation))
        m_swapPending = !m_swapPending;
    m_orientation = value;
    Invalidate();
}

void TOrientedWidget::KeyDown(uint16_t& key, TShiftState shift)
{
    if (key != VK_SPACE || shift != 0)
        return;
    key = 0;
    Click();
}

TColor TOrientedWidget::BackgroundColor() const
{
    if (Parent() && Parent()->ClassNameIs("TRadioPanel"))
        return Parent()->Color();
    return clBtnFace;
}

void TOrientedWidget::PaintBackground(TCanvas& canvas, int w, int h) const
{
    const TColor background = BackgroundColor();
    canvas.Pen.Style = psSolid;
    canvas.Pen.Color = background;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = background;
    canvas.Rectangle(0, 0, w, h);
}

TRect TOrientedWidget::FromUpright(const TRect& r) const
{
    const int w = UprightWidth();
    const int h = UprightHeight();
    switch (m_orientation) {
    case otUp:
        break;
    case otDown:
        return { w - r.Right, h - r.Bottom, w - r.Left, h - r.Top };
    case otLeft:
        return { r.Top, w - r.Right, r.Bottom, w - r.Left };
    case otRight:
        return { h - r.Bottom, r.Left, h - r.Top, r.Right };
    }
    return r;
}

void TOrientedWidget::Paint()
{
    const int w = UprightWidth();
    const int h = UprightHeight();
    // Drawn at the resolution of the surface it goes to.
    m_drawBitmap.SetScale(Canvas().Scale());
    m_drawBitmap.SetSize(w, h);

    // Every paint starts from the same pen and brush, whatever the picture
    // left behind.
    TCanvas& canvas = m_drawBitmap.Canvas();
    const TPen pen = canvas.Pen;
    const TBrush brush = canvas.Brush;
    if (w > 0 && h > 0)
        DrawPicture(canvas, w, h);
    canvas.Pen = pen;
    canvas.Brush = brush;

    TurnPicture();

    if (m_swapPending) {
        m_swapPending = false;
        // The new size brings another paint, which draws the new shape.
        if (m_painted) {
            const int oldWidth = Width();
            const int oldHeight = Height();
            SetWidth(oldHeight);
            SetHeight(oldWidth);
        }
    }

    const int cw = std::min(Width(), m_outputBitmap.Width());
    const int ch = std::min(Height(), m_outputBitmap.Height());
    if (cw > 0 && ch > 0)
        Canvas().CopyRect(Rect(0, 0, cw, ch), m_outputBitmap.Canvas(), Rect(0, 0, cw, ch));

    m_painted = true;
}

void TOrientedWidget::TurnPicture()
{
    const bool vertical = IsVertical(m_orientation);
    m_outputBitmap.SetScale(m_drawBitmap.Scale());
    m_outputBitmap.SetSize(vertical ? m_drawBitmap.Height() : m_drawBitmap.Width(),
        vertical ? m_drawBitmap.Width() : m_drawBitmap.Height());
    // Turned pixel for pixel, device pixels included.
    const int w = m_drawBitmap.PixelWidth();
    const int h = m_drawBitmap.PixelHeight();
    if (w <= 0 || h <= 0)
        return;

    constexpr int kPixel = 4;
    if (m_orientation == otUp) {
        for (int y = 0; y < h; ++y)
            std::memcpy(m_outputBitmap.ScanLine(y), m_drawBitmap.ScanLine(y), std::size_t(w) * kPixel);
        return;
    }
    // The sheet turns pictures at print resolution: the rows are looked up
    // once, not once a pixel, and each turn has a loop of its own.
    std::vector<uint8_t*> rows(std::size_t(m_outputBitmap.PixelHeight()));
    for (int y = 0; y < int(rows.size()); ++y)
        rows[std::size_t(y)] = m_outputBitmap.ScanLine(y);
    for (int y = 0; y < h; ++y) {
        const uint8_t* source = m_drawBitmap.ScanLine(y);
        switch (m_orientation) {
        case otUp:
            break;
        case otDown: {
            uint8_t* target = rows[std::size_t(h - 1 - y)] + std::size_t(w - 1) * kPixel;
            for (int x = 0; x < w; ++x, target -= kPixel)
                std::memcpy(target, source + std::size_t(x) * kPixel, kPixel);
            break;
        }
        case otLeft: {
            const std::size_t column = std::size_t(y) * kPixel;
            for (int x = 0; x < w; ++x)
                std::memcpy(rows[std::size_t(w - 1 - x)] + column, source + std::size_t(x) * kPixel, kPixel);
            break;
        }
        case otRight: {
            const std::size_t column = std::size_t(h - 1 - y) * kPixel;
            for (int x = 0; x < w; ++x)
                std::memcpy(rows[std::size_t(x)] + column, source + std::size_t(x) * kPixel, kPixel);
            break;
        }
        }
    }
}
