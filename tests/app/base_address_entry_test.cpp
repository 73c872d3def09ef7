/*
 * Checks how text becomes a base address, first as a plain function and then through the main
 * form's address box. NormaliseBaseAddress keeps the hexadecimal digits, rounds to a multiple of 8
 * and holds the result between 100 and 3F0, or gives an empty string if there are no digits. In
 * the form, typed keys are filtered at once, but the switch bank changes only on Enter. The box
 * then shows the normalised address, while the bank shows it without A3, so the two may differ by
 * 8.
 */
#include "app/base_address_text.h"

#include "app/main_form.h"
#include "platform/stdctrls.h"
#include "widgets/base_address.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(NormaliseBaseAddress, GivesTheNearestValidAddress)
{
    struct Case {
        const char* text;
        const char* address;
    };
    // Rounding comes before the limits: 3FC is 127.5 eights, goes to 128, which is 400, and is
    // then cut to 3F0. F8 is an exact multiple but lies below 100, so it is raised.
    const std::vector<Case> cases {
        { "200", "200" },
        { "204", "200" }, // 64.5 goes to the even 64
        { "20C", "210" }, // 65.5 goes to the even 66
        { "214", "210" },
        { "21C", "220" },
        { "208", "208" },
        { "FF", "100" },
        { "F8", "100" },
        { "0", "100" },
        { "3F4", "3F0" },
        { "3FC", "3F0" },
        { "10000", "3F0" },
        { "123456789", "3F0" }, // the ninth digit is dropped
        { "7FFFFFFF", "3F0" }, // no overflow on the way up
        { "80000000", "100" }, // negative
        { "FFFFFFFF", "100" }, // -1
        { "000000002F8", "2F8" }, // leading zeros do not count
        { "0x2F8", "2F8" },
        { " 2 0 0 ", "200" },
        { "2f8", "2F8" },
        { "", "" },
        { "xyz -", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormaliseBaseAddress(c.text), c.address) << "from \"" << c.text << "\"";
}

class BaseAddressEntry : public testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TMainForm>(nullptr);
        box = static_cast<QLineEdit*>(form->BaseEdit->Handle());
        // Emptied so that each test starts from its own text; the switches keep their starting
        // 200.
        box->clear();
    }

    void Enter() { QTest::keyClick(box, Qt::Key_Return); }

    std::unique_ptr<TMainForm> form;
    QLineEdit* box { nullptr };
};

TEST_F(BaseAddressEntry, TypingKeepsOnlyUpperCaseHexadecimalDigits)
{
    QTest::keyClicks(box, "2f8 -G");
    EXPECT_EQ(form->BaseEdit->Text(), "2F8");
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(form->BaseEdit->Text(), "2F");
    EXPECT_EQ(form->BaseBA->BaseAddressStr(), "200") << "only Enter hands the address on";

    QTest::keyClicks(box, "8");
    Enter();
    EXPECT_EQ(form->BaseEdit->Text(), "2F8");
    // A3 has no switch on the card's six-switch bank.
    EXPECT_EQ(form->BaseBA->BaseAddressStr(), "2F0");
}

TEST_F(BaseAddressEntry, EnterTurnsPastedTextIntoAnAddress)
{
    struct Case {
        const char* pasted;
        const char* address;
        const char* shown;
    };
    const std::vector<Case> cases {
        { "0x2F8", "2F8", "2F0" },
        { " 2 0 0 ", "200", "200" },
        { "3fc", "3F0", "3F0" },
        { "ff", "100", "100" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        // Without this the paste would be added to the address left by the row before.
        box->clear();
        QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        // Pasted text passes the typing filter untouched, so prefix, blanks and small letters stay
        // in the box until Enter.
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(form->BaseEdit->Text(), c.pasted) << "pasting is not typing";
        Enter();
        EXPECT_EQ(form->BaseEdit->Text(), c.address);
        EXPECT_EQ(form->BaseBA->BaseAddressStr(), c.shown);
    }
}

// A box without any hexadecimal digit names no address: box and switches
// stay as they are.
TEST_F(BaseAddressEntry, EnterWithoutDigitsChangesNothing)
{
    for (const char* text : { "", "xyz" }) {
        SCOPED_TRACE(text);
        // Set directly, because typed letters such as these would never get past the filter.
        form->BaseEdit->SetText(text);
        Enter();
        EXPECT_EQ(form->BaseEdit->Text(), text);
        EXPECT_EQ(form->BaseBA->BaseAddressStr(), "200");
        EXPECT_EQ(form->BaseBA->AddressValue(), 0x200);
    }
}

} // namespace
