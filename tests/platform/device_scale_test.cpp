// Drawing on surfaces finer than the logical grid: a canvas of scale s draws
// every shape at the device's resolution and still in its logical place.

#include "platform/graphics.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr TColor kBack = RGB(10, 20, 30);
constexpr TColor kPen = RGB(255, 0, 0);
constexpr TColor kBrush = RGB(0, 0, 200);

TColor DeviceColor(const TBitmap& bitmap, int x, int y)
{
    const uint8_t* p = bitmap.ScanLine(y) + 4 * x;
    return RGB(p[2], p[1], p[0]);
}

std::unique_ptr<TBitmap> MakeBitmap(int width, int height, double scale)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetScale(scale);
    bitmap->SetSize(width, height);
    bitmap->Canvas().Brush.Color = kBack;
    bitmap->Canvas().FillRect(Rect(0, 0, width, height));
    bitmap->Canvas().Pen.Color = kPen;
    bitmap->Canvas().Brush.Color = kBrush;
    return bitmap;
}

// The rows of ink (anything but the background) of a device picture.
TRect InkBounds(const TBitmap& bitmap, TColor background)
{
    TRect ink { bitmap.PixelWidth(), bitmap.PixelHeight(), 0, 0 };
    for (int y = 0; y < bitmap.PixelHeight(); ++y)
        for (int x = 0; x < bitmap.PixelWidth(); ++x)
            if (DeviceColor(bitmap, x, y) != background)
                ink = { std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x + 1),
                    std::max(ink.Bottom, y + 1) };
    return ink;
}

struct Drawing {
    const char* name;
    std::function<void(TCanvas&)> draw;
};

const std::vector<Drawing>& BlockDrawings()
{
    static const std::vector<Drawing> drawings {
        { "rectangle", [](TCanvas& c) { c.Rectangle(1, 1, 9, 7); } },
        { "outline only",
            [](TCanvas& c) {
                c.Brush.Style = bsClear;
                c.Rectangle(2, 1, 8, 6);
            } },
        { "dashed outline",
            [](TCanvas& c) {
                c.Pen.Style = psDash;
                c.Rectangle(0, 0, 10, 8);
            } },
        { "bevel",
            [](TCanvas& c) {
                TRect r = Rect(1, 2, 9, 8);
                Frame3D(c, r, kPen, kBrush);
            } },
        { "pixels",
            [](TCanvas& c) {
                c.SetPixel(0, 0, kPen);
                c.SetPixel(9, 7, kBrush);
            } },
        { "copy from a bitmap of the same scale",
            [](TCanvas& c) {
                auto source = MakeBitmap(4, 3, c.Scale());
                source->Canvas().Rectangle(0, 0, 4, 3);
                c.CopyRect(Rect(3, 2, 7, 5), source->Canvas(), Rect(0, 0, 4, 3));
            } },
    };
    return drawings;
}

} // namespace

TEST(DeviceScale, WholeScalesDrawEachLogicalPixelAsABlock)
{
    for (const Drawing& drawing : BlockDrawings()) {
        auto one = MakeBitmap(10, 8, 1.0);
        auto two = MakeBitmap(10, 8, 2.0);
        drawing.draw(one->Canvas());
        drawing.draw(two->Canvas());
        ASSERT_EQ(two->PixelWidth(), 20);
        ASSERT_EQ(two->PixelHeight(), 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(DeviceColor(*two, x, y), DeviceColor(*one, x / 2, y / 2))
                    << drawing.name << " at device " << x << "," << y;
        // Reading a logical pixel gives what was drawn there.
        EXPECT_EQ(two->Canvas().Pixel(1, 1), one->Canvas().Pixel(1, 1)) << drawing.name;
    }
}

TEST(DeviceScale, EllipsesAreRasterisedAtTheDeviceResolution)
{
    auto one = MakeBitmap(16, 12, 1.0);
    auto two = MakeBitmap(16, 12, 2.0);
    one->Canvas().Ellipse(2, 1, 14, 11);
    two->Canvas().Ellipse(2, 1, 14, 11);
    // The same box, twice as many pixels across it.
    EXPECT_EQ(InkBounds(*two, kBack), Rect(4, 2, 28, 22));
    // The pen is one logical pixel wide: two device rows at the top.
    EXPECT_EQ(DeviceColor(*two, 16, 2), kPen);
    EXPECT_EQ(DeviceColor(*two, 16, 3), kPen);
    EXPECT_EQ(DeviceColor(*two, 16, 4), kBrush);
    // Not the small picture blown up: the curve has finer steps.
    int differing = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            differing += DeviceColor(*two, x, y) != DeviceColor(*one, x / 2, y / 2);
    EXPECT_GT(differing, 0);
}

TEST(DeviceScale, FractionalScalesLeaveNoGapsBetweenNeighbours)
{
    for (const double scale : { 1.25, 1.5 }) {
        auto bitmap = MakeBitmap(13, 7, scale);
        EXPECT_EQ(bitmap->PixelWidth(), ToDevicePixels(13, scale));
        EXPECT_EQ(bitmap->PixelHeight(), ToDevicePixels(7, scale));
        // Logical columns in two colours by turns, and a framed box over them.
        TCanvas& canvas = bitmap->Canvas();
        for (int x = 0; x < 13; ++x) {
            canvas.Brush.Color = x % 2 ? kPen : kBrush;
            canvas.FillRect(Rect(x, 0, x + 1, 7));
        }
        for (int y = 0; y < bitmap->PixelHeight(); ++y)
            for (int x = 0; x < bitmap->PixelWidth(); ++x)
                ASSERT_NE(DeviceColor(*bitmap, x, y), kBack) << scale << " at device " << x << "," << y;
        // Every logical column is at least one device pixel wide.
        int columns = 1;
        for (int x = 1; x < bitmap->PixelWidth(); ++x)
            columns += DeviceColor(*bitmap, x, 0) != DeviceColor(*bitmap, x - 1, 0);
        EXPECT_EQ(columns, 13) << scale;
    }
}

TEST(DeviceScale, TextIsSetAtTheScaledSizeWithItsOwnSpacing)
{
    // A face with bitmaps only at a few sizes and an outline face.
    for (const char* face : { "MS Sans Serif", "Tahoma" }) {
        TRect ink[2];
        int widths[2];
        for (int i = 0; i < 2; ++i) {
            auto bitmap = MakeBitmap(60, 20, i + 1.0);
            TCanvas& canvas = bitmap->Canvas();
            canvas.Font.SetName(face);
            canvas.Font.SetSize(8);
            canvas.Font.SetColor(clWhite);
            canvas.Brush.Style = bsClear;
            canvas.TextOut(2, 2, "Next");
            ink[i] = InkBounds(*bitmap, kBack);
            widths[i] = canvas.TextWidth("Next");
        }
        ASSERT_GT(ink[0].Height(), 4) << face;
        const double taller = double(ink[1].Height()) / ink[0].Height();
        const double wider = double(ink[1].Width()) / ink[0].Width();
        EXPECT_GT(taller, 1.6) << face;
        EXPECT_LT(taller, 2.4) << face;
        EXPECT_GT(wider, 1.6) << face;
        EXPECT_LT(wider, 2.4) << face;
        // Measured in logical pixels, the text stays about as wide.
        EXPECT_NEAR(widths[1], widths[0], widths[0] / 4.0 + 1) << face;
        // The text starts where it was put.
        EXPECT_NEAR(ink[1].Left, 2 * ink[0].Left, 2) << face;
    }
}

TEST(DeviceScale, APhotographIsFilteredOnceForEachSize)
{
    // Black on the left half, white on the right.
    QImage source(8, 4, QImage::Format_RGB32);
    source.fill(Qt::white);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.setPixel(x, y, qRgb(0, 0, 0));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(source.save(&buffer, "JPEG", 100));
    TJPEGImage photo;
    photo.LoadFromMemory(reinterpret_cast<const uint8_t*>(data.constData()), std::size_t(data.size()));

    auto dest = MakeBitmap(8, 4, 2.0);
    dest->Canvas().Draw(0, 0, photo);
    const QImage* scaled = photo.ScaledCopy(16, 8);
    ASSERT_NE(scaled, nullptr);
    dest->Canvas().Draw(0, 0, photo);
    EXPECT_EQ(photo.ScaledCopy(16, 8), scaled);
    // Smooth: between the halves lie greys, not just black and white.
    int greys = 0;
    for (int x = 0; x < 16; ++x) {
        const int level = GetRValue(DeviceColor(*dest, x, 4));
        greys += level > 60 && level < 200;
    }
    EXPECT_GT(greys, 0);
    // A bitmap may change at any time, so it keeps no copy.
    TBitmap bitmap;
    bitmap.SetSize(8, 4);
    EXPECT_EQ(bitmap.ScaledCopy(16, 8), nullptr);
}
