// The option windows' status bars against the fixture tables in
// tests/sysinfo/proc, which the test's environment names as the system
// folder.

#include "app/main_form.h"
#include "tests/app/status_fit.h"
#include "board/board_highlight.h"
#include "board/popup_form.h"
#include "board/radio_panel.h"
#include "platform/comctrls.h"
#include "platform/menus.h"
#include "platform/stdctrls.h"
#include "sheet/settings_sheet.h"
#include "widgets/base_address.h"
#include "widgets/three_jumper.h"
#include "widgets/two_jumper.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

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

    // The bar's whole message, and its short wording; the time of a check
    // reads HH:MM.
    static std::string StatusOf(TPopupForm* popup) { return Clockless(popup->PopupStatus()->Panels().front().Text); }
    static std::string ShortStatusOf(TPopupForm* popup)
    {
        return Clockless(popup->PopupStatus()->Panels().front().ShortText);
    }
    static std::string Clockless(const std::string& text)
    {
        return std::regex_replace(text, std::regex("[0-9]{2}:[0-9]{2}"), "HH:MM");
    }

    void EnterAddress(const char* text)
    {
        auto* box = static_cast<QLineEdit*>(form->BaseEdit->Handle());
        box->clear();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Types over whatever the list's edit field shows.
    static void Type(TComboBox* list, const char* text)
    {
        // A list makes its edit field when first shown or given a text.
        list->SetText(list->Text());
        QLineEdit* field = static_cast<QComboBox*>(list->Handle())->lineEdit();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    static void StepTo(TComboBox* list, int index)
    {
        while (list->ItemIndex() != index)
            QTest::keyClick(list->Handle(), list->ItemIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    }

    std::unique_ptr<TMainForm> form;
};

// A range found free says so, and when it was checked.
#define kFree300 "The I/O range 300\u201330F is free on this computer (checked at HH:MM)"

TEST_F(SystemConflicts, BaseAddressWindowShowsOverlapsOfTheCardsRange)
{
    TPopupForm* popup = Open(form->Base, 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(StatusOf(popup), "200\u201320F overlaps gameport (201); the nearest free base address is 1F0")
        << "checked as the window opens";

    EnterAddress("3F0");
    EXPECT_EQ(StatusOf(popup), "3F0\u20133FF overlaps serial (3F8\u20133FF); the nearest free base address is 3E0");
    EXPECT_EQ(ShortStatusOf(popup), "3F0\u20133FF in use by serial; free: 3E0");
    EnterAddress("300");
    EXPECT_EQ(StatusOf(popup), kFree300) << "the PCI bus window around it is no conflict";
    EXPECT_EQ(ShortStatusOf(popup), "300\u201330F is free at HH:MM");

    // 2E0 reaches the serial port only with the 32 addresses of 120-bit mode.
    EnterAddress("2E0");
    EXPECT_EQ(StatusOf(popup), "The I/O range 2E0\u20132EF is free on this computer (checked at HH:MM)");
    StepTo(form->BitsBox, 1);
    EXPECT_EQ(StatusOf(popup), "2E0\u20132FF overlaps serial (2F8\u20132FF); the nearest free base address is 2C0");
    // There the card reads switch A4 as zero: set to 3F0, it answers at 3E0 to 3FF.
    EnterAddress("3F0");
    EXPECT_EQ(StatusOf(popup), "3E0\u20133FF overlaps serial (3F8\u20133FF); the nearest free base address is 3C0");
    EnterAddress("2E0");
    form->BitsJumperA->Click();
    EXPECT_EQ(form->BitsBox->ItemIndex(), 0);
    EXPECT_EQ(StatusOf(popup), "The I/O range 2E0\u20132EF is free on this computer (checked at HH:MM)");
}

// A click on a switch goes through the platform as the user's would; the box,
// the check and the sheet follow the switches.
TEST_F(SystemConflicts, ClickedSwitchesSetTheBoxTheCheckAndTheSheet)
{
    TPopupForm* popup = Open(form->Base, 0);
    ASSERT_NE(popup, nullptr);
    TBaseAddress* bank = form->BaseBA;
    const auto click = [&](int index) {
        const TRect r = bank->SwitchRect(index);
        QTest::mouseClick(form->BasePanel->Handle(), Qt::LeftButton, {},
            QPoint(bank->Left() + (r.Left + r.Right) / 2, bank->Top() + (r.Top + r.Bottom) / 2));
        Settle();
    };
    struct ClickCase {
        const char* name;
        const char* entered;
        bool bits120;
        int index; // 0 is A9, 5 is A4
        const char* box;
        int32_t switches;
        const char* status;
        const char* sheet;
    };
    const std::vector<ClickCase> cases {
        { "A8 off", "200", false, 1, "300", 0x300, kFree300, "300, I/O range 300\u201330F (16 bytes)" },
        { "A4 at 96 bits", "200", false, 5, "210", 0x210,
            "The I/O range 210\u201321F is free on this computer (checked at HH:MM)", "210, I/O range 210\u201321F (16 bytes)" },
        // A card in hand may be set below the addresses the box accepts.
        { "A9 off", "200", false, 0, "0", 0, "0\u2013F overlaps dma1 (0\u20131F); the nearest free base address is 100", "0, I/O range 0\u2013F (16 bytes)" },
        { "A5 at 120 bits", "2F8", true, 4, "2C0", 0x2D0,
            "The I/O range 2C0\u20132DF is free on this computer (checked at HH:MM)",
            "2D0, decoded as 2C0: I/O range 2C0\u20132DF (32 bytes)" },
        { "A4 at 120 bits moves only its knob", "200", true, 5, "200", 0x210,
            "Switch A4 counts as 0 at 120 bits; 200\u201321F overlaps gameport (201); the nearest free base "
            "address is 1E0",
            "210, decoded as 200: I/O range 200\u201321F (32 bytes)" },
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        if ((form->BitsJumperA->JumperState() == jsRight) != c.bits120)
            form->BitsJumperA->Click();
        EnterAddress(c.entered);
        click(c.index);
        EXPECT_EQ(form->BaseEdit->Text(), c.box);
        EXPECT_EQ(bank->AddressValue(), c.switches);
        EXPECT_EQ(StatusOf(popup), c.status);
        EXPECT_EQ(form->SettingsSheet().Options.front().Choice, c.sheet);
    }

    // Enter works as before, and the note on A4 goes with it, though A4 of
    // 3F0 is set again.
    EnterAddress("3F0");
    EXPECT_EQ(bank->BaseAddressStr(), "3F0");
    EXPECT_EQ(StatusOf(popup), "3E0\u20133FF overlaps serial (3F8\u20133FF); the nearest free base address is 3C0");
}

// Every status text of the check, at its longest, reads whole at the
// window's first size: where the whole does not fit, the shorter wording
// does (the scale tests ask the same at scale 2).
TEST_F(SystemConflicts, StatusTextsReadWholeAtTheWindowsSize)
{
    EXPECT_EQ(app_test::CutStatusTexts(*form), std::vector<std::string> {});
}

// The lines of the card's list that the fixture leaves free.
#define kFree "; free lines: IRQ3, IRQ5, IRQ6, IRQ7, IRQ10, IRQ11, IRQ14, IRQ15"

TEST_F(SystemConflicts, IrqWindowShowsTheUsersOfTheChosenLine)
{
    TPopupForm* popup = Open(form->IRQA, 1);
    ASSERT_NE(popup, nullptr);
    StepTo(form->IRQBox, 1);
    EXPECT_EQ(StatusOf(popup), "IRQ2 (IRQ9 on AT computers) is in use by acpi" kFree)
        << "not the timer of pin 2";
    StepTo(form->IRQBox, 3);
    EXPECT_EQ(form->IRQBox->Text(), "IRQ4");
    EXPECT_EQ(StatusOf(popup), "IRQ4 is in use by ttyS0" kFree);
    StepTo(form->IRQBox, 4);
    EXPECT_EQ(StatusOf(popup), "IRQ5 is free on this computer");
    form->IRQJumpers[9]->Click();
    EXPECT_EQ(form->IRQBox->Text(), "IRQ12");
    EXPECT_EQ(StatusOf(popup), "IRQ12 is in use by i8042" kFree);
    StepTo(form->IRQBox, 0);
    EXPECT_EQ(StatusOf(popup), "");
}

// Typed text is no choice: the checks follow the jumpers, as the card and the
// settings sheet do, and never fail on the text.
TEST_F(SystemConflicts, TypedTextNeitherFailsNorCounts)
{
    std::vector<std::string> errors;
    Application->OnException = TExceptionEvent([&](TObject*, const std::exception& e) { errors.push_back(e.what()); });

    TPopupForm* irq = Open(form->IRQA, 1);
    ASSERT_NE(irq, nullptr);
    StepTo(form->IRQBox, 3);
    ASSERT_EQ(StatusOf(irq), "IRQ4 is in use by ttyS0" kFree);
    for (const char* text : { "", "IRQ", "IRQ4", "IRQ99999999999", "4" }) {
        SCOPED_TRACE(text);
        Type(form->IRQBox, text);
        EXPECT_EQ(StatusOf(irq), "") << "every jumper is open";
    }
    form->IRQJumpers[3]->Click();
    EXPECT_EQ(StatusOf(irq), "IRQ4 is in use by ttyS0" kFree);

    TPopupForm* base = Open(form->Base, 0);
    ASSERT_NE(base, nullptr);
    EnterAddress("3F0");
    ASSERT_EQ(StatusOf(base), "3F0\u20133FF overlaps serial (3F8\u20133FF); the nearest free base address is 3E0");
    // Typing leaves the jumpers on 120 bits, where the card answers at 3E0.
    Type(form->BitsBox, "x");
    EXPECT_EQ(form->BitsJumperA->JumperState(), jsRight);
    EXPECT_EQ(StatusOf(base), "3E0\u20133FF overlaps serial (3F8\u20133FF); the nearest free base address is 3C0");

    Application->OnException = nullptr;
    EXPECT_EQ(errors, std::vector<std::string> {});
}

} // namespace
