/*
 * Keeps a bitmap's size in logical pixels beside an image in device pixels, with a canvas that
 * draws into that image. SetSize and SetScale both go through Allocate, which replaces the pixels,
 * then the recorded size and scale, and finally retargets the canvas. Clone repeats those steps
 * for a new object with its own pixels. TPicture holds a graphic, copies one by cloning it, and
 * reports a replacement through OnChange.
 */
#include "platform/graphics.h"

#include <QImage>

#include <algorithm>
#include <cstring>

namespace {

// Points a canvas at other pixels, keeping its pen, brush and font.
void Retarget(TCanvas& canvas, QImage* image, int width, int height, double scale)
{
    TCanvas moved(image, {}, Rect(0, 0, width, height), scale);
    moved.Pen = canvas.Pen;
    moved.Brush = canvas.Brush;
    moved.Font = canvas.Font;
    canvas = moved;
}

} // namespace

TBitmap::TBitmap()
    : m_image(std::make_unique<QImage>())
    , m_canvas(m_image.get(), {}, {})
{
}

TBitmap::~TBitmap() = default;

int TBitmap::Width() const { return m_width; }

int TBitmap::Height() const { return m_height; }

int TBitmap::PixelWidth() const { return m_image->width(); }

int TBitmap::PixelHeight() const { return m_image->height(); }

void TBitmap::SetSize(int width, int height) { Allocate(width, height, m_scale); }

void TBitmap::SetScale(double scale) { Allocate(m_width, m_height, scale > 0 ? scale : 1.0); }

void TBitmap::Allocate(int width, int height, double scale)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == m_width && height == m_height && scale == m_scale)
        return;
    // Stays a null image when either side comes to zero pixels, though the logical size asked for
    // is still recorded below.
    QImage resized;
    const int pixelWidth = ToDevicePixels(width, scale);
    const int pixelHeight = ToDevicePixels(height, scale);
    if (pixelWidth > 0 && pixelHeight > 0) {
        resized = QImage(pixelWidth, pixelHeight, QImage::Format_RGB32);
        // Thrown before any member changes, so a failed resize leaves the old pixels, size and
        // canvas in place.
        if (resized.isNull())
            throw EOutOfResources("Not enough memory for a " + std::to_string(width) + " x "
                + std::to_string(height) + " bitmap");
        resized.fill(0xFF000000u);
        // Pixels of another scale would land elsewhere; only a resize keeps them.
        if (scale == m_scale) {
            // Only the overlap is copied: going from 10 x 10 to 20 x 5 at scale 1 keeps 10 pixels
            // in each of 5 rows, and the rest stays opaque black.
            const int keptWidth = std::min(pixelWidth, m_image->width());
            const int keptHeight = std::min(pixelHeight, m_image->height());
            for (int y = 0; y < keptHeight; ++y)
                std::memcpy(resized.scanLine(y), m_image->constScanLine(y), size_t(keptWidth) * sizeof(QRgb));
        }
    }
    *m_image = std::move(resized);
    m_width = width;
    m_height = height;
    m_scale = scale;
    Retarget(m_canvas, m_image.get(), width, height, scale);
}

uint8_t* TBitmap::ScanLine(int y)
{
    // Rows are device rows: a bitmap 10 high at scale 2 accepts 0 to 19.
    if (y < 0 || y >= m_image->height())
        throw Exception("Scan line index out of range");
    return m_image->scanLine(y);
}

const uint8_t* TBitmap::ScanLine(int y) const
{
    if (y < 0 || y >= m_image->height())
        throw Exception("Scan line index out of range");
    return m_image->constScanLine(y);
}

const QImage* TBitmap::Image() const { return m_image.get(); }

std::unique_ptr<TGraphic> TBitmap::Clone() const
{
    auto copy = std::make_unique<TBitmap>();
    *copy->m_image = m_image->copy();
    copy->m_width = m_width;
    copy->m_height = m_height;
    copy->m_scale = m_scale;
    copy->m_canvas = m_canvas;
    // Must follow the canvas assignment, which brings the pen, brush and font; this points the
    // copy's canvas at the copy's own image.
    Retarget(copy->m_canvas, copy->m_image.get(), m_width, m_height, m_scale);
    copy->SetTransparent(Transparent());
    return copy;
}

// --- Picture ----------------------------------------------------------------

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic)
{
    // Replaced before OnChange runs, so the handler finds the new graphic.
    m_graphic = std::move(graphic);
    if (OnChange)
        OnChange(this);
}

void TPicture::Assign(const TPicture& other)
{
    if (&other == this)
        return;
    SetGraphic(other.m_graphic ? other.m_graphic->Clone() : nullptr);
}
