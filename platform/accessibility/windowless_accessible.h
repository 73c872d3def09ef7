/*
 * Gives controls without a widget, and the parts inside them, interfaces of their own. The common
 * base offers an action according to the role and sends a tool's request through to Press(), which
 * each class below directs to its control. GraphicAccessible hands out PartAccessible objects as
 * children, and these find their way back to it as their parent; both directions go through
 * MadeFor(), keyed by control and index. Both classes hold the control weakly and read its
 * description afresh for each answer, while m_told keeps the last one only for change events.
 */
#pragma once

// Platform-internal: the interfaces of what has no widget of its own, a
// windowless control and its parts.

#include "platform/accessibility/accessible_pixels.h"
#include "platform/accessibility/interface_cache.h"
#include "platform/accessibility/roles.h"
#include "platform/accessibility/told.h"
#include "platform/controls.h"

#include <QAccessible>
#include <QRect>
#include <QWidget>
#include <QWindow>

// Something without a widget of its own: a windowless control, a part of one,
// a list's item. Its one action is its press, which a check box calls toggle.
class WindowlessAccessible : public QAccessibleInterface, public QAccessibleActionInterface, public OwnInterface {
public:
    QObject* object() const override { return nullptr; }
    // The defaults describe something without children; PartAccessible keeps them,
    // GraphicAccessible replaces them.
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    // Compares pointers, so an override of child() has to return the same object for the same
    // index each time.
    int indexOfChild(const QAccessibleInterface* iface) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (child(i) == iface)
                return i;
        return -1;
    }
    void setText(QAccessible::Text, const QString&) override { }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Roles without an action, such as static text, do not offer the interface at all.
        if (type == QAccessible::ActionInterface && !actionNames().isEmpty())
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }
    QStringList actionNames() const override
    {
        switch (role()) {
        case QAccessible::CheckBox:
            return { toggleAction() };
        case QAccessible::Button:
        case QAccessible::ListItem:
            return { pressAction() };
        default:
            return {};
        }
    }
    // An action the role does not have is ignored. The order matters: Enabled() in the classes
    // below uses the control unchecked, and isValid() has established that it still exists.
    void doAction(const QString& name) override
    {
        if (actionNames().contains(name) && isValid() && Enabled())
            SafeInvoke([this] { Press(); });
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    virtual bool Enabled() const = 0;
    virtual void Press() = 0;
};

// Where a control lies on the screen, in the toolkit's coordinates.
QRect ScreenRect(const TControl* control);

// --- A windowless control ---------------------------------------------------

class PartAccessible;

class GraphicAccessible final : public WindowlessAccessible, public KeptFor<GraphicAccessible> {
public:
    // The index passed in is ignored: the whole control is kept under -1, its parts under 0 and
    // up.
    GraphicAccessible(TControl* control, int)
        : KeptFor(this, control, -1)
        , m_control(control)
        , m_told(control->Describe())
    {
    }

    void Changed();

    // A control taken out of its parent is invalid though it still exists; rect() relies on this
    // when it uses the parent.
    bool isValid() const override { return m_control && m_control->Parent(); }
    // The native window is that of the top-level widget around the parent; there is none until the
    // parent has its handle.
    QWindow* window() const override
    {
        TWinControl* parent = m_control ? m_control->Parent() : nullptr;
        return parent && parent->Handle() ? parent->Handle()->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override
    {
        return m_control && m_control->Parent() ? InterfaceOf(m_control->Parent()) : nullptr;
    }
    QAccessibleInterface* child(int index) const override;
    int childCount() const override { return m_control ? m_control->AccessiblePartCount() : 0; }

    QString text(QAccessible::Text t) const override
    {
        if (!m_control)
            return {};
        switch (t) {
        case QAccessible::Name:
            return ToQString(m_control->Describe().Name);
        case QAccessible::Value:
            return ToQString(m_control->Describe().Value);
        // Told announces a changed value as a changed description, so a tool that reads the
        // description again finds the new value here.
        case QAccessible::Description: {
            // A check box says its state by being checked.
            TAccessibleInfo info = m_control->Describe();
            return info.Role == arCheckBox ? QString() : ToQString(info.Value);
        }
        default:
            return {};
        }
    }
    QRect rect() const override
    {
        return isValid() ? ToDevice(ScreenRect(m_control), ScreenOf(m_control->Parent()->Handle())) : QRect();
    }
    QAccessible::Role role() const override
    {
        return m_control ? RoleOf(m_control->Describe().Role) : QAccessible::NoRole;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!m_control)
            return state;
        state.invisible = !m_control->Showing();
        state.disabled = !m_control->Enabled();
        // Only a TGraphicControl knows about focus; for another kind of control both flags stay
        // false.
        if (auto* graphic = dynamic_cast<TGraphicControl*>(m_control.Get())) {
            state.focusable = graphic->TabStop();
            state.focused = graphic->Focused();
        }
        TAccessibleInfo info = m_control->Describe();
        if (info.Role == arCheckBox) {
            state.checkable = true;
            state.checked = info.Checked;
        }
        return state;
    }

protected:
    bool Enabled() const override { return m_control->Enabled(); }
    void Press() override { m_control->AccessiblePress(); }

private:
    TWeak<TControl> m_control;
    Told m_told;
};

// --- A part of a windowless control ----------------------------------------

class PartAccessible final : public WindowlessAccessible, public KeptFor<PartAccessible> {
public:
    // The index must name an existing part, because DescribePart() is called with it at once.
    PartAccessible(TControl* control, int index)
        : KeptFor(this, control, index)
        , m_control(control)
        , m_index(index)
        , m_told(control->DescribePart(index))
    {
    }

    void Changed()
    {
        // The part may have gone since this interface was made, and then there is nothing to
        // describe.
        if (isValid())
            m_told.Update(this, m_control->DescribePart(m_index));
    }

    // The interface can outlive its part: when the count falls from 3 to 2, the one with index 2
    // turns invalid, and it is valid again if the count grows back.
    bool isValid() const override { return m_control && m_index < m_control->AccessiblePartCount(); }
    QWindow* window() const override { return m_control ? MadeFor<GraphicAccessible>(m_control.Get())->window() : nullptr; }
    QAccessibleInterface* parent() const override { return m_control ? MadeFor<GraphicAccessible>(m_control.Get()) : nullptr; }
    QString text(QAccessible::Text t) const override
    {
        // Only the name is given; other kinds of text are empty.
        return t == QAccessible::Name && isValid() ? ToQString(m_control->DescribePart(m_index).Name) : QString();
    }
    QRect rect() const override
    {
        if (!isValid() || !m_control->Parent())
            return {};
        // The part's rectangle counts from the control's top left corner. With the control at 110
        // and a part from 5 to 25, the part starts at 115 and is 20 wide, before the conversion to
        // the screen's pixels.
        const TRect part = m_control->AccessiblePartRect(m_index);
        const QRect whole = ScreenRect(m_control);
        return ToDevice({ whole.left() + part.Left, whole.top() + part.Top, part.Right - part.Left, part.Bottom - part.Top },
            ScreenOf(m_control->Parent()->Handle()));
    }
    QAccessible::Role role() const override { return isValid() ? RoleOf(m_control->DescribePart(m_index).Role) : QAccessible::NoRole; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        const TAccessibleInfo info = m_control->DescribePart(m_index);
        // Visibility and enabling are the whole control's; only the check state is the part's own.
        state.invisible = !m_control->Showing();
        state.disabled = !m_control->Enabled();
        state.checkable = info.Role == arCheckBox;
        state.checked = info.Checked;
        return state;
    }

protected:
    // Needs a living control; doAction() checks isValid() before it asks.
    bool Enabled() const override { return m_control->Enabled(); }
    void Press() override { m_control->AccessiblePressPart(m_index); }

private:
    TWeak<TControl> m_control;
    // A position, not an identity: if the control rearranges its parts, this interface speaks for
    // whichever part now has the index.
    int m_index;
    Told m_told;
};
