// The canvas: shapes, lines, text and pictures drawn into an image by rules
// of our own, pixel for pixel the same on every machine.

#include "platform/graphics.h"

#include "platform/core/qt_text.h"
#include "platform/graphics/qt_font.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {


bool HasPixelLayout(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied;
}

QRgb ToQRgb(TColor color)
{
    color = ColorToRGB(color);
    return qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
}

TRect Intersect(const TRect& a, const TRect& b)
{
    return { std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
        std::min(a.Bottom, b.Bottom) };
}

// The target image as one drawing call sees it. Shapes arrive in the canvas's
// logical coordinates and are worked in the image's device pixels; the clip
// already lies inside the image.
// Boxes smaller than this are filled row by row: wrapping them for the
// toolkit would cost more than it saves.
constexpr int64_t kToolkitFillPixels = 1024;

struct Surface {
    QImage* image { nullptr };
    double scale { 1.0 };
    int64_t originX { 0 };
    int64_t originY { 0 };
    TRect deviceClip;

    bool Usable() const { return image && !deviceClip.IsEmpty(); }
    QRgb* Row(int64_t y) const { return reinterpret_cast<QRgb*>(image->scanLine(int(y))); }
    int64_t DeviceX(int64_t x) const { return Device(x + originX); }
    int64_t DeviceY(int64_t y) const { return Device(y + originY); }
    int64_t Device(int64_t v) const
    {
        if (scale == 1.0)
            return v;
        return int64_t(std::floor(double(v) * scale + 0.5));
    }
    // A logical rectangle of the canvas as device pixels of the image.
    TRect ToDevice(const TRect& r) const
    {
        return { int(DeviceX(r.Left)), int(DeviceY(r.Top)), int(DeviceX(r.Right)), int(DeviceY(r.Bottom)) };
    }
    QRect DeviceRect(const TRect& r) const { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
    // A pen one logical pixel wide, in device pixels.
    int64_t PenWidth() const { return std::max<int64_t>(1, Device(1) - Device(0)); }

    // Sets x0 <= x < x1 of device row y, cut to the clip.
    void Span(int64_t y, int64_t x0, int64_t x1, QRgb color) const
    {
        if (y < deviceClip.Top || y >= deviceClip.Bottom)
            return;
        x0 = std::max<int64_t>(x0, deviceClip.Left);
        x1 = std::min<int64_t>(x1, deviceClip.Right);
        if (x0 >= x1)
            return;
        std::fill_n(Row(y) + x0, x1 - x0, color);
    }
    // Fills a rectangle of device pixels.
    void Fill(const TRect& r, QRgb color) const
    {
        const TRect box = Intersect(r, deviceClip);
        if (box.IsEmpty())
            return;
        // A window's background is a million pixels; the toolkit's fill is
        // vectorised. It writes an opaque pixel into an image without alpha.
        const bool keepsPixel = image->format() != QImage::Format_RGB32 || qAlpha(color) == 0xFF;
        if (keepsPixel && int64_t(box.Width()) * box.Height() >= kToolkitFillPixels) {
            QImage view(reinterpret_cast<uchar*>(Row(box.Top) + box.Left), box.Width(), box.Height(),
                image->bytesPerLine(), image->format());
            view.fill(color);
            return;
        }
        for (int y = box.Top; y < box.Bottom; ++y)
            Span(y, box.Left, box.Right, color);
    }
};

Surface SurfaceOf(const TCanvas& canvas)
{
    Surface s;
    QImage* image = canvas.Target();
    if (!image || image->isNull() || !HasPixelLayout(image->format()))
        return s;
    s.image = image;
    s.scale = canvas.Scale();
    s.originX = canvas.Origin().X;
    s.originY = canvas.Origin().Y;
    s.deviceClip = Intersect(s.ToDevice(canvas.ClipRect()), Rect(0, 0, image->width(), image->height()));
    if (s.deviceClip.IsEmpty())
        s.deviceClip = {};
    return s;
}

// One row of a shape: left <= x < right; empty when right <= left.
struct RowSpan {
    int64_t left { 0 };
    int64_t right { 0 };
    bool Empty() const { return right <= left; }
};

__extension__ typedef unsigned __int128 Wide;

uint64_t SquareRootFloor(uint64_t n)
{
    auto root = static_cast<uint64_t>(std::sqrt(static_cast<long double>(n)));
    while (Wide(root) * root > n)
        --root;
    while (Wide(root + 1) * (root + 1) <= n)
        ++root;
    return root;
}

// Row y of the ellipse inscribed in (x1, y1)-(x2, y2): the pixels whose
// centres lie inside or on it. Worked in doubled coordinates, where every
// pixel centre is an integer, so the result is exact and symmetric.
RowSpan EllipseRow(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t y)
{
    const int64_t a = x2 - x1; // both diameters, doubled radii
    const int64_t b = y2 - y1;
    if (a <= 0 || y < y1 || y >= y2)
        return {};
    const int64_t dy = 2 * y + 1 - (y1 + y2);
    // Inside when dx^2 b^2 + dy^2 a^2 <= a^2 b^2.
    const Wide limit = Wide(a) * Wide(a) * (Wide(b) * Wide(b) - Wide(dy) * Wide(dy));
    int64_t dx = int64_t(SquareRootFloor(uint64_t(limit / (Wide(b) * Wide(b)))));
    // dx of a pixel centre has the parity of a + 1.
    if ((dx & 1) != ((a + 1) & 1))
        --dx;
    if (dx < 0)
        return {};
    return { (x1 + x2 - 1 - dx) / 2, (x1 + x2 - 1 + dx) / 2 + 1 };
}

// A box with its corners cut by quarters of a w x h ellipse.
struct RoundedBox {
    int64_t x1, y1, x2, y2, w, h;

    RowSpan Row(int64_t y) const
    {
        if (w <= 1 || h <= 1)
            return { x1, x2 };
        int64_t ellipseTop = 0;
        if (2 * y + 1 < 2 * y1 + h)
            ellipseTop = y1;
        else if (2 * y + 1 > 2 * y2 - h)
            ellipseTop = y2 - h;
        else
            return { x1, x2 };
        // Where a corner's ellipse misses the row, the row starts where the
        // corner ends.
        const RowSpan left = EllipseRow(x1, ellipseTop, x1 + w, ellipseTop + h, y);
        const RowSpan right = EllipseRow(x2 - w, ellipseTop, x2, ellipseTop + h, y);
        return { left.Empty() ? x1 + w / 2 : left.left, right.Empty() ? x2 - w / 2 : right.right };
    }
};

// Paints a shape given row by row in device pixels: the pen takes the pixels
// that lie within `pen` steps of the outside straight up, down, left or
// right, the brush the rest; without a pen the brush fills the whole shape.
template <typename Shape>
void PaintShape(const Surface& s, const Shape& shape, int64_t top, int64_t bottom, int64_t pen, QRgb penColor,
    bool brush, QRgb brushColor)
{
    if (!pen && !brush)
        return;
    const int64_t first = std::max<int64_t>(top, s.deviceClip.Top);
    const int64_t last = std::min<int64_t>(bottom, s.deviceClip.Bottom);
    for (int64_t y = first; y < last; ++y) {
        const RowSpan row = shape.Row(y);
        if (row.Empty())
            continue;
        if (!pen) {
            s.Span(y, row.left, row.right, brushColor);
            continue;
        }
        int64_t innerLeft = row.left + pen;
        int64_t innerRight = row.right - pen;
        for (int64_t k = 1; k <= pen && innerLeft < innerRight; ++k) {
            const RowSpan above = y - k >= top ? shape.Row(y - k) : RowSpan {};
            const RowSpan below = y + k < bottom ? shape.Row(y + k) : RowSpan {};
            if (above.Empty() || below.Empty()) {
                innerLeft = innerRight;
                break;
            }
            innerLeft = std::max({ innerLeft, above.left, below.left });
            innerRight = std::min({ innerRight, above.right, below.right });
        }
        if (innerLeft >= innerRight) {
            s.Span(y, row.left, row.right, penColor);
            continue;
        }
        s.Span(y, row.left, innerLeft, penColor);
        s.Span(y, innerRight, row.right, penColor);
        if (brush)
            s.Span(y, innerLeft, innerRight, brushColor);
    }
}

void Normalize(int& x1, int& y1, int& x2, int& y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
}

// Dashes follow the outline clockwise from the top-left corner, a logical
// pixel at a time.
void PaintBrokenOutline(const Surface& s, int x1, int y1, int x2, int y2, TPenStyle style, QRgb color)
{
    const int on = style == psDot ? 1 : 3;
    int64_t step = 0;
    auto plot = [&](int64_t x, int64_t y) {
        if ((step++ / on) % 2 == 0)
            s.Fill(s.ToDevice(Bounds(int(x), int(y), 1, 1)), color);
    };
    for (int64_t x = x1; x < x2; ++x)
        plot(x, y1);
    for (int64_t y = int64_t(y1) + 1; y < y2; ++y)
        plot(x2 - 1, y);
    if (y2 - y1 > 1)
        for (int64_t x = int64_t(x2) - 2; x >= x1; --x)
            plot(x, y2 - 1);
    if (x2 - x1 > 1)
        for (int64_t y = int64_t(y2) - 2; y > y1; --y)
            plot(x1, y);
}

// The 32-bit pixels of a graphic, or a converted copy when it has others.
QImage PixelsOf(const QImage& image)
{
    return HasPixelLayout(image.format()) ? image : image.convertToFormat(QImage::Format_RGB32);
}

// A transparent graphic's key: the colour of its bottom-left pixel.
QRgb KeyOf(const QImage& pixels)
{
    return reinterpret_cast<const QRgb*>(pixels.constScanLine(pixels.height() - 1))[0] & 0xFFFFFF;
}

// A graphic's pixels ready to be filtered: made opaque (the fourth byte may
// hold anything), and the key colour of a transparent graphic fully
// transparent, so that filtering blends only real pixels.
QImage BlendablePixels(const TGraphic& graphic)
{
    const QImage pixels = PixelsOf(*graphic.Image());
    const bool withKey = graphic.Transparent();
    const QRgb key = KeyOf(pixels);
    QImage opaque(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(opaque.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            out[x] = withKey && (in[x] & 0xFFFFFF) == key ? 0 : in[x] | 0xFF000000u;
    }
    return opaque;
}

// Copies source pixels into dest (device pixels of the target) by nearest
// neighbour, which for equal sizes is an exact copy of all four bytes. Source
// pixels outside the source image, and with withKey those of the key colour,
// leave the destination as it was.
void CopyPixels(const Surface& s, const TRect& dest, const QImage& source, const TRect& from, bool withKey = false,
    QRgb key = 0)
{
    if (!s.Usable() || dest.IsEmpty() || from.IsEmpty() || source.isNull())
        return;
    const TRect box = Intersect(dest, s.deviceClip);
    if (box.IsEmpty())
        return;
    // A target with an alpha channel must stay opaque whatever the fourth
    // byte of the source holds.
    const QRgb opaque = s.image->hasAlphaChannel() ? 0xFF000000u : 0u;
    const int64_t dw = dest.Width(), dh = dest.Height(), sw = from.Width(), sh = from.Height();
    const bool sameSize = dw == sw && dh == sh;
    for (int64_t y = box.Top; y < box.Bottom; ++y) {
        const int64_t sy = from.Top + (2 * (y - dest.Top) + 1) * sh / (2 * dh);
        if (sy < 0 || sy >= source.height())
            continue;
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(int(sy)));
        QRgb* out = s.Row(y);
        if (sameSize && !withKey && !opaque) {
            const int64_t shift = from.Left - dest.Left;
            const int64_t x0 = std::max<int64_t>(box.Left, -shift);
            const int64_t x1 = std::min<int64_t>(box.Right, source.width() - shift);
            if (x0 < x1)
                std::memcpy(out + x0, in + x0 + shift, size_t(x1 - x0) * sizeof(QRgb));
            continue;
        }
        for (int64_t x = box.Left; x < box.Right; ++x) {
            const int64_t sx = from.Left + (2 * (x - dest.Left) + 1) * sw / (2 * dw);
            if (sx < 0 || sx >= source.width())
                continue;
            const QRgb pixel = in[sx];
            if (withKey && (pixel & 0xFFFFFF) == key)
                continue;
            out[x] = pixel | opaque;
        }
    }
}

} // namespace

TCanvas::TCanvas(QImage* target, TPoint origin, TRect clip, double scale)
    : m_target(target)
    , m_origin(origin)
    , m_clip(clip)
    , m_scale(scale > 0 ? scale : 1.0)
{
    if (m_target && !m_target->isNull() && !HasPixelLayout(m_target->format()))
        m_target->convertTo(QImage::Format_RGB32);
}

TRect TCanvas::ClipRect() const
{
    if (!m_target || m_target->isNull())
        return {};
    // The logical pixels that reach the image, even in part.
    const int width = int(std::ceil(m_target->width() / m_scale));
    const int height = int(std::ceil(m_target->height() / m_scale));
    const TRect image = Bounds(-m_origin.X, -m_origin.Y, width, height);
    const TRect clip = Intersect(m_clip, image);
    return clip.IsEmpty() ? TRect {} : clip;
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    const Surface s = SurfaceOf(*this);
    if (!s.Usable())
        return;
    Normalize(x1, y1, x2, y2);
    if (x1 == x2 || y1 == y2)
        return;
    // The outline is the outermost logical pixel all round, so that what is
    // drawn inside it at whole logical pixels meets it on the device too.
    const TRect outer = s.ToDevice(Rect(x1, y1, x2, y2));
    const TRect inner = s.ToDevice(Rect(x1 + 1, y1 + 1, x2 - 1, y2 - 1));
    const bool pen = Pen.Style == psSolid;
    if (Brush.Style != bsClear)
        s.Fill(pen ? inner : outer, ToQRgb(Brush.Color));
    if (pen) {
        const QRgb color = ToQRgb(Pen.Color);
        if (inner.IsEmpty()) {
            s.Fill(outer, color);
        } else {
            s.Fill(Rect(outer.Left, outer.Top, outer.Right, inner.Top), color);
            s.Fill(Rect(outer.Left, inner.Bottom, outer.Right, outer.Bottom), color);
            s.Fill(Rect(outer.Left, inner.Top, inner.Left, inner.Bottom), color);
            s.Fill(Rect(inner.Right, inner.Top, outer.Right, inner.Bottom), color);
        }
    }
    if (Pen.Style == psDash || Pen.Style == psDot)
        PaintBrokenOutline(s, x1, y1, x2, y2, Pen.Style, ToQRgb(Pen.Color));
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h)
{
    const Surface s = SurfaceOf(*this);
    if (!s.Usable())
        return;
    Normalize(x1, y1, x2, y2);
    const TRect box = s.ToDevice(Rect(x1, y1, x2, y2));
    const int64_t cornerW = std::clamp<int64_t>(w, 0, int64_t(x2) - x1);
    const int64_t cornerH = std::clamp<int64_t>(h, 0, int64_t(y2) - y1);
    // The corners keep their share of the box on the device.
    const RoundedBox shape { box.Left, box.Top, box.Right, box.Bottom,
        cornerW == int64_t(x2) - x1 ? box.Width() : s.Device(cornerW),
        cornerH == int64_t(y2) - y1 ? box.Height() : s.Device(cornerH) };
    PaintShape(s, shape, box.Top, box.Bottom, Pen.Style != psClear ? s.PenWidth() : 0, ToQRgb(Pen.Color),
        Brush.Style != bsClear, ToQRgb(Brush.Color));
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    Normalize(x1, y1, x2, y2);
    // An ellipse is a box whose corner ellipses have grown to its full size.
    RoundRect(x1, y1, x2, y2, x2 - x1, y2 - y1);
}

// One pixel of bevel: top and left edges in one colour, bottom and right in
// the other, which takes the two corners where they meet.
void Frame3D(TCanvas& canvas, TRect& r, TColor topLeft, TColor bottomRight)
{
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = topLeft;
    canvas.FillRect(Rect(r.Left, r.Top, r.Right - 1, r.Top + 1));
    canvas.FillRect(Rect(r.Left, r.Top, r.Left + 1, r.Bottom - 1));
    canvas.Brush.Color = bottomRight;
    canvas.FillRect(Rect(r.Right - 1, r.Top, r.Right, r.Bottom));
    canvas.FillRect(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
}

void TCanvas::FillRect(const TRect& r)
{
    // Always the brush colour, clear or not: code that just made the brush
    // clear for text still expects FillRect to paint.
    const Surface s = SurfaceOf(*this);
    if (s.Usable())
        s.Fill(s.ToDevice(r), ToQRgb(Brush.Color));
}

namespace {

// Text as it is set on the device, measured back in logical pixels.
struct TextExtent {
    int width { 0 };
    int height { 0 };
};

TextExtent MeasureText(const TFont& font, double scale, const QString& string)
{
    const QFontMetrics metrics(CanvasFont(font, scale));
    if (scale == 1.0)
        return { metrics.horizontalAdvance(string), metrics.height() };
    return { int(std::ceil(metrics.horizontalAdvance(string) / scale)), int(std::ceil(metrics.height() / scale)) };
}

} // namespace

void TCanvas::TextOut(int x, int y, std::string_view text)
{
    const Surface s = SurfaceOf(*this);
    if (!s.Usable() || !HaveGui() || text.empty())
        return;
    const QString string = ToQString(text);
    const QFont font = CanvasFont(Font, m_scale);
    const QFontMetrics metrics(font);
    if (Brush.Style == bsSolid) {
        const TextExtent extent = MeasureText(Font, m_scale, string);
        s.Fill(s.ToDevice(Bounds(x, y, extent.width, extent.height)), ToQRgb(Brush.Color));
    }
    QPainter painter(s.image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setClipRect(s.DeviceRect(s.deviceClip));
    painter.setFont(font);
    painter.setPen(QColor(ToQRgb(Font.Color())));
    painter.drawText(QPoint(int(s.DeviceX(x)), int(s.DeviceY(y) + metrics.ascent())), string);
}

int TCanvas::TextWidth(std::string_view text) const
{
    if (!HaveGui())
        return 0;
    return MeasureText(Font, m_scale, ToQString(text)).width;
}

int TCanvas::TextHeight(std::string_view) const
{
    if (!HaveGui())
        return 0;
    return MeasureText(Font, m_scale, QString()).height;
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect)
{
    const Surface from = SurfaceOf(source);
    if (!from.image)
        return;
    // A shallow copy: when source and destination share the image, writing
    // detaches the destination and the source pixels stay as they were.
    const QImage pixels = *from.image;
    const Surface to = SurfaceOf(*this);
    CopyPixels(to, to.ToDevice(dest), pixels, from.ToDevice(sourceRect));
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic)
{
    StretchDraw(Bounds(x, y, graphic.Width(), graphic.Height()), graphic);
}

void TCanvas::StretchDraw(const TRect& dest, const TGraphic& graphic)
{
    const Surface s = SurfaceOf(*this);
    const QImage* image = graphic.Image();
    if (!s.Usable() || !image || image->isNull() || dest.IsEmpty())
        return;
    const TRect target = s.ToDevice(dest);
    if (target.IsEmpty())
        return;
    if (target.Width() == image->width() && target.Height() == image->height()) {
        const QImage pixels = PixelsOf(*image);
        CopyPixels(s, target, pixels, Rect(0, 0, pixels.width(), pixels.height()), graphic.Transparent(),
            KeyOf(pixels));
        return;
    }
    QPainter painter(s.image);
    painter.setClipRect(s.DeviceRect(s.deviceClip));
    if (const QImage* scaled = graphic.ScaledCopy(target.Width(), target.Height())) {
        painter.drawImage(QPoint(target.Left, target.Top), *scaled);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(s.DeviceRect(target), BlendablePixels(graphic));
}

TColor TCanvas::Pixel(int x, int y) const
{
    const Surface s = SurfaceOf(*this);
    if (!s.Usable() || !ClipRect().Contains({ x, y }))
        return clNone;
    const TPoint at { int(s.DeviceX(x)), int(s.DeviceY(y)) };
    if (!s.deviceClip.Contains(at))
        return clNone;
    const QRgb pixel = s.Row(at.Y)[at.X];
    return RGB(uint8_t(qRed(pixel)), uint8_t(qGreen(pixel)), uint8_t(qBlue(pixel)));
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    const Surface s = SurfaceOf(*this);
    if (s.Usable())
        s.Fill(s.ToDevice(Bounds(x, y, 1, 1)), ToQRgb(color));
}

const QImage* TGraphic::ScaledCopy(int width, int height) const
{
    // Beyond this a scaled copy would cost more memory than filtering the
    // visible part at every paint costs time.
    constexpr int64_t kLargestCopy = 4096 * 4096;
    if (!KeepsScaledCopy() || width <= 0 || height <= 0 || int64_t(width) * height > kLargestCopy)
        return nullptr;
    const bool keyed = Transparent();
    if (m_scaled && m_scaled->width() == width && m_scaled->height() == height && m_scaledKeyed == keyed)
        return m_scaled.get();
    auto scaled = std::make_shared<QImage>(width, height, QImage::Format_ARGB32_Premultiplied);
    if (scaled->isNull())
        return nullptr;
    scaled->fill(Qt::transparent);
    QPainter painter(scaled.get());
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, width, height), BlendablePixels(*this));
    painter.end();
    m_scaled = std::move(scaled);
    m_scaledKeyed = keyed;
    return m_scaled.get();
}
