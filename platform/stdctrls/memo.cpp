/*
 * Joins TMemo to a QTextEdit and holds the text twice, in the string list m_lines and in the
 * widget's document. Typing goes from the widget through MemoBridge into the list; a change to the
 * list goes through LinesChanged into the widget. Each direction would set off the other, so
 * m_taking stops the echo of typing and a signal blocker stops the echo of a list change. Text()
 * reads the list, not the widget.
 */
#include "platform/stdctrls.h"

#include "platform/graphics/qt_font.h"
#include "platform/stdctrls/widget_bridge.h"

#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

namespace {

QTextEdit* PlainTextOf(const TMemo* memo) { return static_cast<QTextEdit*>(memo->Handle()); }

class MemoBridge final : public QObject {
public:
    MemoBridge(TMemo* owner, QTextEdit* edit)
        : QObject(edit)
        , m_owner(owner)
        , m_edit(edit)
    {
        // textChanged also fires for changes made by code, so code that alters the document must
        // block the widget's signals or its change is taken for typing.
        connect(edit, &QTextEdit::textChanged, this, [this] { TakeUserText(); });
    }

    bool TakingUserText() const { return m_taking; }

private:
    // Keeps Lines telling what the user has typed.
    void TakeUserText()
    {
        // Empty parts are kept: "a\n" gives "a" and an empty line, and an emptied memo gives one
        // empty line, not an empty list.
        const QStringList typed = m_edit->toPlainText().split(u'\n');
        std::vector<std::string> lines;
        lines.reserve(static_cast<std::size_t>(typed.size()));
        for (const QString& line : typed)
            lines.push_back(line.toStdString());
        // While this is set LinesChanged leaves the widget alone. Otherwise each keystroke would
        // reload the whole text and send the cursor back to the start.
        const QScopedValueRollback<bool> taking(m_taking, true);
        m_owner->Lines().Assign(std::move(lines));
    }

    TMemo* m_owner { nullptr };
    QTextEdit* m_edit { nullptr };
    bool m_taking { false };
};

// Lines of a memo stand as far apart as its font needs, whatever the face's
// own spacing says (see LineSpacing).
void SpaceLines(QTextEdit* edit)
{
    // A format change counts as a change of the document, so without the blocker it would come
    // back through TakeUserText.
    const QSignalBlocker blocker(edit);
    QTextCursor cursor(edit->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    // MinimumHeight lets a line with taller content still grow. Merging sets only the line height
    // and keeps the blocks' other formatting.
    format.setLineHeight(LineSpacing(edit->font()), QTextBlockFormat::MinimumHeight);
    cursor.mergeBlockFormat(format);
}

} // namespace

TMemo::TMemo(TComponent* owner)
    : TWinControl(owner, new QTextEdit)
{
    QTextEdit* edit = PlainTextOf(this);
    // Pasted rich text comes in as plain text, which is all that the string list can hold.
    edit->setAcceptRichText(false);
    SetBounds(Left(), Top(), 185, 89);
    SetTabStop(true);
    SetColor(clWindow);
    SetWidgetFont(this);
    edit->setLineWrapMode(m_wordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new MemoBridge(this, edit);
    m_lines.OnChange = [this] { LinesChanged(); };
}

TMemo::~TMemo()
{
    BeginDestroy();
    // The callback captures this, so it is cleared before m_lines is destroyed.
    m_lines.OnChange = nullptr;
    delete BridgeOf<MemoBridge>(this);
}

void TMemo::SetReadOnly(bool value)
{
    if (m_readOnly == value)
        return;
    m_readOnly = value;
    QTextEdit* edit = PlainTextOf(this);
    // Read-only text shows no caret; the keys still scroll it.
    edit->setReadOnly(value);
}

void TMemo::SetScrollBars(TScrollStyle value)
{
    if (m_scrollBars == value)
        return;
    m_scrollBars = value;
    QTextEdit* edit = PlainTextOf(this);
    // A memo's scroll bars stay on screen, whether or not there is anything
    // to scroll.
    const bool vertical = value == ssVertical || value == ssBoth;
    const bool horizontal = value == ssHorizontal || value == ssBoth;
    edit->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetWordWrap(bool value)
{
    if (m_wordWrap == value)
        return;
    m_wordWrap = value;
    PlainTextOf(this)->setLineWrapMode(value ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

std::string TMemo::Text() const
{
    // Unlike the string list's text, the memo's has no line end after its
    // last line.
    std::string text;
    for (const std::string& line : m_lines.Lines()) {
        // Compares addresses, not contents, because a later line may equal the first: "a", "a"
        // gives "a\r\na". For an empty list the body never runs, so front() is not called.
        if (&line != &m_lines.Lines().front())
            text += "\r\n";
        text += line;
    }
    return text;
}

void TMemo::FontChanged()
{
    // The font goes first, since SpaceLines measures the one the widget has.
    SetWidgetFont(this);
    SpaceLines(PlainTextOf(this));
}

void TMemo::LinesChanged()
{
    const MemoBridge* bridge = BridgeOf<MemoBridge>(this);
    // Without a bridge there is nothing to keep in step, and during typing the widget already
    // holds the text.
    if (!bridge || bridge->TakingUserText())
        return;
    QStringList lines;
    lines.reserve(m_lines.Count());
    for (const std::string& line : m_lines.Lines())
        lines << ToQString(line);
    QTextEdit* edit = PlainTextOf(this);
    const QSignalBlocker blocker(edit);
    edit->setPlainText(lines.join(u'\n'));
    // setPlainText builds the blocks anew without the line height, so the spacing is applied after
    // each load.
    SpaceLines(edit);
}
