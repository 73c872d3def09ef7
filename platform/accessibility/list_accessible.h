#pragma once

// Platform-internal: the interfaces of a drop-down list and its items.

#include "platform/accessibility/accessible_pixels.h"
#include "platform/accessibility/interface_cache.h"
#include "platform/accessibility/qt_accessible_choice.h"
#include "platform/accessibility/roles.h"
#include "platform/accessibility/windowless_accessible.h"
#include "platform/stdctrls.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QWidget>
#include <QWindow>

// --- A drop-down list ------------------------------------------------------

// The toolkit names a drop-down list by its text and gives its items actions
// that do not choose. Ours is named by its window's label, its value is the
// chosen item, and each item, pressed, chooses itself as the user does. A
// tool that selects an item chooses it the same way (AccessibleChoice, which
// accessible_selection.cpp answers on the bus).

class ListItemAccessible final : public WindowlessAccessible, public KeptFor<ListItemAccessible> {
public:
    ListItemAccessible(TComboBox* list, int index)
        : KeptFor(this, list, index)
        , m_list(list)
        , m_index(index)
    {
    }

    bool isValid() const override { return m_list && m_index < m_list->Items().Count(); }
    QWindow* window() const override { return m_list ? m_list->Handle()->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_list ? QAccessible::queryAccessibleInterface(m_list->Handle()) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? ToQString(m_list->Items()[m_index]) : QString();
    }
    // The items lie in the closed drop-down.
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = true;
        state.selectable = true;
        state.selected = isValid() && m_list->ItemIndex() == m_index;
        state.disabled = m_list && !m_list->Enabled();
        return state;
    }

protected:
    bool Enabled() const override { return m_list->Enabled(); }
    void Press() override { m_list->Choose(m_index); }

private:
    TWeak<TComboBox> m_list;
    int m_index;
};

class ListAccessible final : public QAccessibleWidget, public AccessibleChoice, public OwnInterface {
public:
    ListAccessible(QComboBox* box, TComboBox* list)
        : QAccessibleWidget(box, QAccessible::ComboBox)
        , m_list(list)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return m_list ? ToQString(m_list->AccessibleName()) : QString();
        case QAccessible::Value:
            return Box()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QRect rect() const override { return ToDevice(QAccessibleWidget::rect(), ScreenOf(widget())); }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = Box()->isEditable();
        state.expandable = true;
        return state;
    }
    // The items, then the edit field if the list has one.
    int childCount() const override { return ItemCount() + (Box()->lineEdit() ? 1 : 0); }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* iface) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (child(i) == iface)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // A tool's selection is the user's choice.
    int ChoiceCount() const override { return ItemCount(); }
    int Chosen() const override { return m_list ? m_list->ItemIndex() : -1; }
    bool Choose(int index) override;

private:
    QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
    int ItemCount() const { return m_list ? m_list->Items().Count() : 0; }
    TWeak<TComboBox> m_list;
};
