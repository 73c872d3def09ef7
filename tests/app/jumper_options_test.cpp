// The main window's jumper options: each list and its drawn jumpers follow
// each other both ways. Jumpers are clicked the way the platform clicks
// them, lists are chosen from with the arrow keys and typed into.

#include "app/main_form.h"
#include "tests/app/irq_jumpers.h"
#include "board/radio_panel.h"
#include "platform/stdctrls.h"
#include "widgets/three_jumper.h"
#include "widgets/two_jumper.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class JumperOptions : public testing::Test {
protected:
    void SetUp() override { form = std::make_unique<TMainForm>(nullptr); }

    // Steps the list to the entry with the arrow keys, as a user choosing
    // it; each step reaches the list's change handler.
    static void Choose(TComboBox* box, int index)
    {
        QWidget* list = box->Handle();
        for (int step = 0; step < 20 && box->ItemIndex() != index; ++step)
            QTest::keyClick(list, box->ItemIndex() < index ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(box->ItemIndex(), index);
    }

    // Types over whatever the list's edit field shows.
    static void Type(TComboBox* box, const char* text)
    {
        // The window is never shown here, and a box makes its edit field
        // when first shown or given a text.
        box->SetText(box->Text());
        QLineEdit* field = static_cast<QComboBox*>(box->Handle())->lineEdit();
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    std::unique_ptr<TMainForm> form;
};

TEST_F(JumperOptions, BitWidthListSetsBothJumpers)
{
    form->BitsPanel->DoEnter();
    EXPECT_EQ(form->BitsBox->ItemIndex(), 0);

    Choose(form->BitsBox, 1);
    EXPECT_EQ(form->BitsJumperA->JumperState(), jsRight);
    EXPECT_EQ(form->BitsJumperB->JumperState(), jsLeft);

    Choose(form->BitsBox, 0);
    EXPECT_EQ(form->BitsJumperA->JumperState(), jsLeft);
    EXPECT_EQ(form->BitsJumperB->JumperState(), jsRight);

    // Typed text is no entry; the jumpers go to the 120-bit positions.
    Type(form->BitsBox, "x");
    EXPECT_EQ(form->BitsBox->ItemIndex(), -1);
    EXPECT_EQ(form->BitsBox->Text(), "x");
    EXPECT_EQ(form->BitsJumperA->JumperState(), jsRight);
    EXPECT_EQ(form->BitsJumperB->JumperState(), jsLeft);
}

// Whichever jumper is clicked, the setting flips; a jumper stepped open
// never shows open.
TEST_F(JumperOptions, BitWidthJumperClickFlipsTheSetting)
{
    struct ClickCase {
        bool start120;
        bool clickJP2;
        TJumperState jp1;
        TJumperState jp2;
        int index;
    };
    const std::vector<ClickCase> cases {
        { false, false, jsRight, jsLeft, 1 },
        { false, true, jsRight, jsLeft, 1 },
        { true, false, jsLeft, jsRight, 0 },
        { true, true, jsLeft, jsRight, 0 },
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.start120 ? "120 bits, " : "96 bits, ") << (c.clickJP2 ? "JP2" : "JP1"));
        form->BitsJumperA->SetJumperState(c.start120 ? jsRight : jsLeft);
        form->BitsJumperB->SetJumperState(c.start120 ? jsLeft : jsRight);
        (c.clickJP2 ? form->BitsJumperB : form->BitsJumperA)->Click();
        EXPECT_EQ(form->BitsJumperA->JumperState(), c.jp1);
        EXPECT_EQ(form->BitsJumperB->JumperState(), c.jp2);
        EXPECT_EQ(form->BitsBox->ItemIndex(), c.index);
    }
}

TEST_F(JumperOptions, BufferListAndJumper)
{
    form->BufferPanel->DoEnter();
    Choose(form->BufferBox, 1);
    EXPECT_EQ(form->BufferJumper->JumperState(), jsRight);
    Choose(form->BufferBox, 0);
    EXPECT_EQ(form->BufferJumper->JumperState(), jsLeft);

    form->BufferJumper->Click();
    EXPECT_EQ(form->BufferJumper->JumperState(), jsRight);
    EXPECT_EQ(form->BufferBox->ItemIndex(), 1);
    // Stepped open from BEN, it goes back to TST.
    form->BufferJumper->Click();
    EXPECT_EQ(form->BufferJumper->JumperState(), jsLeft);
    EXPECT_EQ(form->BufferBox->ItemIndex(), 0);

    form->BufferJumper->SetJumperState(jsRight);
    Type(form->BufferBox, "x");
    EXPECT_EQ(form->BufferJumper->JumperState(), jsLeft);
}

TEST_F(JumperOptions, InterruptEnablingListAndJumper)
{
    form->IEnablePanel->DoEnter();
    const std::vector<std::pair<int, TJumperState>> entries { { 2, jsRight }, { 0, jsOpen }, { 1, jsLeft } };
    for (const auto& [index, state] : entries) {
        Choose(form->IEnableBox, index);
        EXPECT_EQ(form->IEnableJumper->JumperState(), state) << "entry " << index;
    }

    // Programmable, always enabled, disabled, programmable.
    for (int index : { 2, 0, 1 }) {
        form->IEnableJumper->Click();
        EXPECT_EQ(form->IEnableBox->ItemIndex(), index);
    }

    form->IEnableJumper->SetJumperState(jsRight);
    Type(form->IEnableBox, "x");
    EXPECT_EQ(form->IEnableJumper->JumperState(), jsRight) << "typing changes nothing";
}

// Entering a panel puts its list on the choice its jumpers show and leaves
// the jumpers where they are, so a setting is never lost; at the first entry
// that is the starting choice.
TEST_F(JumperOptions, EnteringAPanelShowsTheJumpersChoice)
{
    struct EntryCase {
        const char* option;
        TRadioPanel* TMainForm::*panel;
        TComboBox* TMainForm::*box;
        std::vector<std::pair<TThreeJumper* TMainForm::*, TJumperState>> jumpers;
        int index;
    };
    const std::vector<EntryCase> cases {
        { "bits as laid out", &TMainForm::BitsPanel, &TMainForm::BitsBox, {}, 0 },
        { "120 bits", &TMainForm::BitsPanel, &TMainForm::BitsBox,
            { { &TMainForm::BitsJumperA, jsRight }, { &TMainForm::BitsJumperB, jsLeft } }, 1 },
        { "96 bits", &TMainForm::BitsPanel, &TMainForm::BitsBox,
            { { &TMainForm::BitsJumperA, jsLeft }, { &TMainForm::BitsJumperB, jsRight } }, 0 },
        { "buffer as laid out", &TMainForm::BufferPanel, &TMainForm::BufferBox, {}, 0 },
        { "BEN", &TMainForm::BufferPanel, &TMainForm::BufferBox, { { &TMainForm::BufferJumper, jsRight } }, 1 },
        { "TST", &TMainForm::BufferPanel, &TMainForm::BufferBox, { { &TMainForm::BufferJumper, jsLeft } }, 0 },
        { "interrupts as laid out", &TMainForm::IEnablePanel, &TMainForm::IEnableBox, {}, 1 },
        { "disabled", &TMainForm::IEnablePanel, &TMainForm::IEnableBox, { { &TMainForm::IEnableJumper, jsOpen } }, 0 },
        { "IEN", &TMainForm::IEnablePanel, &TMainForm::IEnableBox, { { &TMainForm::IEnableJumper, jsRight } }, 2 },
        { "INP", &TMainForm::IEnablePanel, &TMainForm::IEnableBox, { { &TMainForm::IEnableJumper, jsLeft } }, 1 },
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.option);
        TMainForm& f = *form;
        for (const auto& [jumper, state] : c.jumpers)
            (f.*jumper)->SetJumperState(state);
        // Whatever the list showed before.
        (f.*c.box)->SetItemIndex(-1);

        (f.*c.panel)->DoEnter();
        EXPECT_EQ((f.*c.box)->ItemIndex(), c.index);
        for (const auto& [jumper, state] : c.jumpers)
            EXPECT_EQ((f.*jumper)->JumperState(), state);
    }
}

TEST_F(JumperOptions, FirstEntryOfTheIrqPanelCreatesItsJumpers)
{
    EXPECT_EQ(form->IRQJumpers[1], nullptr);
    form->IRQPanel->DoEnter();

    // Tags 1 to 6 are IRQ2 to IRQ7 from the left after a gap, tags 7 to 11
    // IRQ10 to IRQ15 from the right.
    const int lefts[12] { 0, 123, 140, 157, 174, 191, 208, 87, 70, 53, 36, 19 };
    for (int tag = 1; tag <= 11; ++tag) {
        SCOPED_TRACE(testing::Message() << "tag " << tag);
        TTwoJumper* jumper = form->IRQJumpers[tag];
        ASSERT_NE(jumper, nullptr);
        EXPECT_EQ(jumper->Tag(), tag);
        EXPECT_EQ(jumper->Owner(), form.get());
        EXPECT_EQ(jumper->Parent(), form->IRQPanel);
        EXPECT_EQ(jumper->Orientation(), otRight);
        EXPECT_EQ(jumper->BoundsRect(), Bounds(lefts[tag], 60, 18, 43));
        EXPECT_FALSE(jumper->Closed());
    }
    EXPECT_EQ(form->IRQBox->ItemIndex(), 0);

    // Painted as shown in its popup, the box stays upright.
    form->IRQPanel->PaintBuffer(form->IRQPanel->ClientRect());
    form->IRQPanel->PaintBuffer(form->IRQPanel->ClientRect());
    EXPECT_EQ(form->IRQJumpers[4]->BoundsRect(), Bounds(174, 60, 18, 43));
}

TEST_F(JumperOptions, IrqListAndJumpersKeepOneClosed)
{
    form->IRQPanel->DoEnter();
    Choose(form->IRQBox, 7);
    EXPECT_EQ(form->IRQBox->Text(), "IRQ10");
    EXPECT_EQ(ClosedIrqTags(*form), std::vector<int> { 7 });
    EXPECT_EQ(form->IRQJumpers[7]->Left(), 87);

    ClickIrqJumper(*form, 4);
    EXPECT_EQ(ClosedIrqTags(*form), std::vector<int> { 4 });
    EXPECT_EQ(form->IRQBox->ItemIndex(), 4);
    EXPECT_EQ(form->IRQBox->Text(), "IRQ5");

    ClickIrqJumper(*form, 4);
    EXPECT_EQ(ClosedIrqTags(*form), std::vector<int> {});
    EXPECT_EQ(form->IRQBox->ItemIndex(), 0);

    ClickIrqJumper(*form, 11);
    Type(form->IRQBox, "x");
    EXPECT_EQ(ClosedIrqTags(*form), std::vector<int> {}) << "typing opens every jumper";

    // Entering again keeps the jumpers and shows the closed one's IRQ, or
    // "None".
    ClickIrqJumper(*form, 2);
    form->IRQBox->SetItemIndex(0);
    TTwoJumper* first = form->IRQJumpers[1];
    form->IRQPanel->DoEnter();
    EXPECT_EQ(form->IRQJumpers[1], first) << "the jumpers are made once";
    EXPECT_EQ(ClosedIrqTags(*form), std::vector<int> { 2 });
    EXPECT_EQ(form->IRQBox->ItemIndex(), 2);
    ClickIrqJumper(*form, 2);
    form->IRQBox->SetItemIndex(5);
    form->IRQPanel->DoEnter();
    EXPECT_EQ(ClosedIrqTags(*form), std::vector<int> {});
    EXPECT_EQ(form->IRQBox->ItemIndex(), 0);
}

// The list may be used before its panel was ever entered; the jumpers are
// there for it, and the entry that follows keeps them.
TEST_F(JumperOptions, IrqListUsedBeforeTheFirstEntryMakesTheJumpers)
{
    ASSERT_EQ(form->IRQJumpers[1], nullptr);
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    form->IRQBox->SetItemIndex(3);
    QApplication::sendEvent(form->IRQBox->Handle(), &wheel);
    ASSERT_EQ(form->IRQBox->ItemIndex(), 4);
    for (int tag = 1; tag <= 11; ++tag) {
        ASSERT_NE(form->IRQJumpers[tag], nullptr);
        EXPECT_EQ(form->IRQJumpers[tag]->Closed(), tag == 4) << tag;
    }
    TTwoJumper* fifth = form->IRQJumpers[4];
    form->IRQPanel->DoEnter();
    EXPECT_EQ(form->IRQJumpers[4], fifth);
    EXPECT_TRUE(fifth->Closed());
    EXPECT_EQ(form->IRQBox->ItemIndex(), 4);
}

} // namespace
