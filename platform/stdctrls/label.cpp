#include "platform/stdctrls.h"

namespace {

// "&" marks the underlined letter and "&&" stands for "&"; the marker itself
// takes no room.
std::string ShownText(std::string_view caption)
{
    std::string shown;
    shown.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

// Measured with the same canvas code that paints, so a label sized here fits
// exactly what its Paint draws.
TPoint TextExtent(const TFont& font, std::string_view text)
{
    TCanvas canvas;
    canvas.Font = font;
    return { canvas.TextWidth(text), canvas.TextHeight(text) };
}

} // namespace

TLabel::TLabel(TComponent* owner)
    : TGraphicControl(owner)
{
    SetControlStyle(ControlStyle() | csOpaque | csReplicatable);
    SetBounds(Left(), Top(), 65, 17);
}

TAccessibleInfo TLabel::Describe() const
{
    return { arStaticText, AccessibleName().empty() ? ShownText(Caption()) : AccessibleName(), {} };
}

void TLabel::SetAutoSize(bool value)
{
    if (m_autoSize == value)
        return;
    m_autoSize = value;
    AdjustSize();
}

void TLabel::SetAlignment(TAlignment value)
{
    if (m_alignment == value)
        return;
    m_alignment = value;
    Invalidate();
}

void TLabel::SetTransparent(bool value)
{
    if (m_transparent == value)
        return;
    m_transparent = value;
    SetControlStyle(value ? ControlStyle() & ~uint32_t(csOpaque) : ControlStyle() | csOpaque);
    Invalidate();
}

void TLabel::FontChanged()
{
    AdjustSize();
    Invalidate();
}

void TLabel::CaptionChanged()
{
    AdjustSize();
    Invalidate();
}

void TLabel::AdjustSize()
{
    if (!m_autoSize)
        return;
    // An empty label keeps the height of a line, as if it held a space.
    std::string text = ShownText(Caption());
    if (text.empty())
        text.push_back(' ');
    const TPoint extent = TextExtent(Font(), text);

    int left = Left();
    int width = Width();
    int height = Height();
    switch (Align()) {
    case alTop:
    case alBottom:
        height = extent.Y;
        break;
    case alLeft:
    case alRight:
        width = extent.X;
        break;
    case alClient:
        return;
    case alNone:
        width = extent.X;
        height = extent.Y;
        if (m_alignment == taRightJustify)
            left += Width() - width;
        else if (m_alignment == taCenter)
            left += (Width() - width) / 2;
        break;
    }
    SetBounds(left, Top(), width, height);
}

void TLabel::Paint()
{
    TCanvas& canvas = Canvas();
    if (!m_transparent) {
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = ColorToRGB(Parent() ? Parent()->Color() : Color());
        canvas.FillRect(ClientRect());
    }
    const std::string text = ShownText(Caption());
    if (text.empty())
        return;
    canvas.Brush.Style = bsClear;
    canvas.Font = Font();
    const int textWidth = canvas.TextWidth(text);
    int x = 0;
    if (m_alignment == taRightJustify)
        x = Width() - textWidth;
    else if (m_alignment == taCenter)
        x = (Width() - textWidth) / 2;
    if (Enabled()) {
        canvas.TextOut(x, 0, text);
        return;
    }
    // Disabled text looks engraved: a highlight one pixel down and right
    // beneath the text in shadow colour.
    canvas.Font.SetColor(clBtnHighlight);
    canvas.TextOut(x + 1, 1, text);
    canvas.Font.SetColor(clBtnShadow);
    canvas.TextOut(x, 0, text);
}
