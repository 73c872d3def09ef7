// The option windows' status bars against the fixture tables in
// tests/sysinfo/proc, which the test's environment names as the system
// folder.

#include "app/main_form.h"
#include "board/board_highlight.h"
#include "board/popup_form.h"
#include "platform/comctrls.h"
#include "platform/menus.h"
#include "platform/stdctrls.h"
#include "widgets/three_jumper.h"
#include "widgets/two_jumper.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class SystemConflicts : public testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TMainForm>(nullptr);
        form->Show();
        Settle();
    }

    static void Settle()
    {
        for (int i = 0; i < 6; ++i) {
            Application->ProcessMessages();
            QTest::qWait(5);
        }
    }

    // Opens an option window from the Settings menu, as the keyboard would.
    TPopupForm* Open(TBoardHighlight* highlight, int menuIndex)
    {
        form->MainMenu1->Items()->Items(1)->Items(menuIndex)->Click();
        Settle();
        return highlight->Popup();
    }

    static std::string StatusOf(TPopupForm* popup) { return popup->PopupStatus()->Panels().front().Text; }

    void EnterAddress(const char* text)
    {
        auto* box = static_cast<QLineEdit*>(form->BaseEdit->Handle());
        box->clear();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    static void StepTo(TComboBox* list, int index)
    {
        while (list->ItemIndex() != index)
            QTest::keyClick(list->Handle(), list->ItemIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    }

    std::unique_ptr<TMainForm> form;
};

TEST_F(SystemConflicts, BaseAddressWindowShowsOverlapsOfTheCardsRange)
{
    TPopupForm* popup = Open(form->Base, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(StatusOf(popup), "200\u201320F overlaps gameport (201)") << "checked as the window opens";

    EnterAddress("3F0");
    EXPECT_EQ(StatusOf(popup), "3F0\u20133FF overlaps serial (3F8\u20133FF)");
    EnterAddress("300");
    EXPECT_EQ(StatusOf(popup), "") << "the PCI bus window around it is no conflict";

    // 2E0 reaches the serial port only with the 32 addresses of 120-bit mode.
    EnterAddress("2E0");
    EXPECT_EQ(StatusOf(popup), "");
    StepTo(form->BitsBox, 1);
    EXPECT_EQ(StatusOf(popup), "2E0\u20132FF overlaps serial (2F8\u20132FF)");
    // There the card reads switch A4 as zero: set to 3F0, it answers at 3E0 to 3FF.
    EnterAddress("3F0");
    EXPECT_EQ(StatusOf(popup), "3E0\u20133FF overlaps serial (3F8\u20133FF)");
    EnterAddress("2E0");
    form->BitsJumperA->Click();
    EXPECT_EQ(form->BitsBox->ItemIndex(), 0);
    EXPECT_EQ(StatusOf(popup), "");
}

TEST_F(SystemConflicts, IrqWindowShowsTheUsersOfTheChosenLine)
{
    TPopupForm* popup = Open(form->IRQA, 1);
    ASSERT_NE(popup, nullptr);
    StepTo(form->IRQBox, 3);
    EXPECT_EQ(form->IRQBox->Text(), "IRQ4");
    EXPECT_EQ(StatusOf(popup), "IRQ4 is in use by ttyS0");
    StepTo(form->IRQBox, 4);
    EXPECT_EQ(StatusOf(popup), "");
    form->IRQJumpers[9]->Click();
    EXPECT_EQ(form->IRQBox->Text(), "IRQ12");
    EXPECT_EQ(StatusOf(popup), "IRQ12 is in use by i8042");
    StepTo(form->IRQBox, 0);
    EXPECT_EQ(StatusOf(popup), "");
}

} // namespace
