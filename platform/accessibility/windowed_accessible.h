/*
 * Presents a painted window to assistive tools as a widget whose children are its visible
 * controls. Role, name and value are read from the control's Describe() at each question; only
 * m_told remembers an earlier description, for the events Changed() sends. Children() is worked
 * out anew on each call, so an index from indexOfChild() fits child() only until a control is
 * shown or hidden. Once the control is gone, the toolkit's widget answers for role and text, and
 * there are no children.
 */
#pragma once

// Platform-internal: the interface of a window we paint ourselves.

#include "platform/accessibility/accessible_pixels.h"
#include "platform/accessibility/interface_cache.h"
#include "platform/accessibility/roles.h"
#include "platform/accessibility/told.h"
#include "platform/accessibility/windowless_accessible.h"
#include "platform/controls.h"

#include <QAccessibleWidget>

#include <vector>

// --- A window we paint ourselves --------------------------------------------

class WindowedAccessible final : public QAccessibleWidget,
                                  public QAccessibleTextInterface,
                                  public OwnInterface,
                                  public KeptFor<WindowedAccessible> {
public:
    // The description at this moment is the starting point: the first Changed() tells only what
    // differs from it.
    WindowedAccessible(QWidget* widget, TWinControl* control)
        : QAccessibleWidget(widget)
        , KeptFor(this, control, -1)
        , m_control(control)
        , m_told(control->Describe())
    {
    }

    // Reads the control without checking for it, so call it only while the control exists.
    void Changed() { m_told.Update(this, m_control->Describe()); }

    QAccessible::Role role() const override
    {
        return m_control ? RoleOf(m_control->Describe().Role) : QAccessibleWidget::role();
    }
    QString text(QAccessible::Text t) const override
    {
        if (m_control && t == QAccessible::Name) {
            TAccessibleInfo info = m_control->Describe();
            // A status bar's name is its message, even none.
            if (!info.Name.empty() || info.Role == arStatusBar)
                return ToQString(info.Name);
        }
        if (m_control && t == QAccessible::Value)
            return ToQString(m_control->Describe().Value);
        // Other kinds of text end here, and so does an empty name, except a status bar's.
        return QAccessibleWidget::text(t);
    }
    QRect rect() const override { return ToDevice(QAccessibleWidget::rect(), ScreenOf(widget())); }
    // A status bar's message is its text too, which tools read and follow.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && m_control && m_control->Describe().Role == arStatusBar)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(int startOffset, int endOffset) const override
    {
        // The end offset is exclusive: 2 and 5 give the three characters from 2 to 4.
        return Message().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(Message().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    // The whole message is a single run without attributes: with 12 characters, every offset gives
    // 0 to 12.
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    int childCount() const override { return static_cast<int>(Children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        auto children = Children();
        if (index < 0 || index >= static_cast<int>(children.size()))
            return nullptr;
        return InterfaceOf(children[static_cast<std::size_t>(index)]);
    }
    // A hidden control gives -1, since Children() leaves it out.
    int indexOfChild(const QAccessibleInterface* iface) const override
    {
        auto children = Children();
        for (std::size_t i = 0; i < children.size(); ++i)
            if (InterfaceOf(children[i]) == iface)
                return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Tools ask in the screen's pixels while ScreenRect() answers in the toolkit's, so the
        // point is converted once instead of each rectangle.
        const QPoint p = FromDevice({ x, y }, ScreenOf(widget()));
        auto children = Children();
        // Backwards, so that where controls overlap the last in reading order is found.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (ScreenRect(*it).contains(p))
                return InterfaceOf(*it);
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        // A windowless child has no widget the toolkit could find focused, so it is asked for
        // first, and only while this window has the focus.
        if (m_control && m_control->Focused())
            if (TGraphicControl* child = m_control->FocusedChild())
                return InterfaceOf(child);
        return QAccessibleWidget::focusChild();
    }

private:
    std::vector<TControl*> Children() const;
    QString Message() const { return m_control ? ToQString(m_control->Describe().Value) : QString(); }

    TWeak<TWinControl> m_control;
    Told m_told;
};
