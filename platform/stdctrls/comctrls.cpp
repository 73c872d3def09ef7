#include "platform/comctrls.h"

#include "platform/core/rtf_reader.h"
#include "platform/graphics/qt_font.h"

#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

namespace {

// Gap between neighbouring panels and above them.
constexpr int kPanelGap = 2;
// Room between a panel's edge and its text.
constexpr int kPanelMargin = 2;

QTextEdit* TextEditOf(const TRichEdit* edit) { return static_cast<QTextEdit*>(edit->Handle()); }

// The text cut to fit the width, with "…" where it was cut; whole
// characters only.
std::string ElidedText(const TCanvas& canvas, const std::string& text, int width)
{
    if (canvas.TextWidth(text) <= width)
        return text;
    static const std::string ellipsis = "\u2026";
    std::size_t fits = 0;
    for (std::size_t end = 0; end < text.size();) {
        // The next character boundary of the UTF-8 text.
        do
            ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80);
        if (canvas.TextWidth(text.substr(0, end) + ellipsis) > width)
            break;
        fits = end;
    }
    return text.substr(0, fits) + ellipsis;
}

} // namespace

// --- TStatusBar -------------------------------------------------------------

TStatusBar::TStatusBar(TComponent* owner)
    : TWinControl(owner)
{
    SetHeight(19);
}

void TStatusBar::SetPanels(std::vector<TStatusPanel> panels)
{
    m_panels = std::move(panels);
    Invalidate();
}

TAccessibleInfo TStatusBar::Describe() const
{
    std::string text;
    for (const TStatusPanel& panel : m_panels) {
        if (panel.Text.empty())
            continue;
        if (!text.empty())
            text += ", ";
        text += panel.Text;
    }
    return { arStatusBar, text, text };
}

void TStatusBar::Paint()
{
    TCanvas& canvas = Canvas();
    bool cut = false, shortened = false;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = Color();
    canvas.FillRect(ClientRect());
    canvas.Font = Font();
    const int textHeight = canvas.TextHeight("W");
    int left = 0;
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        const TStatusPanel& panel = m_panels[i];
        // The last panel reaches the right end of the bar.
        const int right = i + 1 == m_panels.size() ? ClientWidth() : left + panel.Width;
        TRect r = Rect(left, kPanelGap, right, ClientHeight());
        if (panel.Bevel) {
            TRect bevel = r;
            Frame3D(canvas, bevel, clBtnShadow, clBtnHighlight);
        }
        if (!panel.Text.empty()) {
            canvas.Brush.Style = bsClear;
            const int room = r.Right - r.Left - 2 * kPanelMargin;
            const std::string& fitting
                = panel.ShortText.empty() || canvas.TextWidth(panel.Text) <= room ? panel.Text : panel.ShortText;
            const std::string shown = ElidedText(canvas, fitting, room);
            cut = cut || shown != fitting;
            shortened = shortened || shown != panel.Text;
            canvas.TextOut(r.Left + kPanelMargin, (r.Top + r.Bottom - textHeight) / 2, shown);
        }
        left = right + kPanelGap;
    }
    m_elided = cut;
    // What is not shown whole is the tooltip.
    const QString tip = shortened ? QString::fromStdString(Describe().Value) : QString();
    if (Handle()->toolTip() != tip)
        Handle()->setToolTip(tip);
}

// --- TRichEdit --------------------------------------------------------------

TRichEdit::TRichEdit(TComponent* owner)
    : TWinControl(owner, new QTextEdit)
{
    QTextEdit* edit = TextEditOf(this);
    SetBounds(Left(), Top(), 185, 89);
    SetTabStop(true);
    TControl::SetColor(clWindow);
    edit->setFont(ToQFont(Font()));
    edit->setLineWrapMode(QTextEdit::WidgetWidth);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

TRichEdit::~TRichEdit() { BeginDestroy(); }

void TRichEdit::LoadRtf(std::string_view rtf)
{
    QTextEdit* edit = TextEditOf(this);
    ::LoadRtf(*edit->document(), rtf);
    // A new document is read from its beginning.
    edit->moveCursor(QTextCursor::Start);
    edit->ensureCursorVisible();
}

std::string TRichEdit::PlainText() const
{
    std::string text;
    const QTextDocument* document = TextEditOf(this)->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin())
            text += "\r\n";
        // A line break inside a paragraph reads as one too.
        QString line = block.text();
        line.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
        text += line.toStdString();
    }
    return text;
}

void TRichEdit::SetReadOnly(bool value)
{
    if (m_readOnly == value)
        return;
    m_readOnly = value;
    QTextEdit* edit = TextEditOf(this);
    // Read-only text shows no caret; the keys still scroll it.
    edit->setReadOnly(value);
}

void TRichEdit::SetScrollBars(TScrollStyle scrollStyle)
{
    // Unlike a memo's, a rich-text box's scroll bars show only when there is
    // something to scroll.
    const bool vertical = scrollStyle == ssVertical || scrollStyle == ssBoth;
    const bool horizontal = scrollStyle == ssHorizontal || scrollStyle == ssBoth;
    QTextEdit* edit = TextEditOf(this);
    edit->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void TRichEdit::SetColor(TColor color)
{
    TControl::SetColor(color);
    const TColor rgb = ColorToRGB(color);
    QTextEdit* edit = TextEditOf(this);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
    edit->setPalette(palette);
}
