// The menus that list the highlight groups, and the tour through them.

#include "board/board_highlight.h"
#include "board/popup_form.h"
#include "platform/menus.h"

#include <array>
#include <string_view>

namespace {

struct TypeMenu {
    const char* caption;
    const char* stem;
    // The new menu goes before the first top-level item with one of these captions.
    std::array<std::string_view, 3> before;
};

// The lists keep the menus in the order Settings, Calibration, Options, Help, whichever circle is
// painted first. Starting from File and Help, adding Options, then Settings, then Calibration
// gives File, Settings, Calibration, Options, Help.
TypeMenu TypeMenuOf(THighlightType type)
{
    switch (type) {
    case htOptions:
        return { "&Options", "Options", { "&Help", "", "" } };
    case htCalibration:
        return { "&Calibration", "Calibration", { "&Options", "&Help", "" } };
    case htSettings:
        break;
    }
    return { "&Settings", "Settings", { "&Calibration", "&Options", "&Help" } };
}

} // namespace

const char* TBoardHighlight::TypeCaption() const
{
    return TypeMenuOf(m_highlightType).caption;
}

// Runs for each highlight as it is prepared. The first of a group creates the item and becomes its
// click target; later ones find the title already listed and return.
void TBoardHighlight::BuildMenu()
{
    TMainMenu* menu = m_boardMenu;
    if (!menu)
        return;
    TMenuItem* bar = menu->Items();
    TComponent* owner = menu->Owner();
    auto addItem = [&](TMenuItem* typeMenu) {
        // An untitled highlight can still create its type's menu, but gets no item in it.
        if (m_title.empty())
            return;
        auto* item = new TMenuItem(owner);
        item->SetName(UniqueName(owner, m_identText));
        item->SetCaption(m_title);
        item->OnClick = TNotifyEvent(this, &TBoardHighlight::MenuItemClick);
        typeMenu->Add(item);
    };

    const TypeMenu type = TypeMenuOf(m_highlightType);
    for (int i = 0; i < bar->Count(); ++i) {
        TMenuItem* typeMenu = bar->Items(i);
        if (typeMenu->Caption() != type.caption)
            continue;
        for (int k = 0; k < typeMenu->Count(); ++k)
            if (typeMenu->Items(k)->Caption() == m_title)
                return;
        addItem(typeMenu);
        return;
    }

    // The item count doubles as "not found", which ends the outer loop once a position is set. The
    // leftmost matching item decides, not the order of the captions.
    int position = bar->Count();
    for (int i = 0; i < bar->Count() && position == bar->Count(); ++i)
        for (std::string_view caption : type.before)
            if (!caption.empty() && bar->Items(i)->Caption() == caption) {
                position = i;
                break;
            }
    auto* typeMenu = new TMenuItem(owner);
    typeMenu->SetName(UniqueName(owner, type.stem));
    typeMenu->SetCaption(type.caption);
    bar->Insert(position, typeMenu);
    addItem(typeMenu);
}

// Writes the index only when an item is found. Without a board menu, as before the first painting,
// the result is null.
TMenuItem* TBoardHighlight::FindMenuItem(int* index) const
{
    TMainMenu* menu = m_boardMenu;
    if (!menu)
        return nullptr;
    TMenuItem* bar = menu->Items();
    for (int i = 0; i < bar->Count(); ++i) {
        TMenuItem* typeMenu = bar->Items(i);
        if (typeMenu->Caption() != TypeCaption())
            continue;
        for (int k = 0; k < typeMenu->Count(); ++k)
            if (typeMenu->Items(k)->Caption() == m_title) {
                if (index)
                    *index = k;
                return typeMenu->Items(k);
            }
    }
    return nullptr;
}

void TBoardHighlight::CheckMenuItem(bool value)
{
    if (TMenuItem* item = FindMenuItem(nullptr))
        item->SetChecked(value);
}

void TBoardHighlight::MenuItemClick(TObject* sender)
{
    // A checked item acts as a toggle and closes the popup. If another member owns the popup, the
    // click is forwarded only to members that have one, so the forwarding ends there.
    if (sender && sender->ClassNameIs("TMenuItem") && static_cast<TMenuItem*>(sender)->Checked()) {
        if (TPopupForm* popup = m_popup) {
            popup->Close();
            return;
        }
        ForEachGroupMember([sender](TBoardHighlight* member) {
            if (member->m_popup)
                member->MenuItemClick(sender);
        });
        return;
    }
    // Holding before the leave message is what keeps the popup open, since leaving closes one that
    // is not held.
    TWeak<TBoardHighlight> alive = this;
    Perform(CM_MOUSEENTER, 0, 0);
    if (alive)
        HoldPopup();
    if (alive)
        Perform(CM_MOUSELEAVE, 0, 0);
}

void TBoardHighlight::StepToNeighbour(int step)
{
    int index = 0;
    TMenuItem* item = FindMenuItem(&index);
    if (!item)
        return;
    if (TPopupForm* popup = m_popup)
        popup->Close();
    TMenuItem* typeMenu = item->Parent();
    const int count = typeMenu->Count();
    // Adding count keeps the remainder from going negative. With four items, stepping back from 0
    // gives (0 - 1 + 4) % 4 = 3, and stepping on from 3 gives 0.
    TMenuItem* target = typeMenu->Items((index + step + count) % count);
    // The target's own highlight opens and holds its group's popup.
    if (TNotifyEvent handler = target->OnClick)
        handler(this);
}

void TBoardHighlight::PreviousClick(TObject*) { StepToNeighbour(-1); }

void TBoardHighlight::NextClick(TObject*) { StepToNeighbour(1); }
