#pragma once

// Colours, pens, brushes, fonts, canvases, bitmaps and pictures.
//
// Drawing follows the classic raster rules: a rectangle, rounded rectangle or
// ellipse given by (x1, y1)-(x2, y2) covers x1 <= x < x2 and y1 <= y < y2, the
// one-pixel pen draws its outline inside that box and the brush fills the
// rest. A clear pen draws no outline, so the brush fills the whole shape; a
// clear brush fills nothing. Shapes are never anti-aliased.

#include "platform/classes.h"

#include <cstdint>
#include <memory>
#include <string>

class QImage;

// --- Colours ----------------------------------------------------------------

// Red in the low byte, then green, then blue. A value with the top bit set
// names a system colour by its low byte.
using TColor = uint32_t;

constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b) { return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16); }
constexpr uint8_t GetRValue(TColor c) { return c & 0xFF; }
constexpr uint8_t GetGValue(TColor c) { return (c >> 8) & 0xFF; }
constexpr uint8_t GetBValue(TColor c) { return (c >> 16) & 0xFF; }

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;

constexpr TColor clSystemColor = 0x80000000;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clBtnHighlight = clSystemColor | 20;

// Resolves a system colour to its RGB value; plain colours pass unchanged.
TColor ColorToRGB(TColor color);

// Rounds to the nearest integer, a half going to the even neighbour.
int RoundHalfEven(double value);

// A logical coordinate on a surface of the given scale (device pixels per
// logical pixel), rounded with halves up, so that shapes that meet in logical
// pixels still meet on the device.
int ToDevicePixels(int value, double scale);

struct TPoint {
    int X { 0 };
    int Y { 0 };
    bool operator==(const TPoint&) const = default;
};

struct TRect {
    int Left { 0 };
    int Top { 0 };
    int Right { 0 };
    int Bottom { 0 };
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    // Left and top edges inside, right and bottom edges outside.
    bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const TRect&) const = default;
};

constexpr TRect Rect(int left, int top, int right, int bottom) { return { left, top, right, bottom }; }
constexpr TRect Bounds(int left, int top, int width, int height) { return { left, top, left + width, top + height }; }

// --- Pen, brush, font -------------------------------------------------------

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psClear };
enum TBrushStyle : uint8_t { bsSolid, bsClear };

struct TPen {
    TColor Color { clBlack };
    TPenStyle Style { psSolid };
    int Width { 1 };
    bool operator==(const TPen&) const = default;
};

struct TBrush {
    TColor Color { clWhite };
    TBrushStyle Style { bsSolid };
    bool operator==(const TBrush&) const = default;
};

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

// Sizes in points are taken at 96 pixels per inch: Height is the negative
// character height in pixels, Size the height in points.
class TFont {
public:
    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    int Height() const { return m_height; }
    void SetHeight(int height) { m_height = height; }
    int Size() const;
    void SetSize(int points);
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles style) { m_style = style; }
    TColor Color() const { return m_color; }
    void SetColor(TColor color) { m_color = color; }
    bool operator==(const TFont&) const = default;

private:
    std::string m_name { "MS Sans Serif" };
    int m_height { -11 };
    TFontStyles m_style { 0 };
    TColor m_color { clWindowText };
};

// --- Canvas -----------------------------------------------------------------

// Draws into a 32-bit image: a bitmap's own, or during painting the back
// buffer of a window, with the origin moved to the control being painted and
// drawing clipped to it.
//
// Coordinates are logical pixels. A canvas of scale s draws on an image with
// s device pixels per logical pixel: shapes are rasterised at the device's
// resolution, a one-pixel pen is s device pixels wide and text is set at s
// times its size. At scale 1 every pixel lands exactly where it is asked for.
class TCanvas {
public:
    TCanvas() = default;
    TCanvas(QImage* target, TPoint origin, TRect clip, double scale = 1.0);

    TPen Pen;
    TBrush Brush;
    TFont Font;

    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    // Corners are quarter ellipses w wide and h high.
    void RoundRect(int x1, int y1, int x2, int y2, int w, int h);
    void Ellipse(int x1, int y1, int x2, int y2);
    // Fills with the brush, no outline.
    void FillRect(const TRect& r);
    void TextOut(int x, int y, std::string_view text);
    int TextWidth(std::string_view text) const;
    int TextHeight(std::string_view text) const;
    // Copies pixels exactly, all four bytes; when the device sizes differ,
    // source pixels are repeated or dropped (nearest neighbour).
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);
    // Draws a graphic at its own size, or stretched into a rectangle. A
    // graphic that has the rectangle's device size is copied exactly; any
    // other is filtered.
    void Draw(int x, int y, const class TGraphic& graphic);
    void StretchDraw(const TRect& dest, const class TGraphic& graphic);

    // A logical pixel: its top-left device pixel is read, all of it written.
    TColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

    TPoint Origin() const { return m_origin; }
    TRect ClipRect() const;
    QImage* Target() const { return m_target; }
    double Scale() const { return m_scale; }

private:
    QImage* m_target { nullptr };
    TPoint m_origin;
    TRect m_clip;
    double m_scale { 1.0 };
};

// One pixel of bevel around r: top and left edges in one colour, bottom and
// right in the other. Shrinks r to what lies inside the bevel.
void Frame3D(TCanvas& canvas, TRect& r, TColor topLeft, TColor bottomRight);

// --- Graphics and pictures --------------------------------------------------

class TGraphic : public TObject {
public:
    DECLARE_CLASS_NAME(TGraphic)
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const { return Width() == 0 || Height() == 0; }
    // A transparent graphic lets the canvas show through wherever it has the
    // colour of its bottom-left pixel.
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool value) { m_transparent = value; }
    // The decoded pixels as a 32-bit image (never null once loaded).
    virtual const QImage* Image() const = 0;
    virtual std::unique_ptr<TGraphic> Clone() const = 0;
    // Platform side: the pixels filtered to a device size, ready to blend
    // (the key colour of a transparent graphic fully transparent), or null
    // for a graphic that keeps no such copy.
    const QImage* ScaledCopy(int width, int height) const;

protected:
    // A graphic whose pixels never change once loaded keeps its last scaled
    // copy, so that a window painted again and again filters it once.
    virtual bool KeepsScaledCopy() const { return false; }
    void DropScaledCopy() { m_scaled.reset(); }

private:
    bool m_transparent { false };
    mutable std::shared_ptr<QImage> m_scaled;
    mutable bool m_scaledKeyed { false };
};

enum TPixelFormat : uint8_t { pfDevice, pf24bit, pf32bit };

// An off-screen picture with 32-bit pixels: bytes blue, green, red, then a
// fourth byte that the display ignores. Width and Height are logical pixels;
// at a scale other than 1 the pixels are device pixels, PixelWidth x
// PixelHeight of them, and scan lines are rows of those.
class TBitmap : public TGraphic {
public:
    DECLARE_CLASS_NAME(TBitmap)
    TBitmap();
    ~TBitmap() override;

    int Width() const override;
    int Height() const override;
    void SetWidth(int width) { SetSize(width, Height()); }
    void SetHeight(int height) { SetSize(Width(), height); }
    void SetSize(int width, int height);
    TPixelFormat PixelFormat() const { return pf32bit; }
    void SetPixelFormat(TPixelFormat) { }
    double Scale() const { return m_scale; }
    void SetScale(double scale);
    int PixelWidth() const;
    int PixelHeight() const;

    // The first byte of row y.
    uint8_t* ScanLine(int y);
    const uint8_t* ScanLine(int y) const;

    TCanvas& Canvas() { return m_canvas; }
    const QImage* Image() const override;
    std::unique_ptr<TGraphic> Clone() const override;

private:
    void Allocate(int width, int height, double scale);

    std::unique_ptr<QImage> m_image;
    // Kept apart from the image, which holds no pixels while either is zero.
    int m_width { 0 };
    int m_height { 0 };
    double m_scale { 1.0 };
    TCanvas m_canvas;
};

// A JPEG picture decoded with libjpeg.
class TJPEGImage : public TGraphic {
public:
    DECLARE_CLASS_NAME(TJPEGImage)
    TJPEGImage();
    ~TJPEGImage() override;

    // Decodes the JPEG data; raises Exception with libjpeg's message when the
    // data is not a readable JPEG.
    void LoadFromMemory(const uint8_t* data, std::size_t size);

    int Width() const override;
    int Height() const override;
    bool Progressive() const { return m_progressive; }
    const QImage* Image() const override;
    std::unique_ptr<TGraphic> Clone() const override;

protected:
    bool KeepsScaledCopy() const override { return true; }

private:
    std::unique_ptr<QImage> m_image;
    bool m_progressive { false };
};

// Holds one graphic and tells its owner when it changes.
class TPicture : public TObject {
public:
    DECLARE_CLASS_NAME(TPicture)
    TPicture() = default;

    TGraphic* Graphic() const { return m_graphic.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    void Assign(const TPicture& other);
    int Width() const { return m_graphic ? m_graphic->Width() : 0; }
    int Height() const { return m_graphic ? m_graphic->Height() : 0; }

    std::function<void(TObject* sender)> OnChange;

private:
    std::unique_ptr<TGraphic> m_graphic;
};
