// Painting a window a band of rows at a time: the control paints its rows,
// its windowless children paint on top, and the band reaches the screen.

#include "platform/controls.h"
#include "platform/controls/qt_bridge.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

const QImage& TWinControl::PaintBuffer(const TRect& area)
{
    return PaintBuffer(area, m_widget ? m_widget->devicePixelRatioF() : 1.0);
}

const QImage& TWinControl::PaintBuffer(const TRect&, double scale)
{
    const int w = std::max(1, ClientWidth()), h = std::max(1, ClientHeight());
    const int pw = std::max(1, ToDevicePixels(w, scale)), ph = std::max(1, ToDevicePixels(h, scale));
    if (!m_buffer || m_buffer->width() != pw || m_buffer->height() != ph)
        m_buffer = std::make_unique<QImage>(pw, ph, QImage::Format_RGB32);
    PaintRows(*m_buffer, 0, h, scale);
    return *m_buffer;
}

void TWinControl::PaintRows(QImage& target, int top, int bottom, double scale)
{
    // Children may move or vanish while painting; keep them alive by weak reference.
    std::vector<TWeak<TControl>> children(m_controls.begin(), m_controls.end());
    const TRect rows = Rect(0, top, std::max(1, ClientWidth()), bottom);
    const TPoint origin { 0, -top };
    m_canvas = TCanvas(&target, origin, rows, scale);
    m_canvas.Font = Font();
    Paint();
    for (auto& child : children) {
        auto* graphic = dynamic_cast<TGraphicControl*>(child.Get());
        if (graphic && graphic->Visible() && graphic->Parent() == this)
            graphic->PaintOn(TCanvas(&target, origin, rows, scale));
    }
    m_canvas = TCanvas(&target, origin, rows, scale);
    PaintFocusMark();
    m_canvas = TCanvas();
}

int TWinControl::RowsAroundChildren(int row, bool down, int align) const
{
    // A windowless child keeps, at its first paint, what lies beneath it, so
    // a band must never end inside one.
    for (bool moved = true; moved;) {
        if (row <= 0)
            return 0;
        moved = false;
        for (const TControl* child : m_controls) {
            if (!child->Visible() || dynamic_cast<const TWinControl*>(child) || row <= child->Top()
                || row >= child->Top() + child->Height())
                continue;
            row = down ? child->Top() + child->Height() : child->Top();
            moved = true;
        }
        const int aligned = down ? (row + align - 1) / align * align : row / align * align;
        moved = moved || aligned != row;
        row = aligned;
    }
    return row;
}


namespace {

// A window is painted a band of rows at a time into one buffer that all
// windows share, so that none holds a back buffer of its own size: painted
// whole, a maximized main window alone would take 5 MB.
constexpr int kBandPixels = 32 * 1024;

// The fewest logical rows that make whole device rows at this scale, so that
// the bands meet without a seam; 0 when no small number does, and the
// window is painted in one piece.
int RowAlignment(double scale)
{
    for (int rows = 1; rows <= 64; ++rows) {
        const double device = rows * scale;
        if (std::abs(device - std::round(device)) < 1e-6)
            return rows;
    }
    return 0;
}

// The one buffer that every window's bands go through. It grows to the
// largest band asked for and stays.
class BandBuffer {
public:
    static BandBuffer& The()
    {
        static BandBuffer buffer;
        return buffer;
    }

    QImage& AtLeast(int width, int height)
    {
        if (m_image.width() < width || m_image.height() < height)
            m_image = QImage(std::max(width, m_image.width()), std::max(height, m_image.height()),
                QImage::Format_RGB32);
        return m_image;
    }

private:
    QImage m_image {};
};

} // namespace

void PaintBanded(TWinControl* control, QPainter& painter, const QRect& area, double scale)
{
    const int height = std::max(1, control->ClientHeight());
    const int deviceWidth = std::max(1, ToDevicePixels(std::max(1, control->ClientWidth()), scale));
    const int align = RowAlignment(scale);
    const int rowsPerBand
        = align == 0 ? height : std::max(align, int(kBandPixels / deviceWidth / scale) / align * align);
    int top = align == 0 ? 0 : control->RowsAroundChildren(std::max(0, area.top()), false, align);
    const int end = std::min(height, area.bottom() + 1);
    while (top < end) {
        const int bottom
            = std::min(height, align == 0 ? height : control->RowsAroundChildren(top + rowsPerBand, true, align));
        const int deviceTop = ToDevicePixels(top, scale);
        const int deviceRows = std::max(1, ToDevicePixels(bottom, scale) - deviceTop);
        QImage& band = BandBuffer::The().AtLeast(deviceWidth, deviceRows);
        control->PaintRows(band, top, bottom, scale);
        // A view of the band's used part that says it holds device pixels
        // reaches the screen pixel for pixel.
        QImage view(band.constBits(), deviceWidth, deviceRows, band.bytesPerLine(), band.format());
        view.setDevicePixelRatio(scale);
        painter.drawImage(QPointF(0, top), view);
        top = bottom;
    }
}

void BufferedWidget::paintEvent(QPaintEvent* event)
{
    const QRect area = event->rect();
    const QRect before = geometry();
    SafeInvoke([&] {
        QPainter painter(this);
        painter.setClipRect(area);
        PaintBanded(m_control, painter, area, devicePixelRatioF());
    });
    // A control may move itself while it paints (the board image centres
    // itself); the toolkit drops what it would repaint during a paint, so ask
    // again for the whole of it once this paint is done.
    if (geometry() != before)
        QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
}
