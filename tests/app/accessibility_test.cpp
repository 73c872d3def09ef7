// What a screen reader learns about the program, read the way it reads it:
// through the toolkit's accessibility interface, from each window down.

#include "app/main_form.h"
#include "tests/app/main_window_fixture.h"
#include "board/board_highlight.h"
#include "board/board_image.h"
#include "board/popup_form.h"
#include "platform/menus.h"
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

QAccessibleInterface* InterfaceOf(TForm* form) { return QAccessible::queryAccessibleInterface(form->Handle()); }

// Every interface below root, depth first, root included.
// A list's own edit field and drop-down are the toolkit's, not ours.
void Walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit)
{
    if (!root)
        return;
    visit(root);
    if (root->role() == QAccessible::ComboBox)
        return;
    for (int i = 0; i < root->childCount(); ++i)
        Walk(root->child(i), visit);
}

// A list is named by the label that points to it, as tools on this desktop
// read it; everything else by its name.
QString NameOf(QAccessibleInterface* iface)
{
    if (iface->role() == QAccessible::ComboBox) {
        auto labels = iface->relations(QAccessible::Label);
        return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
    }
    return iface->text(QAccessible::Name);
}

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
    QAccessibleInterface* found = nullptr;
    Walk(InterfaceOf(form), [&](QAccessibleInterface* iface) {
        if (!found && NameOf(iface) == name)
            found = iface;
    });
    if (!found)
        throw std::runtime_error("nothing is named " + name.toStdString());
    return found;
}

void Press(QAccessibleInterface* iface)
{
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->actionInterface(), nullptr);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    Pump();
}

struct Accessible : app_test::MainWindowFixture {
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
    EXPECT_EQ(NamesWithRole(popup, QAccessible::Button),
        (std::vector<QString> { "JP1, 3-pin jumper, shunt on the left pins (96 bits)",
            "JP2, 3-pin jumper, shunt on the right pins (96 bits)", "Previous", "Next", "Done" }));

    // A screen reader's press is a click: JP1 moves on, the handler moves JP2.
    Press(Named(popup, "JP1, 3-pin jumper, shunt on the left pins (96 bits)"));
    QAccessibleInterface* jp2 = Named(popup, "JP2, 3-pin jumper, shunt on the left pins (120 bits)");
    EXPECT_EQ(jp2->text(QAccessible::Value), "shunt on the left pins (120 bits)");
    EXPECT_EQ(jp2->role(), QAccessible::Button);
    EXPECT_TRUE(jp2->state().focusable);
    EXPECT_EQ(Named(popup, "Bit width")->text(QAccessible::Value), "120 Bits");
    Named(popup, "JP1, 3-pin jumper, shunt on the right pins (120 bits)");

    // The interrupt-enabling jumper's open position has a meaning of its own.
    TPopupForm* enabling = Open("Interrupt &Enabling", form->IEnableA);
    QAccessibleInterface* jumper = Named(enabling, "Interrupt enabling, 3-pin jumper, shunt on the left pins (INP, programmable)");
    Press(jumper);
    Press(jumper);
    EXPECT_EQ(jumper->text(QAccessible::Name), "Interrupt enabling, 3-pin jumper, no shunt (disabled)");
}

TEST_F(Accessible, IrqJumpersSayWhetherTheyAreClosed)
{
    TPopupForm* popup = Open("&IRQ Level", form->IRQA);
    ASSERT_NE(popup, nullptr);
    // Left to right as they stand under their labels.
    std::vector<QString> jumpers = NamesWithRole(popup, QAccessible::Button);
    ASSERT_GE(jumpers.size(), 11u);
    EXPECT_EQ(std::vector<QString>(jumpers.begin(), jumpers.begin() + 11),
        (std::vector<QString> { "IRQ 15 jumper, open", "IRQ 14 jumper, open", "IRQ 12 jumper, open",
            "IRQ 11 jumper, open", "IRQ 10 jumper, open", "IRQ 2 jumper, open", "IRQ 3 jumper, open",
            "IRQ 4 jumper, open", "IRQ 5 jumper, open", "IRQ 6 jumper, open", "IRQ 7 jumper, open" }));

    Press(Named(popup, "IRQ 5 jumper, open"));
    Named(popup, "IRQ 5 jumper, closed");
    EXPECT_EQ(Named(popup, "IRQ level")->text(QAccessible::Value), "IRQ5");
    Press(Named(popup, "IRQ 10 jumper, open"));
    Named(popup, "IRQ 5 jumper, open");
    EXPECT_EQ(Named(popup, "IRQ 10 jumper, closed")->text(QAccessible::Value), "closed");
}

TEST_F(Accessible, SwitchBankReadsItsSwitchesFromA9Down)
{
    TPopupForm* popup = Open("Base &Address", form->Base);
    ASSERT_NE(popup, nullptr);
    // 200: only A9 is a 1, and a 1 is a switch turned off.
    QAccessibleInterface* bank = Named(popup, "address switch, A9 off, A8 on, A7 on, A6 on, A5 on, A4 on");
    EXPECT_EQ(bank->role(), QAccessible::Graphic);
    EXPECT_EQ(bank->text(QAccessible::Value), "200");
    EXPECT_EQ(Named(popup, "Base address")->text(QAccessible::Value), "200");

    form->BaseEdit->SetText("2F8");
    char key = '\r';
    form->BaseEditKeyPress(form->BaseEdit, key);
    EXPECT_EQ(bank->text(QAccessible::Name), "address switch, A9 off, A8 on, A7 off, A6 off, A5 off, A4 off");
    EXPECT_EQ(bank->text(QAccessible::Value), "2F0");
}

TEST_F(Accessible, CirclesSayTheirTitleAndWhetherTheirWindowIsOpen)
{
    QAccessibleInterface* window = InterfaceOf(form.get());
    EXPECT_EQ(window->text(QAccessible::Name), "Setup");
    std::vector<QString> circles = NamesWithRole(form.get(), QAccessible::Button);
    EXPECT_EQ(circles.size(), 15u);
    EXPECT_EQ(std::count(circles.begin(), circles.end(), "Interrupt Enabling, window closed"), 5);
    QAccessibleInterface* board = Named(form.get(), "DPX-508 card");

    // Each circle stands where it is drawn.
    QAccessibleInterface* bits = Named(form.get(), "Bit Width, window closed");
    TPoint topLeft = form->Bits->ClientToScreen({ 0, 0 });
    EXPECT_EQ(bits->rect(), QRect(topLeft.X, topLeft.Y, form->Bits->Width(), form->Bits->Height()));
    EXPECT_EQ(board->childAt(topLeft.X + 3, topLeft.Y + 3), bits);

    Press(bits);
    ASSERT_NE(form->Bits->Popup(), nullptr);
    EXPECT_TRUE(form->Bits->Popup()->Visible());
    EXPECT_EQ(bits->text(QAccessible::Name), "Bit Width, window open");
    form->Bits->Popup()->Close();
    Pump();
    EXPECT_EQ(bits->text(QAccessible::Name), "Bit Width, window closed");
}

TEST_F(Accessible, EveryControlOfEveryWindowHasAName)
{
    // Every option window, and the help and support windows.
    std::vector<TForm*> windows;
    for (auto [caption, highlight] : { std::pair { "Base &Address", form->Base }, { "&IRQ Level", form->IRQA },
             { "&Buffer Enabling", form->Buffer }, { "Bit &Width", form->Bits },
             { "Interrupt &Enabling", form->IEnableA }, { "&Pull Up/Down", form->PullHighlightA } })
        windows.push_back(Open(caption, highlight));
    form->SetSup->Startup();
    windows.push_back(form->SetSup->HelpForm());
    windows.push_back(form->SetSup->TechForm());

    for (TForm* window : windows) {
        ASSERT_NE(window, nullptr);
        Walk(InterfaceOf(window), [&](QAccessibleInterface* iface) {
            switch (iface->role()) {
            case QAccessible::Window:
            case QAccessible::Button:
            case QAccessible::ComboBox:
            case QAccessible::EditableText:
            case QAccessible::StaticText:
            case QAccessible::Graphic:
                EXPECT_FALSE(NameOf(iface).isEmpty())
                    << window->Caption() << ": role " << iface->role() << " without a name";
                break;
            default:
                break;
            }
        });
    }
}
