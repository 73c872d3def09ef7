#include "platform/graphics.h"

#include "platform/qt_font.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

// --- Colours ----------------------------------------------------------------

TColor ColorToRGB(TColor color)
{
    if (!(color & clSystemColor))
        return color;
    switch (color & 0xFF) {
    case clWindow & 0xFF:
        return clWhite;
    case clWindowText & 0xFF:
        return clBlack;
    case clBtnFace & 0xFF:
        return RGB(212, 208, 200);
    case clBtnShadow & 0xFF:
        return RGB(128, 128, 128);
    case clBtnHighlight & 0xFF:
        return clWhite;
    default:
        return clBlack;
    }
}

int RoundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    // Spelled out rather than left to the floating-point rounding mode, which
    // a library loaded into the process could have changed.
    const double floor = std::floor(value);
    const double fraction = value - floor;
    double rounded = floor;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor, 2.0) != 0.0))
        rounded = floor + 1.0;
    if (rounded <= double(INT_MIN))
        return INT_MIN;
    if (rounded >= double(INT_MAX))
        return INT_MAX;
    return static_cast<int>(rounded);
}

// --- Fonts ------------------------------------------------------------------

namespace {

constexpr int kPixelsPerInch = 96;
constexpr int kDefaultFontPixels = 11;

// Fonts need a GUI application; without one, text is neither drawn nor measured.
bool HaveGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// a * b / c rounded to the nearest integer, halves away from zero: 14 pixels
// are 11 pt, not 10.
int MulDiv(int a, int b, int c)
{
    const int64_t product = int64_t(a) * b;
    const int64_t half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

// The classic interface faces come with fonts-wine; they are not in the
// system font configuration, so the application registers them itself.
void RegisterInterfaceFonts()
{
    static bool registered = false;
    if (registered || !HaveGui())
        return;
    registered = true;
    static const char* const kFiles[] = {
        "tahoma.ttf", "tahomabd.ttf", "ms_sans_serif.ttf", "small_fonts.ttf", "courier.ttf", "marlett.ttf",
    };
    for (const char* file : kFiles)
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/") + QLatin1String(file));
}

// Canvas text is never anti-aliased, so pictures come out the same on every
// machine and text pixels are exactly the font colour.
QFont CanvasFont(const TFont& font)
{
    QFont result = ToQFont(font);
    result.setStyleStrategy(QFont::NoAntialias);
    return result;
}

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

} // namespace

int TFont::Size() const { return -MulDiv(m_height, 72, kPixelsPerInch); }

void TFont::SetSize(int points) { m_height = -MulDiv(points, kPixelsPerInch, 72); }

QFont ToQFont(const TFont& font)
{
    RegisterInterfaceFonts();
    const QString family = QString::fromStdString(font.Name());
    QFont result(QFontDatabase::hasFamily(family) ? family : QStringLiteral("DejaVu Sans"));
    result.setPixelSize(font.Height() != 0 ? std::abs(font.Height()) : kDefaultFontPixels);
    result.setBold(font.Style() & fsBold);
    result.setItalic(font.Style() & fsItalic);
    result.setUnderline(font.Style() & fsUnderline);
    result.setStrikeOut(font.Style() & fsStrikeOut);
    return result;
}

// --- Canvas -----------------------------------------------------------------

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

// The target image as one drawing call sees it: the clip is in canvas
// coordinates and already lies inside the image.
struct Surface {
    QImage* image { nullptr };
    int64_t originX { 0 };
    int64_t originY { 0 };
    TRect clip;

    bool Usable() const { return image && !clip.IsEmpty(); }
    QRgb* Row(int64_t y) const { return reinterpret_cast<QRgb*>(image->scanLine(int(y + originY))); }
    QRect DeviceRect(const TRect& r) const
    {
        return QRect(int(r.Left + originX), int(r.Top + originY), r.Width(), r.Height());
    }

    // Sets x0 <= x < x1 of row y, cut to the clip.
    void Span(int64_t y, int64_t x0, int64_t x1, QRgb color) const
    {
        if (y < clip.Top || y >= clip.Bottom)
            return;
        x0 = std::max<int64_t>(x0, clip.Left);
        x1 = std::min<int64_t>(x1, clip.Right);
        if (x0 >= x1)
            return;
        std::fill_n(Row(y) + (x0 + originX), x1 - x0, color);
    }
    void Fill(const TRect& r, QRgb color) const
    {
        const TRect box = Intersect(r, clip);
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
    s.originX = canvas.Origin().X;
    s.originY = canvas.Origin().Y;
    s.clip = canvas.ClipRect();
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

// Paints a shape given row by row: the pen takes the pixels that touch the
// outside on one of their four sides, the brush the rest; without a pen the
// brush fills the whole shape.
template <typename Shape>
void PaintShape(const Surface& s, const Shape& shape, int64_t top, int64_t bottom, bool pen, QRgb penColor,
    bool brush, QRgb brushColor)
{
    if (!pen && !brush)
        return;
    const int64_t first = std::max<int64_t>(top, s.clip.Top);
    const int64_t last = std::min<int64_t>(bottom, s.clip.Bottom);
    for (int64_t y = first; y < last; ++y) {
        const RowSpan row = shape.Row(y);
        if (row.Empty())
            continue;
        if (!pen) {
            s.Span(y, row.left, row.right, brushColor);
            continue;
        }
        const RowSpan above = y > top ? shape.Row(y - 1) : RowSpan {};
        const RowSpan below = y + 1 < bottom ? shape.Row(y + 1) : RowSpan {};
        const int64_t innerLeft = std::max({ row.left + 1, above.left, below.left });
        const int64_t innerRight = std::min({ row.right - 1, above.right, below.right });
        if (innerLeft >= innerRight) {
            if (pen)
                s.Span(y, row.left, row.right, penColor);
            continue;
        }
        if (pen) {
            s.Span(y, row.left, innerLeft, penColor);
            s.Span(y, innerRight, row.right, penColor);
        }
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

// Dashes follow the outline clockwise from the top-left corner.
void PaintBrokenOutline(const Surface& s, int x1, int y1, int x2, int y2, TPenStyle style, QRgb color)
{
    const int on = style == psDot ? 1 : 3;
    int64_t step = 0;
    auto plot = [&](int64_t x, int64_t y) {
        if ((step++ / on) % 2 == 0)
            s.Span(y, x, x + 1, color);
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

// Copies source pixels into dest (canvas coordinates) by nearest neighbour,
// which for equal sizes is an exact copy of all four bytes. Source pixels
// outside the source image, and with withKey those of the key colour, leave
// the destination as it was.
void CopyPixels(const Surface& s, const TRect& dest, const QImage& source, const TRect& from, bool withKey = false,
    QRgb key = 0)
{
    if (!s.Usable() || dest.IsEmpty() || from.IsEmpty() || source.isNull())
        return;
    const TRect box = Intersect(dest, s.clip);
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
        QRgb* out = s.Row(y) + s.originX;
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

TCanvas::TCanvas(QImage* target, TPoint origin, TRect clip)
    : m_target(target)
    , m_origin(origin)
    , m_clip(clip)
{
    if (m_target && !m_target->isNull() && !HasPixelLayout(m_target->format()))
        m_target->convertTo(QImage::Format_RGB32);
}

TRect TCanvas::ClipRect() const
{
    if (!m_target || m_target->isNull())
        return {};
    const TRect image = Bounds(-m_origin.X, -m_origin.Y, m_target->width(), m_target->height());
    const TRect clip = Intersect(m_clip, image);
    return clip.IsEmpty() ? TRect {} : clip;
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    const Surface s = SurfaceOf(*this);
    if (!s.Usable())
        return;
    Normalize(x1, y1, x2, y2);
    const bool broken = Pen.Style == psDash || Pen.Style == psDot;
    const RoundedBox box { x1, y1, x2, y2, 0, 0 };
    PaintShape(s, box, y1, y2, Pen.Style == psSolid, ToQRgb(Pen.Color), Brush.Style != bsClear,
        ToQRgb(Brush.Color));
    if (broken && x1 < x2 && y1 < y2)
        PaintBrokenOutline(s, x1, y1, x2, y2, Pen.Style, ToQRgb(Pen.Color));
}

void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int w, int h)
{
    const Surface s = SurfaceOf(*this);
    if (!s.Usable())
        return;
    Normalize(x1, y1, x2, y2);
    const RoundedBox box { x1, y1, x2, y2, std::clamp<int64_t>(w, 0, int64_t(x2) - x1),
        std::clamp<int64_t>(h, 0, int64_t(y2) - y1) };
    PaintShape(s, box, y1, y2, Pen.Style != psClear, ToQRgb(Pen.Color), Brush.Style != bsClear,
        ToQRgb(Brush.Color));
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
        s.Fill(r, ToQRgb(Brush.Color));
}

void TCanvas::TextOut(int x, int y, std::string_view text)
{
    const Surface s = SurfaceOf(*this);
    if (!s.Usable() || !HaveGui() || text.empty())
        return;
    const QString string = FromUtf8(text);
    const QFont font = CanvasFont(Font);
    const QFontMetrics metrics(font);
    if (Brush.Style == bsSolid)
        s.Fill(Bounds(x, y, metrics.horizontalAdvance(string), metrics.height()), ToQRgb(Brush.Color));
    QPainter painter(s.image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setClipRect(s.DeviceRect(s.clip));
    painter.setFont(font);
    painter.setPen(QColor(ToQRgb(Font.Color())));
    painter.drawText(QPoint(int(x + s.originX), int(y + s.originY + metrics.ascent())), string);
}

int TCanvas::TextWidth(std::string_view text) const
{
    if (!HaveGui())
        return 0;
    return QFontMetrics(CanvasFont(Font)).horizontalAdvance(FromUtf8(text));
}

int TCanvas::TextHeight(std::string_view) const
{
    if (!HaveGui())
        return 0;
    return QFontMetrics(CanvasFont(Font)).height();
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect)
{
    const QImage* image = source.Target();
    if (!image || image->isNull() || !HasPixelLayout(image->format()))
        return;
    // A shallow copy: when source and destination share the image, writing
    // detaches the destination and the source pixels stay as they were.
    const QImage pixels = *image;
    const TRect from = Rect(sourceRect.Left + source.Origin().X, sourceRect.Top + source.Origin().Y,
        sourceRect.Right + source.Origin().X, sourceRect.Bottom + source.Origin().Y);
    CopyPixels(SurfaceOf(*this), dest, pixels, from);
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
    const QImage pixels = PixelsOf(*image);
    const bool withKey = graphic.Transparent();
    const QRgb key = reinterpret_cast<const QRgb*>(pixels.constScanLine(pixels.height() - 1))[0] & 0xFFFFFF;
    if (dest.Width() == pixels.width() && dest.Height() == pixels.height()) {
        CopyPixels(s, dest, pixels, Rect(0, 0, pixels.width(), pixels.height()), withKey, key);
        return;
    }
    // Scaled pictures are filtered; the source is made opaque first (its
    // fourth byte may hold anything) and the key colour fully transparent.
    QImage opaque(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(opaque.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            out[x] = withKey && (in[x] & 0xFFFFFF) == key ? 0 : in[x] | 0xFF000000u;
    }
    QPainter painter(s.image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(s.DeviceRect(s.clip));
    painter.drawImage(s.DeviceRect(dest), opaque);
}

TColor TCanvas::Pixel(int x, int y) const
{
    const Surface s = SurfaceOf(*this);
    if (!s.Usable() || !s.clip.Contains({ x, y }))
        return clNone;
    const QRgb pixel = s.Row(y)[x + s.originX];
    return RGB(uint8_t(qRed(pixel)), uint8_t(qGreen(pixel)), uint8_t(qBlue(pixel)));
}

void TCanvas::SetPixel(int x, int y, TColor color)
{
    const Surface s = SurfaceOf(*this);
    if (s.Usable())
        s.Span(y, x, int64_t(x) + 1, ToQRgb(color));
}

// --- Bitmap -----------------------------------------------------------------

namespace {

// Points a canvas at other pixels, keeping its pen, brush and font.
void Retarget(TCanvas& canvas, QImage* image, int width, int height)
{
    TCanvas moved(image, {}, Rect(0, 0, width, height));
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

void TBitmap::SetSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == m_width && height == m_height)
        return;
    QImage resized;
    if (width > 0 && height > 0) {
        resized = QImage(width, height, QImage::Format_RGB32);
        if (resized.isNull())
            throw EOutOfResources("Not enough memory for a " + std::to_string(width) + " x "
                + std::to_string(height) + " bitmap");
        resized.fill(0xFF000000u);
        const int keptWidth = std::min(width, m_image->width());
        const int keptHeight = std::min(height, m_image->height());
        for (int y = 0; y < keptHeight; ++y)
            std::memcpy(resized.scanLine(y), m_image->constScanLine(y), size_t(keptWidth) * sizeof(QRgb));
    }
    *m_image = std::move(resized);
    m_width = width;
    m_height = height;
    Retarget(m_canvas, m_image.get(), width, height);
}

uint8_t* TBitmap::ScanLine(int y)
{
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
    copy->m_canvas = m_canvas;
    Retarget(copy->m_canvas, copy->m_image.get(), m_width, m_height);
    copy->SetTransparent(Transparent());
    return copy;
}

// --- Picture ----------------------------------------------------------------

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic)
{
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
