// What a screen reader learns about the program, read the way it reads it:
// through the toolkit's accessibility interface, from each window down.

#include "app/main_form.h"
#include "tests/app/main_window_fixture.h"
#include "board/board_highlight.h"
#include "board/board_image.h"
#include "board/popup_form.h"
#include "board/radio_panel.h"
#include "platform/comctrls.h"
#include "platform/menus.h"
#include "platform/accessibility/qt_accessible_choice.h"
#include "platform/stdctrls.h"
#include "supporter/help_form.h"
#include "supporter/setup_supporter.h"
#include "supporter/tech_form.h"

#include <QAccessible>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using app_test::Pump;

// Qt caches the interface it makes for an object, so a pointer fetched early in a test can be read
// again after a press to see what has changed.
QAccessibleInterface* InterfaceOf(TForm* form) { return QAccessible::queryAccessibleInterface(form->Handle()); }

// Every interface below root, depth first, root included.
// A list's own edit field and drop-down are the toolkit's, not ours.
void Walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit)
{
    // Both the starting query and child() can yield null, so this one check covers the first call
    // and each step of the recursion.
    if (!root)
        return;
    visit(root);
    // The list itself has been visited by now and only its children are left out. Its items
    // therefore never turn up in NamesWithRole or Named; a test that wants them asks the list for
    // child(i).
    if (root->role() == QAccessible::ComboBox)
        return;
    for (int i = 0; i < root->childCount(); ++i)
        Walk(root->child(i), visit);
}

QString NameOf(QAccessibleInterface* iface) { return iface->text(QAccessible::Name); }

// Names come in the order of the walk, parents before children and siblings by index. Tests that
// compare the result unsorted also check the reading order.
std::vector<QString> NamesWithRole(TForm* form, QAccessible::Role role)
{
    std::vector<QString> names;
    Walk(InterfaceOf(form), [&](QAccessibleInterface* iface) {
        if (iface->role() == role)
            names.push_back(NameOf(iface));
    });
    return names;
}

// The interface of that name; a missing one fails the test at once.
QAccessibleInterface* Named(TForm* form, const QString& name)
{
    // The first match in walk order wins. Walk cannot be stopped early, so the test on found keeps
    // later namesakes from replacing it.
    QAccessibleInterface* found = nullptr;
    Walk(InterfaceOf(form), [&](QAccessibleInterface* iface) {
        if (!found && NameOf(iface) == name)
            found = iface;
    });
    // The function returns a value, so a fatal ASSERT cannot be used here; the exception ends the
    // test instead, and callers may use the result without a null check.
    if (!found)
        throw std::runtime_error("nothing is named " + name.toStdString());
    return found;
}

// A press, or a toggle where that is the one action.
void Press(QAccessibleInterface* iface)
{
    // A failed ASSERT leaves only this helper. The calling test goes on, and its own expectations
    // then fail as well.
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->actionInterface(), nullptr);
    // Taking the front action is right only while there is exactly one, hence the check on the
    // size. A jumper that offered both press and toggle would fail here rather than be worked by
    // whichever came first.
    const QStringList actions = iface->actionInterface()->actionNames();
    ASSERT_EQ(actions.size(), 1) << iface->text(QAccessible::Name).toStdString();
    iface->actionInterface()->doAction(actions.front());
    Pump();
}

struct Accessible : app_test::MainWindowFixture {
    // Looks through the direct items of each top-level menu for an exact caption. The ampersand
    // counts: "Bit &Width" is found where "Bit Width" is not.
    TMenuItem* SettingsItem(const std::string& caption) const
    {
        for (int i = 0; i < form->MainMenu1->Items()->Count(); ++i) {
            TMenuItem* menu = form->MainMenu1->Items()->Items(i);
            for (int k = 0; k < menu->Count(); ++k)
                if (menu->Items(k)->Caption() == caption)
                    return menu->Items(k);
        }
        return nullptr;
    }
    // The click opens the window, but the window is read from the highlight, so caption and
    // highlight must belong to the same option. The result can be null, which the tests check
    // before going on.
    TPopupForm* Open(const std::string& caption, TBoardHighlight* highlight)
    {
        SettingsItem(caption)->Click();
        Pump(10);
        return highlight->Popup();
    }
};

} // namespace

TEST_F(Accessible, ThreePinJumpersSayWhereTheShuntSitsAndWhatItSets)
{
    TPopupForm* popup = Open("Bit &Width", form->Bits);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(InterfaceOf(popup)->text(QAccessible::Name), "Bit Width");
    EXPECT_EQ(InterfaceOf(popup)->role(), QAccessible::Window);
    // The whole list is compared, so a missing, extra or misplaced button fails, and so does a
    // jumper that takes another role.
    EXPECT_EQ(NamesWithRole(popup, QAccessible::Button),
        (std::vector<QString> { "JP1, 3-pin jumper", "JP2, 3-pin jumper", "Previous", "Next", "Done" }));
    QAccessibleInterface* jp1 = Named(popup, "JP1, 3-pin jumper");
    QAccessibleInterface* jp2 = Named(popup, "JP2, 3-pin jumper");
    // Each description gives the jumper's own position and then the setting that both make
    // together: JP1 left with JP2 right is 96 bits, the reverse is 120.
    EXPECT_EQ(jp1->text(QAccessible::Description), "shunt on the left pins (96 bits)");
    EXPECT_EQ(jp2->text(QAccessible::Description), "shunt on the right pins (96 bits)");

    // A screen reader's press is a click: JP1 moves on, the handler moves JP2.
    Press(jp1);
    // JP2 was not pressed, so its new text shows that the handler ran. The pointer is the one
    // fetched before the press: the text has to be worked out when asked for, not stored.
    EXPECT_EQ(jp2->text(QAccessible::Description), "shunt on the left pins (120 bits)");
    EXPECT_EQ(jp2->text(QAccessible::Value), "shunt on the left pins (120 bits)");
    EXPECT_TRUE(jp2->state().focusable);
    EXPECT_EQ(Named(popup, "Bit width")->text(QAccessible::Value), "120 Bits");
    EXPECT_EQ(jp1->text(QAccessible::Description), "shunt on the right pins (120 bits)");
    EXPECT_EQ(jp1->text(QAccessible::Name), "JP1, 3-pin jumper") << "the name stays put";

    // The interrupt-enabling jumper's open position has a meaning of its own.
    TPopupForm* enabling = Open("Interrupt &Enabling", form->IEnableA);
    QAccessibleInterface* jumper = Named(enabling, "Interrupt enabling, 3-pin jumper");
    EXPECT_EQ(jumper->text(QAccessible::Description), "shunt on the left pins (INP, programmable)");
    // The first press moves the shunt from the left pins to the right ones, the second takes it
    // off. One more would bring it back to the left.
    Press(jumper);
    Press(jumper);
    EXPECT_EQ(jumper->text(QAccessible::Description), "no shunt (disabled)");
}

TEST_F(Accessible, IrqJumpersAreCheckBoxesCheckedWhileClosed)
{
    TPopupForm* popup = Open("&IRQ Level", form->IRQA);
    ASSERT_NE(popup, nullptr);
    // Left to right as they stand under their labels.
    EXPECT_EQ(NamesWithRole(popup, QAccessible::CheckBox),
        (std::vector<QString> { "IRQ 15 jumper", "IRQ 14 jumper", "IRQ 12 jumper", "IRQ 11 jumper", "IRQ 10 jumper",
            "IRQ 2 jumper", "IRQ 3 jumper", "IRQ 4 jumper", "IRQ 5 jumper", "IRQ 6 jumper", "IRQ 7 jumper" }));
    QAccessibleInterface* five = Named(popup, "IRQ 5 jumper");
    QAccessibleInterface* ten = Named(popup, "IRQ 10 jumper");
    EXPECT_TRUE(five->state().checkable);
    EXPECT_FALSE(five->state().checked);
    EXPECT_EQ(five->actionInterface()->actionNames(), QStringList { QAccessibleActionInterface::toggleAction() });

    // The press has to reach the list too: the box becomes checked, its name stays free of the
    // state, and the list's value turns to IRQ5.
    Press(five);
    EXPECT_TRUE(five->state().checked);
    EXPECT_EQ(five->text(QAccessible::Name), "IRQ 5 jumper");
    EXPECT_EQ(Named(popup, "IRQ level")->text(QAccessible::Value), "IRQ5");
    // IRQ 5 is still closed at this point, so closing IRQ 10 has to open it without a press of its
    // own.
    Press(ten);
    EXPECT_FALSE(five->state().checked) << "the panel keeps one jumper closed";
    EXPECT_TRUE(ten->state().checked);
}

TEST_F(Accessible, ListsAreNamedByTheirLabelAndTheirItemsChoose)
{
    TPopupForm* popup = Open("&IRQ Level", form->IRQA);
    ASSERT_NE(popup, nullptr);
    QAccessibleInterface* list = Named(popup, "IRQ level");
    EXPECT_EQ(list->role(), QAccessible::ComboBox);
    EXPECT_EQ(list->text(QAccessible::Value), "None");
    // Twelve entries are None, IRQ2 to IRQ7, and IRQ10, 11, 12, 14 and 15. The check comes before
    // child(0) and child(3) are used; index 3 is IRQ4 because None takes 0 and IRQ2 takes 1.
    ASSERT_GE(list->childCount(), 12);
    QAccessibleInterface* none = list->child(0);
    QAccessibleInterface* irq4 = list->child(3);
    EXPECT_EQ(irq4->text(QAccessible::Name), "IRQ4");
    EXPECT_EQ(irq4->role(), QAccessible::ListItem);
    EXPECT_EQ(irq4->parent(), list);
    EXPECT_TRUE(none->state().selected);
    EXPECT_FALSE(irq4->state().selected);

    // Pressing an item chooses it as the user would: the jumpers follow and
    // the conflict check runs.
    Press(irq4);
    // The name remains the label and only the value follows the choice. Were the two mixed, Named
    // could no longer find the list by "IRQ level" after a change.
    EXPECT_EQ(list->text(QAccessible::Name), "IRQ level");
    EXPECT_EQ(list->text(QAccessible::Value), "IRQ4");
    EXPECT_TRUE(irq4->state().selected);
    EXPECT_FALSE(none->state().selected);
    EXPECT_TRUE(Named(popup, "IRQ 4 jumper")->state().checked);
    EXPECT_EQ(popup->PopupStatus()->Panels().front().Text,
        "IRQ4 is in use by ttyS0; free lines: IRQ3, IRQ5, IRQ6, IRQ7, IRQ10, IRQ11, IRQ14, IRQ15");

    // A tool's selection chooses the same way, and a disabled list refuses
    // it as it refuses the user.
    auto* choice = dynamic_cast<AccessibleChoice*>(list);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->ChoiceCount(), list->childCount() - 1); // the edit field is no choice
    // Entry 1 is IRQ2. IRQ4 is still chosen from the press above, so its jumper must open as the
    // one for IRQ 2 closes.
    EXPECT_TRUE(choice->Choose(1));
    Pump();
    EXPECT_EQ(choice->Chosen(), 1);
    EXPECT_TRUE(Named(popup, "IRQ 2 jumper")->state().checked);
    EXPECT_FALSE(Named(popup, "IRQ 4 jumper")->state().checked);
    EXPECT_EQ(popup->PopupStatus()->Panels().front().Text,
        "IRQ2 (IRQ9 on AT computers) is in use by acpi; free lines: IRQ3, IRQ5, IRQ6, IRQ7, IRQ10, IRQ11, IRQ14, IRQ15");
    // Disabled through the toolkit's control, found again from the widget behind the interface.
    // Entry 3 differs from the current 1, so a choice wrongly let through would show in Chosen().
    TWinControl::FromHandle(static_cast<QWidget*>(list->object()))->SetEnabled(false);
    EXPECT_FALSE(choice->Choose(3));
    EXPECT_EQ(choice->Chosen(), 1);
}

TEST_F(Accessible, StatusBarsAreReadByTheirMessage)
{
    TPopupForm* popup = Open("&IRQ Level", form->IRQA);
    ASSERT_NE(popup, nullptr);
    // Found by role, since the bar's name is its message and that is still empty here.
    QAccessibleInterface* bar = nullptr;
    Walk(InterfaceOf(popup), [&](QAccessibleInterface* iface) {
        if (iface->role() == QAccessible::StatusBar)
            bar = iface;
    });
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(QAccessible::Name), "");
    ASSERT_NE(bar->textInterface(), nullptr);

    // IRQ 4 is a line in use, so closing its jumper brings up a message. The bar must give it both
    // as its name and through the text interface, read over its full length.
    Press(Named(popup, "IRQ 4 jumper"));
    const QString message = "IRQ4 is in use by ttyS0; free lines: IRQ3, IRQ5, IRQ6, IRQ7, IRQ10, IRQ11, IRQ14, IRQ15";
    EXPECT_EQ(bar->text(QAccessible::Name), message);
    EXPECT_EQ(bar->textInterface()->text(0, bar->textInterface()->characterCount()), message);
}

TEST_F(Accessible, SwitchBankReadsItsSwitchesFromA9Down)
{
    TPopupForm* popup = Open("Base &Address", form->Base);
    ASSERT_NE(popup, nullptr);
    // 200: only A9 is a 1, and a 1 is a switch turned off.
    QAccessibleInterface* bank = Named(popup, "address switch, A9 off, A8 on, A7 on, A6 on, A5 on, A4 on");
    // The bank's name spells out its switches and so changes with them. The pointer is kept for
    // the checks after the change, when a search for the old name would find nothing.
    EXPECT_EQ(bank->role(), QAccessible::Graphic);
    EXPECT_EQ(bank->text(QAccessible::Value), "200");
    EXPECT_EQ(Named(popup, "Base address")->text(QAccessible::Value), "200");

    // The key handler is called directly with a carriage return, as for Enter. 2F8 is 10 1111 1000
    // in binary: A9 is 1 (off), A8 is 0 (on), A7 to A4 are 1 (off). The last 1 is A3, which has no
    // switch, so the bank reads 2F0.
    form->BaseEdit->SetText("2F8");
    char key = '\r';
    form->BaseEditKeyPress(form->BaseEdit, key);
    EXPECT_EQ(bank->text(QAccessible::Name), "address switch, A9 off, A8 on, A7 off, A6 off, A5 off, A4 off");
    EXPECT_EQ(bank->text(QAccessible::Value), "2F0");
}

TEST_F(Accessible, EachSwitchIsACheckBoxCheckedWhileOnThatAToggleFlips)
{
    TPopupForm* popup = Open("Base &Address", form->Base);
    ASSERT_NE(popup, nullptr);
    QAccessibleInterface* bank = Named(popup, "address switch, A9 off, A8 on, A7 on, A6 on, A5 on, A4 on");
    ASSERT_EQ(bank->childCount(), 6);
    std::vector<QString> names;
    for (int i = 0; i < bank->childCount(); ++i) {
        QAccessibleInterface* sw = bank->child(i);
        names.push_back(sw->text(QAccessible::Name));
        EXPECT_EQ(sw->role(), QAccessible::CheckBox);
        EXPECT_TRUE(sw->state().checkable);
        // Child 0 is A9, the single 1 in 200. Checked means on, and on means 0, so the box's state
        // is the inverse of the address bit.
        EXPECT_EQ(sw->state().checked, i != 0) << "200: all on but A9";
        EXPECT_EQ(sw->parent(), bank);
        EXPECT_EQ(bank->indexOfChild(sw), i);
        // Each stands within the bank, and the bank finds it there.
        EXPECT_TRUE(bank->rect().contains(sw->rect())) << i;
        // Both rect() and childAt() work in screen coordinates, so the centre can be passed on as
        // it is.
        EXPECT_EQ(bank->childAt(sw->rect().center().x(), sw->rect().center().y()), sw);
    }
    EXPECT_EQ(names, (std::vector<QString> { "A9", "A8", "A7", "A6", "A5", "A4" }));

    // Child 2 is A7, worth 80. Turning it off sets its bit, and 200 becomes 280.
    QAccessibleInterface* a7 = bank->child(2);
    Press(a7);
    EXPECT_FALSE(a7->state().checked);
    EXPECT_EQ(a7->text(QAccessible::Name), "A7");
    EXPECT_EQ(bank->text(QAccessible::Value), "280");
}

TEST_F(Accessible, CirclesSayWhatTheyMarkAndWhetherTheirWindowIsOpen)
{
    QAccessibleInterface* window = InterfaceOf(form.get());
    EXPECT_EQ(window->text(QAccessible::Name), "Setup");
    std::vector<QString> circles = NamesWithRole(form.get(), QAccessible::Button);
    // The order of the circles is not under test, so both sides are sorted. The sort goes by
    // character code: JP10 comes before JP9, and "IRQ" before "Interrupt".
    std::sort(circles.begin(), circles.end());
    EXPECT_EQ(circles,
        (std::vector<QString> { "Base Address, SW1", "Bit Width, JP1 and JP2", "Buffer Enabling, JP3", "IRQ Level, JP10",
            "IRQ Level, JP9", "Interrupt Enabling, JP4", "Interrupt Enabling, JP5", "Interrupt Enabling, JP6",
            "Interrupt Enabling, JP7", "Interrupt Enabling, JP8", "Pull Up/Down, RN1", "Pull Up/Down, RN2",
            "Pull Up/Down, RN3", "Pull Up/Down, RN4", "Pull Up/Down, RN5" }));
    QAccessibleInterface* board = Named(form.get(), "DPX-508 card");

    // Each circle stands where it is drawn.
    QAccessibleInterface* bits = Named(form.get(), "Bit Width, JP1 and JP2");
    EXPECT_EQ(bits->text(QAccessible::Description), "window closed");
    // The interface's rectangle is in screen coordinates, so the circle's own origin is converted
    // before the two are compared. The point 3 pixels in from that corner must then lead the board
    // back to the same circle.
    TPoint topLeft = form->Bits->ClientToScreen({ 0, 0 });
    EXPECT_EQ(bits->rect(), QRect(topLeft.X, topLeft.Y, form->Bits->Width(), form->Bits->Height()));
    EXPECT_EQ(board->childAt(topLeft.X + 3, topLeft.Y + 3), bits);

    Press(bits);
    ASSERT_NE(form->Bits->Popup(), nullptr);
    EXPECT_TRUE(form->Bits->Popup()->Visible());
    EXPECT_EQ(bits->text(QAccessible::Description), "window open");
    // Closed through the window rather than the circle; the description has to follow the window's
    // state whichever way it changes.
    form->Bits->Popup()->Close();
    Pump();
    EXPECT_EQ(bits->text(QAccessible::Description), "window closed");
}

// What a screen reader reads first as an option window opens is the panel
// that takes the focus, named after its option.
TEST_F(Accessible, OptionWindowOpensOnItsPanelNamedAfterTheOption)
{
    struct Case {
        const char* caption;
        TBoardHighlight* highlight;
        TRadioPanel* panel;
        const char* name;
    };
    for (const Case& c : { Case { "Base &Address", form->Base, form->BasePanel, "Base Address" },
             Case { "&IRQ Level", form->IRQA, form->IRQPanel, "IRQ Level" },
             Case { "&Pull Up/Down", form->PullHighlightA, form->PullPanel, "Pull Up/Down" } }) {
        SCOPED_TRACE(c.name);
        TPopupForm* popup = Open(c.caption, c.highlight);
        ASSERT_NE(popup, nullptr);
        // Asked for by its handle, not by name: a window can bear its option's name, as "Bit
        // Width" does, and Named would return the window first.
        QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(c.panel->Handle());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->role(), QAccessible::Grouping);
        EXPECT_EQ(NameOf(panel), c.name);
        EXPECT_EQ(popup->ActiveControl(), c.panel);
    }
}

TEST_F(Accessible, EveryControlOfEveryWindowHasAName)
{
    // Every option window, and the help and support windows.
    std::vector<TForm*> windows;
    // Only the first entry is spelled as a pair; it fixes the element type for the braced ones
    // after it.
    for (auto [caption, highlight] : { std::pair { "Base &Address", form->Base }, { "&IRQ Level", form->IRQA },
             { "&Buffer Enabling", form->Buffer }, { "Bit &Width", form->Bits },
             { "Interrupt &Enabling", form->IEnableA }, { "&Pull Up/Down", form->PullHighlightA } })
        windows.push_back(Open(caption, highlight));
    // Startup comes before the two forms are fetched. One that is still null is caught by the
    // ASSERT in the loop below.
    form->SetSup->Startup();
    windows.push_back(form->SetSup->HelpForm());
    windows.push_back(form->SetSup->TechForm());

    for (TForm* window : windows) {
        ASSERT_NE(window, nullptr);
        Walk(InterfaceOf(window), [&](QAccessibleInterface* iface) {
            // Roles not listed are passed over. A status bar is one of them, as it has no name
            // until it has a message. A list counts by its own name only, since Walk does not
            // enter it.
            switch (iface->role()) {
            case QAccessible::Window:
            case QAccessible::Button:
            case QAccessible::CheckBox:
            case QAccessible::ComboBox:
            case QAccessible::EditableText:
            case QAccessible::StaticText:
            case QAccessible::Graphic:
            case QAccessible::Grouping:
                // EXPECT rather than ASSERT, so one run reports each nameless control; an ASSERT
                // would only leave the lambda anyway.
                EXPECT_FALSE(NameOf(iface).isEmpty())
                    << window->Caption() << ": role " << iface->role() << " without a name";
                break;
            default:
                break;
            }
        });
    }
}
