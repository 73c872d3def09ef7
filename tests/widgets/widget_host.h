#pragma once

// A windowed parent for the widgets under test: it paints them into its back
// buffer, where their pixels are read, and passes them the mouse clicks that
// the headless platform delivers to it.

#include "platform/controls.h"
#include "platform/graphics.h"

#include <QImage>
#include <QPoint>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace widget_test {

// The colours of a jumper with its default properties on a plain parent.
constexpr TColor kFace = clBtnFace;
constexpr TColor kEdge = clBlack;
constexpr TColor kBody = clGray;
constexpr TColor kShunt = clMaroon;
constexpr TColor kPin = clYellow;

// Pixels as the program names its colours; system colours resolved.
inline TColor Rgb(TColor color) { return ColorToRGB(color); }

inline std::string ColorName(TColor color)
{
    char text[32];
    std::snprintf(text, sizeof text, "RGB(%u,%u,%u)", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}

// Owns a parent control (a plain windowed control unless the test brings
// another kind) and the widgets created on it.
class Host {
public:
    explicit Host(std::unique_ptr<TWinControl> parent = nullptr)
        : m_parent(parent ? std::move(parent) : std::make_unique<TWinControl>(nullptr))
    {
        m_parent->SetBounds(0, 0, 160, 160);
        m_parent->SetVisible(true);
    }

    TWinControl& Parent() { return *m_parent; }

    // Creates a widget owned and parented by the host at (left, top).
    template <typename T>
    T* Add(int left = 10, int top = 10)
    {
        auto* widget = new T(m_parent.get());
        widget->SetLeft(left);
        widget->SetTop(top);
        widget->SetParent(m_parent.get());
        return widget;
    }

    // Paints the parent with all its widgets, as the window system would.
    void Paint() { m_image = m_parent->PaintBuffer(m_parent->ClientRect()).copy(); }

    // A pixel of the last paint, relative to the control's top-left corner.
    TColor PixelOf(const TControl& control, int x, int y) const
    {
        const QRgb p = m_image.pixel(control.Left() + x, control.Top() + y);
        return RGB(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)));
    }

    const QImage& Image() const { return m_image; }

    void Click(const TControl& control, int x = 5, int y = 5)
    {
        QTest::mouseClick(m_parent->Handle(), Qt::LeftButton, {}, At(control, x, y));
    }

    // Two presses in quick succession: the second one arrives as a double click.
    void DoubleClick(const TControl& control)
    {
        QWidget* window = m_parent->Handle();
        const QPoint at = At(control, 5, 5);
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        QTest::mouseDClick(window, Qt::LeftButton, {}, at);
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    }

    // Pressed over the control, released in the parent beside it.
    void PressAndSlideOff(const TControl& control)
    {
        QWidget* window = m_parent->Handle();
        QTest::mousePress(window, Qt::LeftButton, {}, At(control, 5, 5));
        QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(control.Left() + control.Width() + 3, control.Top() + 5));
    }

private:
    static QPoint At(const TControl& control, int x, int y) { return QPoint(control.Left() + x, control.Top() + y); }

    std::unique_ptr<TWinControl> m_parent;
    QImage m_image;
};

struct ExpectedPixel {
    int x;
    int y;
    TColor color;
};

// Counts the repaints a widget asks for.
template <typename Widget>
class RepaintProbe : public Widget {
public:
    using Widget::Widget;
    void Invalidate() override
    {
        ++requests;
        Widget::Invalidate();
    }
    int requests { 0 };
};

// Checks a table of pixels against the last paint of a control.
inline void ExpectPixels(const Host& host, const TControl& control, const std::vector<ExpectedPixel>& table)
{
    for (const ExpectedPixel& expected : table)
        EXPECT_EQ(ColorName(host.PixelOf(control, expected.x, expected.y)), ColorName(Rgb(expected.color)))
            << "at (" << expected.x << ", " << expected.y << ")";
}

} // namespace widget_test
