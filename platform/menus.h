#pragma once

// Main menus and their items. Captions are kept exactly as set; "&" marks the
// underlined letter, and an item captioned "-" is a separator line. A check
// mark changes only when the program sets it.

#include "platform/classes.h"

#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class TForm;

class TMenuItem : public TComponent {
public:
    DECLARE_CLASS_NAME(TMenuItem)
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);

    int Count() const { return static_cast<int>(m_items.size()); }
    TMenuItem* Items(int index) const { return m_items.at(index); }
    TMenuItem* Parent() const { return m_parent; }
    int IndexOf(const TMenuItem* item) const;
    void Add(TMenuItem* item) { Insert(Count(), item); }
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);

    // What a user's choice of the item does: raises OnClick.
    virtual void Click();
    TNotifyEvent OnClick;

    QAction* Action() const { return m_action; }

private:
    friend class TMainMenu;
    void Rebuild();
    void Changed();
    class TMainMenu* RootMenu() const;

    std::string m_caption;
    bool m_checked { false };
    bool m_enabled { true };
    TMenuItem* m_parent { nullptr };
    std::vector<TMenuItem*> m_items;
    QAction* m_action { nullptr };
    QMenu* m_menu { nullptr };
    class TMainMenu* m_root { nullptr };
};

class TMainMenu : public TComponent {
public:
    DECLARE_CLASS_NAME(TMainMenu)
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;

    // The invisible root whose items are the menu bar's top-level entries.
    TMenuItem* Items() const { return m_items; }

    // Platform side: shows the menu in a form's menu bar.
    void AttachTo(QMenuBar* bar);
    void Rebuild();

private:
    TMenuItem* m_items { nullptr };
};
