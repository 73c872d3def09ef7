/*
 * Checks the drawing layer pixel by pixel: colours, fonts, shapes, pixel copies, text, bitmaps,
 * pictures and JPEG decoding. Most drawing tests make a small bitmap in one background colour,
 * draw on its canvas with a known pen and brush, and then read the image memory back as colours,
 * raw bytes or rows of text. Outside the box under test, a second pass counts pixels that no
 * longer have the background colour. The JPEG tests encode their own pictures in memory with
 * libjpeg, and some then alter the header or cut the data short before decoding it. Expected
 * values are mostly tables of cases, and each failure message carries the case.
 */
#include "platform/graphics.h"

#include "platform/graphics/qt_font.h"

#include <QFile>
#include <QFontInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <sys/resource.h>

namespace {

// The background has three different channel values, so a mix-up of red and blue while writing or
// reading gives another colour and shows as '?' in Art.
constexpr TColor kBack = RGB(10, 20, 30);
constexpr TColor kPen = RGB(255, 0, 0);
constexpr TColor kBrush = RGB(0, 0, 200);

struct Bytes {
    // The fields follow the order of the bytes in a scan line, so expected values are written blue
    // first: RGB(1, 2, 3) is { 3, 2, 1, 0xFF }.
    uint8_t b { 0 }, g { 0 }, r { 0 }, x { 0 };
    bool operator==(const Bytes&) const = default;
};

// GoogleTest finds this function by argument lookup when a comparison of Bytes fails. The casts to
// int are needed because a uint8_t would be streamed as a character.
void PrintTo(const Bytes& p, std::ostream* os)
{
    *os << "B" << int(p.b) << " G" << int(p.g) << " R" << int(p.r) << " X" << int(p.x);
}

Bytes BytesAt(const TBitmap& bitmap, int x, int y)
{
    // A pixel takes four bytes. ScanLine raises for a row outside the bitmap, but nothing here
    // checks x, so callers must keep it below the width.
    const uint8_t* p = bitmap.ScanLine(y) + 4 * x;
    return { p[0], p[1], p[2], p[3] };
}

TColor ColorAt(const TBitmap& bitmap, int x, int y)
{
    // The fourth byte is dropped here, so tests that care about it have to compare through
    // BytesAt.
    const Bytes p = BytesAt(bitmap, x, y);
    return RGB(p.r, p.g, p.b);
}

void Paint(TBitmap& bitmap, TColor color, uint8_t fourth = 0xFF)
{
    // Writes straight into the rows instead of calling FillRect, so the starting state of a test
    // doesn't depend on the drawing code it is about to check.
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            uint8_t* p = bitmap.ScanLine(y) + 4 * x;
            p[0] = GetBValue(color);
            p[1] = GetGValue(color);
            p[2] = GetRValue(color);
            p[3] = fourth;
        }
}

// A bitmap in the background colour whose canvas draws with the test pen and
// brush.
std::unique_ptr<TBitmap> MakeBitmap(int width, int height)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(width, height);
    Paint(*bitmap, kBack);
    // Only the colours are set. Tests that expect an outline and a filled inside without choosing
    // styles rely on a new canvas having a solid pen and a solid brush.
    bitmap->Canvas().Pen.Color = kPen;
    bitmap->Canvas().Brush.Color = kBrush;
    return bitmap;
}

// The pixels of an area as text: '.' background, 'o' pen, '#' brush, '?'
// anything else.
std::vector<std::string> Art(const TBitmap& bitmap, const TRect& area)
{
    std::vector<std::string> rows;
    // Right and bottom are exclusive, so Rect(0, 0, 6, 5) gives five strings of six characters.
    // The area isn't clipped and must lie inside the bitmap.
    for (int y = area.Top; y < area.Bottom; ++y) {
        std::string row;
        for (int x = area.Left; x < area.Right; ++x) {
            const TColor c = ColorAt(bitmap, x, y);
            row += c == kBack ? '.' : c == kPen ? 'o' : c == kBrush ? '#' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

int ChangedOutside(const TBitmap& bitmap, const TRect& area)
{
    int changed = 0;
    // Each comparison adds 0 or 1. The count means something only on a bitmap that was painted
    // with kBack, and a change to the fourth byte alone isn't counted.
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            changed += !area.Contains({ x, y }) && ColorAt(bitmap, x, y) != kBack;
    return changed;
}

// --- Colours and fonts ------------------------------------------------------

TEST(Colors, SystemColorsResolveAndPlainColorsPass)
{
    // A value with the system flag but index 99 is expected to come out black instead of raising,
    // and values without the flag come back unchanged.
    const struct {
        TColor color;
        TColor rgb;
    } cases[] = {
        { clBtnFace, RGB(212, 208, 200) },
        { clWindow, clWhite },
        { clWindowText, clBlack },
        { clBtnShadow, RGB(128, 128, 128) },
        { clBtnHighlight, clWhite },
        { clSystemColor | 99, clBlack },
        { RGB(1, 2, 3), RGB(1, 2, 3) },
        { clYellow, clYellow },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorToRGB(c.color), c.rgb) << std::hex << c.color;
}

TEST(Colors, RoundHalfEvenSendsHalvesToTheEvenNeighbour)
{
    // The halves are exact in binary, so they are real ties: 2.5 goes to 2 and 127.5 goes to 128.
    // The values 0.49999 and 2.5000001 lie just beside a tie and must go to the nearest integer,
    // not to the even one.
    const struct {
        double value;
        int rounded;
    } cases[] = {
        { 0.5, 0 }, { 1.5, 2 }, { 2.5, 2 }, { -0.5, 0 }, { -1.5, -2 }, { -2.5, -2 }, { 4.5, 4 },
        { 127.5, 128 }, { 0.49999, 0 }, { 2.5000001, 3 }, { -2.6, -3 }, { 7.0, 7 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

TEST(Fonts, PointSizesAndPixelHeightsConvertAt96PixelsPerInch)
{
    // The height is the negated point size times 96 / 72, rounded: 8 points are 10.67 pixels and
    // give -11, and 10 points are 13.33 and give -13.
    const struct {
        int points;
        int height;
    } toHeight[] = { { 8, -11 }, { 9, -12 }, { 10, -13 }, { 11, -15 }, { 12, -16 }, { 18, -24 } };
    for (const auto& c : toHeight) {
        TFont font;
        font.SetSize(c.points);
        EXPECT_EQ(font.Height(), c.height) << c.points << " pt";
        EXPECT_EQ(font.Size(), c.points) << c.points << " pt";
    }
    // The way back multiplies by 72 / 96. A height of -14 is 10.5 points and must give 11, so this
    // tie doesn't follow RoundHalfEven, which would give 10. Heights -14 and -15 share 11 points,
    // so a height can't be recovered from its size.
    const struct {
        int height;
        int points;
    } toSize[] = { { -11, 8 }, { -13, 10 }, { -14, 11 }, { -15, 11 }, { -20, 15 } };
    for (const auto& c : toSize) {
        TFont font;
        font.SetHeight(c.height);
        EXPECT_EQ(font.Size(), c.points) << c.height << " px";
    }
}

TEST(Fonts, FamiliesResolveToInstalledFacesAtPixelSizes)
{
    TFont font;
    // An unknown face must still lead to a real installed one. QFontInfo reports the font Qt
    // actually picked, whereas QFont::family would only repeat the request.
    font.SetName("No Such Face Anywhere");
    font.SetHeight(-13);
    font.SetStyle(fsBold | fsUnderline);
    const QFont fallback = ToQFont(font);
    EXPECT_EQ(QFontInfo(fallback).family().toStdString(), "DejaVu Sans");
    EXPECT_EQ(fallback.pixelSize(), 13);
    EXPECT_TRUE(fallback.bold());
    EXPECT_TRUE(fallback.underline());
    EXPECT_FALSE(fallback.italic());

    // The skip leaves the test, so the fallback checks stand before it and still run on a machine
    // without these fonts.
    if (!QFile::exists("/usr/share/wine/fonts/tahoma.ttf"))
        GTEST_SKIP() << "fonts-wine is not installed";
    for (const char* face : { "Tahoma", "MS Sans Serif" }) {
        font.SetName(face);
        EXPECT_EQ(QFontInfo(ToQFont(font)).family().toStdString(), face);
    }
}

// --- Shapes -----------------------------------------------------------------

TEST(Shapes, RectanglePenOutlinesAndBrushFillsTheInside)
{
    // The box (1, 1)-(5, 4) covers columns 1 to 4 and rows 1 to 3, because its right and bottom
    // edges are exclusive. The art keeps a margin of one pixel around it to show any spill.
    const struct {
        TPenStyle pen;
        TBrushStyle brush;
        std::vector<std::string> art;
    } cases[] = {
        { psSolid, bsSolid, { "......", ".oooo.", ".o##o.", ".oooo.", "......" } },
        // Without an outline the brush takes the whole box.
        { psClear, bsSolid, { "......", ".####.", ".####.", ".####.", "......" } },
        { psSolid, bsClear, { "......", ".oooo.", ".o..o.", ".oooo.", "......" } },
        { psClear, bsClear, { "......", "......", "......", "......", "......" } },
    };
    for (const auto& c : cases) {
        // Rectangle has to put its corners in order itself, so both orders must give the same
        // picture.
        for (const bool swapped : { false, true }) {
            auto bitmap = MakeBitmap(6, 5);
            bitmap->Canvas().Pen.Style = c.pen;
            bitmap->Canvas().Brush.Style = c.brush;
            if (swapped)
                bitmap->Canvas().Rectangle(5, 4, 1, 1);
            else
                bitmap->Canvas().Rectangle(1, 1, 5, 4);
            EXPECT_EQ(Art(*bitmap, Rect(0, 0, 6, 5)), c.art) << int(c.pen) << " " << int(c.brush) << " " << swapped;
        }
    }
}

TEST(Shapes, EmptyBoxesDrawNothing)
{
    auto bitmap = MakeBitmap(8, 8);
    TCanvas& canvas = bitmap->Canvas();
    // These boxes have no width, no height or neither. The FillRect box is reversed and counts as
    // empty, unlike the swapped corners that Rectangle and Ellipse accept.
    canvas.Rectangle(3, 1, 3, 6);
    canvas.Ellipse(1, 4, 7, 4);
    canvas.RoundRect(2, 2, 2, 2, 4, 4);
    canvas.FillRect(Rect(5, 5, 2, 2));
    // An empty area excludes no pixel, so this looks at the whole bitmap.
    EXPECT_EQ(ChangedOutside(*bitmap, {}), 0);
}

TEST(Shapes, BrokenPensDashTheRectangleOutlineClockwise)
{
    // A dash is three pixels on and three off, a dot one on and one off, and the gaps show the
    // brush. In the 4 by 4 box the pattern runs over the 12 edge pixels without restarting at
    // corners: three on along the top, three off from the top right corner down, three on from the
    // bottom right corner leftwards, three off up the left side.
    const struct {
        TPenStyle pen;
        TRect box;
        std::vector<std::string> art;
    } cases[] = {
        // The brush fills the box; the dashes lie over it.
        { psDash, Rect(0, 0, 10, 1), { "ooo###ooo#" } },
        { psDot, Rect(0, 0, 10, 1), { "o#o#o#o#o#" } },
        // Along the top, down the right, back along the bottom.
        { psDash, Rect(0, 0, 4, 4), { "ooo#", "####", "####", "#ooo" } },
    };
    for (const auto& c : cases) {
        auto bitmap = MakeBitmap(c.box.Width(), c.box.Height());
        bitmap->Canvas().Pen.Style = c.pen;
        bitmap->Canvas().Rectangle(c.box);
        EXPECT_EQ(Art(*bitmap, c.box), c.art) << int(c.pen);
    }
}

TEST(Shapes, EllipseTakesThePixelsWhoseCentresLieInside)
{
    // A pixel belongs to the ellipse when its centre does. In the 6 by 6 box the radius is 3 and
    // the top row lies 2.5 above the middle: at 1.5 sideways the squares add up to 8.5, below 9,
    // so the pixel is in; at 2.5 they give 12.5, so it is out. That leaves four pixels in the top
    // row.
    const struct {
        int width, height;
        std::vector<std::string> art; // the box with a one-pixel margin
    } cases[] = {
        { 6, 6,
            { "........", "..oooo..", ".o####o.", ".o####o.", ".o####o.", ".o####o.", "..oooo..",
                "........" } },
        { 8, 4, { "..........", "..oooooo..", ".o######o.", ".o######o.", "..oooooo..", ".........." } },
        // Where a row is longer than the one above it, the pixels beneath
        // the step are outline too.
        { 12, 4,
            { "..............", "...oooooooo...", ".oo########oo.", ".oo########oo.", "...oooooooo...",
                ".............." } },
        { 5, 3, { ".......", "..ooo..", ".o###o.", "..ooo..", "......." } },
        { 3, 3, { ".....", ".ooo.", ".o#o.", ".ooo.", "....." } },
        { 1, 1, { "...", ".o.", "..." } },
    };
    for (const auto& c : cases) {
        for (const bool swapped : { false, true }) {
            auto bitmap = MakeBitmap(16, 10);
            if (swapped)
                bitmap->Canvas().Ellipse(2 + c.width, 2 + c.height, 2, 2);
            else
                bitmap->Canvas().Ellipse(2, 2, 2 + c.width, 2 + c.height);
            // The art starts one pixel outside the box, at (1, 1), to match the margin in the
            // table. The check after it covers the rest of the bitmap.
            EXPECT_EQ(Art(*bitmap, Rect(1, 1, 3 + c.width, 3 + c.height)), c.art)
                << c.width << "x" << c.height << (swapped ? " swapped" : "");
            EXPECT_EQ(ChangedOutside(*bitmap, Rect(2, 2, 2 + c.width, 2 + c.height)), 0);
        }
    }
}

TEST(Shapes, EllipseOnALargerBitmapStaysInItsBox)
{
    auto bitmap = MakeBitmap(43, 18);
    bitmap->Canvas().Ellipse(7, 6, 13, 12);
    // This is the 6 by 6 shape from the table above moved to (7, 6), so its top row covers columns
    // 8 to 11. The last row of points lies just outside each side of the box.
    const struct {
        int x, y;
        TColor color;
    } pixels[] = {
        { 7, 6, kBack }, { 12, 6, kBack }, { 7, 11, kBack }, { 12, 11, kBack }, // corners
        { 8, 6, kPen }, { 11, 6, kPen }, { 7, 7, kPen }, { 12, 10, kPen }, { 9, 11, kPen },
        { 8, 7, kBrush }, { 11, 10, kBrush }, { 9, 8, kBrush },
        { 13, 8, kBack }, { 6, 8, kBack }, { 9, 12, kBack }, { 9, 5, kBack },
    };
    for (const auto& p : pixels)
        EXPECT_EQ(ColorAt(*bitmap, p.x, p.y), p.color) << p.x << "," << p.y;
    EXPECT_EQ(ChangedOutside(*bitmap, Rect(7, 6, 13, 12)), 0);
}

TEST(Shapes, RoundRectCutsItsCornersSymmetrically)
{
    auto bitmap = MakeBitmap(43, 18);
    bitmap->Canvas().RoundRect(1, 1, 42, 17, 9, 9);
    // The corners are quarters of a 9 by 9 ellipse with radius 4.5. In the top row, 4 above the
    // corner's centre, pixels up to 2 sideways are inside, so the outline starts at column 3. One
    // row down the reach is 3 and it starts at column 2.
    const struct {
        int x, y;
        TColor color;
    } pixels[] = {
        { 1, 1, kBack }, { 2, 1, kBack }, { 1, 2, kBack }, // cut corner
        { 3, 1, kPen }, { 5, 1, kPen }, { 21, 1, kPen }, { 2, 2, kPen }, { 1, 3, kPen }, { 1, 8, kPen },
        { 3, 2, kBrush }, { 2, 3, kBrush }, { 21, 8, kBrush },
        { 41, 16, kBack }, { 39, 16, kPen }, { 41, 8, kPen }, { 40, 15, kPen }, { 39, 15, kBrush },
        { 0, 8, kBack }, { 42, 8, kBack }, { 21, 0, kBack }, { 21, 17, kBack },
    };
    for (const auto& p : pixels)
        EXPECT_EQ(ColorAt(*bitmap, p.x, p.y), p.color) << p.x << "," << p.y;
    // The box covers columns 1 to 41 and rows 1 to 16, so column x mirrors to 42 - x and row y to
    // 17 - y. The margins mirror onto each other as well. The assertions stop at the first
    // mismatch instead of reporting hundreds.
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 43; ++x) {
            ASSERT_EQ(ColorAt(*bitmap, x, y), ColorAt(*bitmap, 42 - x, y)) << x << "," << y;
            ASSERT_EQ(ColorAt(*bitmap, x, y), ColorAt(*bitmap, x, 17 - y)) << x << "," << y;
        }
}

TEST(Shapes, RoundRectCornersRunFromNoneToTheWholeEllipse)
{
    // The box is 11 by 7. A corner ellipse of no size, or only one pixel wide, cuts nothing off
    // and leaves a rectangle. One of 11 by 7 fills the box, and 40 by 40 must be limited to the
    // box and give the same ellipse.
    const struct {
        int w, h;
        std::function<void(TCanvas&)> same;
    } cases[] = {
        { 0, 0, [](TCanvas& c) { c.Rectangle(1, 2, 12, 9); } },
        { 1, 5, [](TCanvas& c) { c.Rectangle(1, 2, 12, 9); } },
        { 11, 7, [](TCanvas& c) { c.Ellipse(1, 2, 12, 9); } },
        { 40, 40, [](TCanvas& c) { c.Ellipse(1, 2, 12, 9); } },
    };
    for (const auto& c : cases) {
        auto rounded = MakeBitmap(14, 11);
        auto expected = MakeBitmap(14, 11);
        rounded->Canvas().RoundRect(1, 2, 12, 9, c.w, c.h);
        c.same(expected->Canvas());
        EXPECT_EQ(Art(*rounded, Rect(0, 0, 14, 11)), Art(*expected, Rect(0, 0, 14, 11))) << c.w << "x" << c.h;
    }
}

TEST(Shapes, FillRectUsesTheBrushColourEvenWhenTheBrushIsClear)
{
    auto bitmap = MakeBitmap(6, 4);
    // For Rectangle a clear brush leaves the inside alone, but FillRect looks only at the brush
    // colour. No 'o' may appear either, since FillRect draws no outline.
    bitmap->Canvas().Brush.Style = bsClear;
    bitmap->Canvas().FillRect(Rect(1, 1, 4, 3));
    EXPECT_EQ(Art(*bitmap, Rect(0, 0, 6, 4)), (std::vector<std::string> { "......", ".###..", ".###..", "......" }));
}

// --- Pixels -----------------------------------------------------------------

TEST(Pixels, WrittenPixelsAreBlueGreenRedAndAnOpaqueFourthByte)
{
    auto bitmap = MakeBitmap(4, 2);
    // With the fourth byte at zero, a write that sets it to 0xFF can be told apart from a pixel
    // that was never touched, such as (3, 0).
    Paint(*bitmap, kBack, 0x00);
    TCanvas& canvas = bitmap->Canvas();
    canvas.SetPixel(1, 0, RGB(1, 2, 3));
    // A system colour must be resolved before it is stored: clBtnFace is RGB(212, 208, 200) and
    // lands in memory as 200, 208, 212.
    canvas.SetPixel(2, 0, clBtnFace);
    canvas.Brush.Color = clBtnShadow;
    canvas.FillRect(Rect(0, 1, 2, 2));
    EXPECT_EQ(BytesAt(*bitmap, 1, 0), (Bytes { 3, 2, 1, 0xFF }));
    EXPECT_EQ(BytesAt(*bitmap, 2, 0), (Bytes { 200, 208, 212, 0xFF }));
    EXPECT_EQ(BytesAt(*bitmap, 1, 1), (Bytes { 128, 128, 128, 0xFF }));
    EXPECT_EQ(BytesAt(*bitmap, 3, 0), (Bytes { 30, 20, 10, 0x00 }));
    EXPECT_EQ(canvas.Pixel(2, 0), RGB(212, 208, 200));
    // Column 4 is the first one past the width of 4. Reading outside the image gives clNone and
    // doesn't raise.
    EXPECT_EQ(canvas.Pixel(4, 0), clNone);
    EXPECT_EQ(canvas.Pixel(0, -1), clNone);
}

TEST(Pixels, DefaultCanvasDrawsNothingAndReadsNothing)
{
    TCanvas canvas;
    canvas.Rectangle(0, 0, 10, 10);
    canvas.Ellipse(0, 0, 10, 10);
    canvas.TextOut(0, 0, "text");
    canvas.SetPixel(0, 0, clRed);
    // The source has a real size, so Draw can't return early merely because there is nothing to
    // copy.
    TBitmap bitmap;
    bitmap.SetSize(2, 2);
    canvas.Draw(0, 0, bitmap);
    EXPECT_EQ(canvas.Pixel(0, 0), clNone);
    EXPECT_TRUE(canvas.ClipRect().IsEmpty());
}

// Every drawing call stays inside the clip rectangle of a canvas whose origin
// lies inside the image.
TEST(Pixels, DrawingIsClippedToTheClipRectangle)
{
    auto source = MakeBitmap(40, 40);
    Paint(*source, clYellow);
    // Each call reaches beyond the clip rectangle, so an operation that ignored clipping would
    // change pixels outside it.
    const struct {
        const char* name;
        std::function<void(TCanvas&)> draw;
    } cases[] = {
        { "FillRect", [](TCanvas& c) { c.FillRect(Rect(-50, -50, 50, 50)); } },
        { "Rectangle", [](TCanvas& c) { c.Rectangle(-3, -2, 20, 20); } },
        { "Ellipse", [](TCanvas& c) { c.Ellipse(-30, -30, 40, 40); } },
        { "RoundRect", [](TCanvas& c) { c.RoundRect(-10, -10, 20, 20, 8, 8); } },
        { "SetPixel",
            [](TCanvas& c) {
                for (int y = -10; y < 20; ++y)
                    for (int x = -10; x < 20; ++x)
                        c.SetPixel(x, y, clWhite);
            } },
        { "TextOut", [](TCanvas& c) { c.TextOut(-4, -3, "WWWWWWWW"); } },
        { "CopyRect", [&](TCanvas& c) { c.CopyRect(Rect(-20, -20, 20, 20), source->Canvas(), Rect(0, 0, 40, 40)); } },
        { "Draw", [&](TCanvas& c) { c.Draw(-20, -20, *source); } },
        { "StretchDraw", [&](TCanvas& c) { c.StretchDraw(Rect(-20, -20, 60, 60), *source); } },
    };
    // Canvas (-2, -1)-(6, 4) is image (8, 4)-(16, 9).
    const QRect device(8, 4, 8, 5);
    for (const auto& c : cases) {
        // Each case gets a fresh image, otherwise pixels from an earlier call would count for a
        // later one.
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(QColor(10, 20, 30));
        // The clip rectangle is given in canvas coordinates, relative to the origin. Its left edge
        // -2 plus 10 is image column 8, and its top edge -1 plus 5 is row 4.
        TCanvas canvas(&image, { 10, 5 }, Rect(-2, -1, 6, 4));
        canvas.Brush.Color = clBlue;
        canvas.Font.SetColor(clWhite);
        c.draw(canvas);
        int inside = 0, outside = 0;
        // Both counts matter: the outside count finds spills, and the inside count catches a call
        // that clips everything away and would otherwise pass.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                (device.contains(x, y) ? inside : outside) += image.pixel(x, y) != qRgb(10, 20, 30);
        EXPECT_GT(inside, 0) << c.name;
        EXPECT_EQ(outside, 0) << c.name;
    }
}

TEST(Pixels, CopyRectCopiesAllFourBytes)
{
    auto source = MakeBitmap(8, 6);
    // The first byte, x * 16 + y, differs for each pixel, so a copy shifted by a row or column
    // shows up. The fourth byte stays well below 0xFF, so a copy that forced it to opaque would
    // fail.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = source->ScanLine(y) + 4 * x;
            p[0] = uint8_t(x * 16 + y);
            p[1] = uint8_t(200 - x);
            p[2] = uint8_t(y * 30);
            p[3] = uint8_t(0x10 + x + y);
        }
    auto dest = MakeBitmap(10, 10);
    // Source and destination are both 4 by 3, so nothing is scaled. Destination (3, 2) comes from
    // source (1, 1), hence the offsets of 2 and 1 in the comparison.
    dest->Canvas().CopyRect(Rect(3, 2, 7, 5), source->Canvas(), Rect(1, 1, 5, 4));
    for (int y = 2; y < 5; ++y)
        for (int x = 3; x < 7; ++x)
            EXPECT_EQ(BytesAt(*dest, x, y), BytesAt(*source, x - 2, y - 1)) << x << "," << y;
    EXPECT_EQ(ChangedOutside(*dest, Rect(3, 2, 7, 5)), 0);

    // A larger destination repeats each source pixel.
    auto doubled = MakeBitmap(4, 4);
    // Two by two source pixels fill four by four. Destination columns 0 and 1 read source column
    // 2, and columns 2 and 3 read column 3, with no blending in between.
    doubled->Canvas().CopyRect(Rect(0, 0, 4, 4), source->Canvas(), Rect(2, 3, 4, 5));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(BytesAt(*doubled, x, y), BytesAt(*source, 2 + x / 2, 3 + y / 2)) << x << "," << y;
}

TEST(Pixels, DrawCopiesExactlyAndSkipsTheTransparentColour)
{
    auto picture = MakeBitmap(3, 2);
    picture->Canvas().SetPixel(0, 0, kPen);
    picture->Canvas().SetPixel(2, 0, kBrush);
    picture->Canvas().SetPixel(1, 1, kPen);
    // The bottom-left pixel keeps the background colour, so a transparent
    // picture shows the destination there.
    auto dest = MakeBitmap(6, 4);
    Paint(*dest, clWhite);
    dest->Canvas().Draw(2, 1, *picture);
    EXPECT_EQ(ColorAt(*dest, 2, 1), kPen);
    EXPECT_EQ(ColorAt(*dest, 3, 1), kBack);
    EXPECT_EQ(ColorAt(*dest, 4, 1), kBrush);
    EXPECT_EQ(ColorAt(*dest, 2, 2), kBack);

    picture->SetTransparent(true);
    // The first Draw left background pixels in the destination. Without painting it white again,
    // skipped pixels would look just like copied ones.
    Paint(*dest, clWhite);
    dest->Canvas().Draw(2, 1, *picture);
    EXPECT_EQ(ColorAt(*dest, 2, 1), kPen);
    // This pixel comes from the top middle of the picture, so pixels are skipped by their colour
    // and not by their position.
    EXPECT_EQ(ColorAt(*dest, 3, 1), clWhite);
    EXPECT_EQ(ColorAt(*dest, 3, 2), kPen);
    EXPECT_EQ(ColorAt(*dest, 2, 2), clWhite);
}

TEST(Pixels, StretchDrawScalesAPictureWhateverItsFourthByte)
{
    auto picture = MakeBitmap(2, 2);
    // A scaler that read the zero fourth byte as alpha would make the picture vanish. A single
    // flat colour keeps the expected result the same whichever way neighbouring pixels are
    // blended.
    Paint(*picture, RGB(40, 160, 90), 0x00);
    auto dest = MakeBitmap(10, 8);
    dest->Canvas().StretchDraw(Rect(2, 1, 8, 5), *picture);
    for (int y = 1; y < 5; ++y)
        for (int x = 2; x < 8; ++x)
            EXPECT_EQ(ColorAt(*dest, x, y), RGB(40, 160, 90)) << x << "," << y;
    EXPECT_EQ(ChangedOutside(*dest, Rect(2, 1, 8, 5)), 0);
}

// --- Text -------------------------------------------------------------------

TEST(Text, TextIsDrawnInsideItsCellWithoutAntialiasing)
{
    // A face with bitmaps only and an outline face, which would be smoothed.
    for (const char* face : { "MS Sans Serif", "Tahoma" }) {
        // The clear brush must leave the black bitmap visible between the strokes, while the solid
        // one fills the whole text cell with blue.
        for (const TBrushStyle brush : { bsClear, bsSolid }) {
            TBitmap bitmap;
            bitmap.SetSize(60, 30);
            Paint(bitmap, clBlack);
            TCanvas& canvas = bitmap.Canvas();
            canvas.Font.SetName(face);
            canvas.Font.SetHeight(-13);
            canvas.Font.SetColor(clWhite);
            canvas.Brush.Style = brush;
            canvas.Brush.Color = clBlue;
            canvas.TextOut(5, 4, "Ab1");
            // The cell is measured with the same font settings that drew the text, so this also
            // ties TextWidth and TextHeight to what TextOut really covers.
            const TRect cell = Bounds(5, 4, canvas.TextWidth("Ab1"), canvas.TextHeight("Ab1"));
            const TColor background = brush == bsSolid ? clBlue : clBlack;
            int textPixels = 0, backgroundPixels = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 60; ++x) {
                    const TColor c = ColorAt(bitmap, x, y);
                    if (!cell.Contains({ x, y })) {
                        ASSERT_EQ(c, clBlack) << face << " " << x << "," << y;
                        continue;
                    }
                    // Only the text colour and the background may occur in the cell. Any shade
                    // between them would come from smoothed edges.
                    ASSERT_TRUE(c == clWhite || c == background) << face << " " << x << "," << y;
                    (c == clWhite ? textPixels : backgroundPixels)++;
                }
            // Without these lower limits an empty cell, or one filled entirely with the text
            // colour, would pass the loop above.
            EXPECT_GT(textPixels, 5) << face << " " << int(brush);
            EXPECT_GT(backgroundPixels, 5) << face << " " << int(brush);
        }
    }
}

TEST(Text, MeasuresGrowWithTheFont)
{
    // No image is attached to this canvas, so measuring text must not depend on having something
    // to draw on.
    TCanvas canvas;
    canvas.Font.SetName("MS Sans Serif");
    canvas.Font.SetHeight(-11);
    const int width = canvas.TextWidth("A");
    const int height = canvas.TextHeight("A");
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_EQ(canvas.TextWidth(""), 0);
    EXPECT_GT(canvas.TextWidth("AA"), width);
    // Read as UTF-8, A with diaeresis is one letter as wide as A.
    EXPECT_EQ(canvas.TextWidth("\xC3\x84"), width);
    canvas.Font.SetName("Tahoma");
    canvas.Font.SetHeight(-24);
    EXPECT_GT(canvas.TextWidth("A"), width);
    EXPECT_GT(canvas.TextHeight("A"), height);
}

// --- Bitmaps and pictures ---------------------------------------------------

TEST(Bitmaps, ResizingKeepsThePixelsThatStillFit)
{
    auto bitmap = MakeBitmap(3, 2);
    bitmap->Canvas().SetPixel(2, 1, kPen);
    bitmap->SetSize(5, 4);
    EXPECT_EQ(ColorAt(*bitmap, 2, 1), kPen);
    EXPECT_EQ(ColorAt(*bitmap, 0, 0), kBack);
    // Pixels gained by growing are black and opaque, not the old background colour.
    EXPECT_EQ(BytesAt(*bitmap, 4, 3), (Bytes { 0, 0, 0, 0xFF }));
    // The canvas follows the new size.
    EXPECT_EQ(bitmap->Canvas().ClipRect(), Rect(0, 0, 5, 4));
    // This pixel lies outside the former 3 by 2 size. It is written only if the canvas draws into
    // the resized image rather than the former one.
    bitmap->Canvas().SetPixel(4, 3, kBrush);
    EXPECT_EQ(ColorAt(*bitmap, 4, 3), kBrush);
    EXPECT_THROW(bitmap->ScanLine(4), Exception);
    EXPECT_THROW(bitmap->ScanLine(-1), Exception);

    TBitmap grown;
    // Setting one side at a time must end in the same state as setting both, including the image
    // behind it. Further down, one side of zero is enough for the bitmap to count as empty.
    grown.SetWidth(7);
    grown.SetHeight(3);
    EXPECT_EQ(grown.Width(), 7);
    EXPECT_EQ(grown.Height(), 3);
    EXPECT_EQ(grown.Image()->size(), QSize(7, 3));
    grown.SetSize(0, 3);
    EXPECT_TRUE(grown.Empty());
}

TEST(Bitmaps, CloneCopiesPixelsAndCanvasSettings)
{
    auto bitmap = MakeBitmap(4, 3);
    bitmap->SetTransparent(true);
    auto clone = bitmap->Clone();
    // Clone returns the base type. The cast proves that the copy is a real TBitmap, and the
    // assertion stops the test before a null pointer is used.
    auto* copy = dynamic_cast<TBitmap*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->Transparent());
    EXPECT_EQ(copy->Canvas().Pen.Color, kPen);
    // The fill uses the brush colour carried over from the original. It must reach only the copy's
    // own pixels, which the last two checks confirm.
    copy->Canvas().FillRect(Rect(0, 0, 4, 3));
    EXPECT_EQ(ColorAt(*copy, 1, 1), kBrush);
    EXPECT_EQ(ColorAt(*bitmap, 1, 1), kBack);
}

TEST(Pictures, ChangesAreAnnouncedAndAssignCopiesTheGraphic)
{
    TPicture picture;
    std::vector<TObject*> senders;
    picture.OnChange = [&](TObject* sender) { senders.push_back(sender); };
    auto bitmap = MakeBitmap(4, 3);
    // The picture takes ownership and the local pointer is null afterwards, so the bitmap is
    // reached through picture.Graphic() from here on.
    picture.SetGraphic(std::move(bitmap));
    EXPECT_EQ(picture.Width(), 4);
    EXPECT_EQ(senders, std::vector<TObject*> { &picture });

    TPicture copy;
    int copyChanges = 0;
    copy.OnChange = [&](TObject*) { ++copyChanges; };
    copy.Assign(picture);
    EXPECT_EQ(copyChanges, 1);
    ASSERT_NE(copy.Graphic(), nullptr);
    EXPECT_NE(copy.Graphic(), picture.Graphic());
    // Painting over the source after the assignment shows that the copy holds pixels of its own
    // and doesn't share the image.
    static_cast<TBitmap*>(picture.Graphic())->Canvas().FillRect(Rect(0, 0, 4, 3));
    EXPECT_EQ(ColorAt(*static_cast<TBitmap*>(copy.Graphic()), 0, 0), kBack);

    // Assigning an empty picture removes the graphic and still counts as a change, which brings
    // the total to two.
    copy.Assign(TPicture());
    EXPECT_EQ(copy.Graphic(), nullptr);
    EXPECT_EQ(copyChanges, 2);
}

// --- JPEG -------------------------------------------------------------------

struct Encoding {
    // The defaults describe a baseline colour file, so an empty pair of braces asks for that. The
    // order matters, since cases give the two values by position.
    bool progressive { false };
    bool gray { false };
};

// Left half red, right half blue (or a mid grey), one sample per pixel in
// every component so that the colours come back unblurred.
std::vector<uint8_t> EncodeJpeg(int width, int height, Encoding encoding)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // A null buffer makes libjpeg allocate the output with malloc and enlarge it as needed. The
    // pointer and size are final only after jpeg_finish_compress, and freeing the memory is left
    // to the caller.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = encoding.gray ? 1 : 3;
    info.in_color_space = encoding.gray ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults are derived from the input colour space, so that has to be set first. Quality,
    // sampling factors and the progressive script change these defaults and must come after this
    // call.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    // With full sampling a block covers 8 by 8 pixels in each component. In a 16 pixel wide
    // picture the colour edge at column 8 then falls between two blocks, and red and blue never
    // share one.
    for (int c = 0; c < info.num_components; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    if (encoding.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(width) * info.input_components);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop. The lines are
    // identical, so one row buffer is enough.
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < width; ++x) {
            if (encoding.gray)
                row[x] = 128;
            else {
                const bool left = x < width / 2;
                row[3 * x] = left ? 255 : 0;
                row[3 * x + 1] = 0;
                row[3 * x + 2] = left ? 0 : 255;
            }
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    // The data is copied before the malloc buffer is freed, so the caller gets an ordinary vector
    // with nothing to release.
    std::vector<uint8_t> data(buffer, buffer + size);
    std::free(buffer);
    jpeg_destroy_compress(&info);
    return data;
}

void ExpectNear(QRgb pixel, int r, int g, int b, const char* where)
{
    // JPEG is lossy, so colours may be off by up to 8. The fourth byte isn't part of the encoded
    // picture and must be exactly opaque.
    EXPECT_NEAR(qRed(pixel), r, 8) << where;
    EXPECT_NEAR(qGreen(pixel), g, 8) << where;
    EXPECT_NEAR(qBlue(pixel), b, 8) << where;
    EXPECT_EQ(qAlpha(pixel), 0xFF) << where;
}

TEST(Jpeg, DecodesBaselineProgressiveAndGrey)
{
    const struct {
        Encoding encoding;
        QRgb left, right;
    } cases[] = {
        { { false, false }, qRgb(255, 0, 0), qRgb(0, 0, 255) },
        { { true, false }, qRgb(255, 0, 0), qRgb(0, 0, 255) },
        { { false, true }, qRgb(128, 128, 128), qRgb(128, 128, 128) },
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> data = EncodeJpeg(16, 8, c.encoding);
        TJPEGImage jpeg;
        jpeg.LoadFromMemory(data.data(), data.size());
        EXPECT_EQ(jpeg.Width(), 16);
        EXPECT_EQ(jpeg.Height(), 8);
        EXPECT_EQ(jpeg.Progressive(), c.encoding.progressive);
        ASSERT_EQ(jpeg.Image()->size(), QSize(16, 8));
        // Read through the bytes: blue, green, red, fourth.
        const uint8_t* row = jpeg.Image()->constScanLine(3);
        const auto at = [row](int x) { return qRgba(row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]); };
        // Columns 2 and 13 lie well inside the halves 0 to 7 and 8 to 15, away from the colour
        // edge.
        ExpectNear(at(2), qRed(c.left), qGreen(c.left), qBlue(c.left), "left");
        ExpectNear(at(13), qRed(c.right), qGreen(c.right), qBlue(c.right), "right");

        auto clone = jpeg.Clone();
        EXPECT_EQ(static_cast<TJPEGImage*>(clone.get())->Progressive(), c.encoding.progressive);
        EXPECT_EQ(*clone->Image(), *jpeg.Image());
    }
}

// The same data with a frame header (baseline or progressive) that claims
// another size.
std::vector<uint8_t> WithFrameSize(std::vector<uint8_t> data, uint16_t width, uint16_t height)
{
    // The frame header holds the marker, a two-byte length and one byte of precision, then height
    // and width with the high byte first. Counted from the marker, height is at 5 and width at 7;
    // 4096 is stored as 0x10, 0x00. The bound i + 8 keeps the last write inside the data, and
    // without a match the data comes back unchanged.
    for (size_t i = 0; i + 8 < data.size(); ++i)
        if (data[i] == 0xFF && (data[i + 1] == 0xC0 || data[i + 1] == 0xC2)) {
            data[i + 5] = uint8_t(height >> 8);
            data[i + 6] = uint8_t(height);
            data[i + 7] = uint8_t(width >> 8);
            data[i + 8] = uint8_t(width);
            break;
        }
    return data;
}

long PeakResidentKiB()
{
    // On Linux ru_maxrss is in KiB and records the highest use so far. It never falls, so memory
    // that was taken and released again still shows in the difference.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(Jpeg, DamagedFramesAreRefusedBeforeTheyCostMemory)
{
    // A progressive file makes the decoder hold the coefficients of the whole picture. At 4096 by
    // 4096 with three components of two bytes each that would be 96 MiB, three times the growth of
    // 32 MiB allowed below.
    const std::vector<uint8_t> small = EncodeJpeg(16, 8, { true, false });
    const struct {
        const char* name;
        uint16_t width, height;
    } cases[] = {
        // Beyond the pixel bound: refused once the header is read.
        { "a frame of 65476 x 65496", 65476, 65496 },
        // Within the pixel bound, but its coefficient buffers exceed the
        // decoder's memory ceiling.
        { "a colour frame of 4096 x 4096", 4096, 4096 },
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> data = WithFrameSize(small, c.width, c.height);
        // The input stays under 1 KiB, so any large growth could come only from the size claimed
        // in the header.
        ASSERT_LT(data.size(), 1024u);
        const long before = PeakResidentKiB();
        TJPEGImage jpeg;
        EXPECT_THROW(jpeg.LoadFromMemory(data.data(), data.size()), Exception) << c.name;
        EXPECT_LT(PeakResidentKiB() - before, 32 * 1024) << c.name;
    }
}

TEST(Jpeg, UnreadableDataRaisesAndKeepsThePreviousPicture)
{
    const std::vector<uint8_t> good = EncodeJpeg(16, 8, {});
    // One object serves all the cases. Each failed load must leave the width at 16, so a decoder
    // that cleared the picture before it had a new one would be noticed.
    TJPEGImage jpeg;
    jpeg.LoadFromMemory(good.data(), good.size());

    const std::vector<uint8_t> huge = WithFrameSize(good, 60000, 60000);
    const std::string text = "this is not a picture";
    const std::vector<uint8_t> garbage = { 0xFF, 0xD8, 0xFF, 0x00, 0x13, 0x37, 0x00, 0x00, 0xFF, 0xD9 };
    // The table holds plain pointers into the vectors and the string above, which must therefore
    // live until the loop ends.
    const struct {
        const char* name;
        const uint8_t* data;
        size_t size;
    } cases[] = {
        { "nothing", nullptr, 0 },
        { "text", reinterpret_cast<const uint8_t*>(text.data()), text.size() },
        { "garbage after the start marker", garbage.data(), garbage.size() },
        { "a huge frame", huge.data(), huge.size() },
    };
    for (const auto& c : cases) {
        // Written out instead of using EXPECT_THROW because the message has to be examined too. A
        // load that succeeds runs on into ADD_FAILURE.
        try {
            jpeg.LoadFromMemory(c.data, c.size);
            ADD_FAILURE() << c.name << " decoded";
        } catch (const Exception& e) {
            EXPECT_FALSE(e.Message().empty()) << c.name;
        }
        EXPECT_EQ(jpeg.Width(), 16) << c.name;
    }
}

TEST(Jpeg, EveryTruncationDecodesOrRaises)
{
    for (const bool progressive : { false, true }) {
        const std::vector<uint8_t> data = EncodeJpeg(16, 8, { progressive, false });
        // Runs through each proper prefix, from no bytes to all but the last. A cut picture may
        // still decode, but then it must have its full size; otherwise only an Exception is
        // accepted, and another exception type fails the test.
        for (size_t size = 0; size < data.size(); ++size) {
            // A new object for each length ensures that the size checked below can't come from an
            // earlier, longer-lived picture.
            TJPEGImage jpeg;
            try {
                jpeg.LoadFromMemory(data.data(), size);
                EXPECT_EQ(jpeg.Image()->size(), QSize(16, 8)) << size;
            } catch (const Exception&) {
            }
        }
    }
}

} // namespace
