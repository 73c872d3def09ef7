#include "app/main_form.h"
#include "tests/app/irq_jumpers.h"
#include "tests/app/main_window_fixture.h"
#include "board/board_highlight.h"
#include "board/board_image.h"
#include "board/popup_form.h"
#include "board/radio_panel.h"
#include "platform/input/qt_input.h"
#include "platform/menus.h"
#include "platform/stdctrls.h"
#include "supporter/help_form.h"
#include "supporter/setup_supporter.h"
#include "widgets/two_jumper.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using app_test::Pump;

struct MainWindow : app_test::MainWindowFixture {
    TMenuItem* TopLevel(const std::string& caption) const
    {
        for (int i = 0; i < form->MainMenu1->Items()->Count(); ++i)
            if (form->MainMenu1->Items()->Items(i)->Caption() == caption)
                return form->MainMenu1->Items()->Items(i);
        return nullptr;
    }

    // The screen position of a highlight's centre.
    static TPoint CentreOf(TBoardHighlight* h) { return h->ClientToScreen({ h->Width() / 2, h->Height() / 2 }); }
};

} // namespace

TEST_F(MainWindow, LayoutAndSettingsMenu)
{
    EXPECT_EQ(form->Caption(), "Setup");
    EXPECT_EQ(form->Color(), clWhite);
    EXPECT_EQ(form->BoardImage1->DesignedLeft(), 166);
    EXPECT_EQ(form->BoardImage1->DesignedTop(), 234);
    EXPECT_EQ(form->BoardImage1->Picture().Width(), 600);
    EXPECT_EQ(form->BoardImage1->Picture().Height(), 207);

    std::vector<std::string> bar;
    for (int i = 0; i < form->MainMenu1->Items()->Count(); ++i)
        bar.push_back(form->MainMenu1->Items()->Items(i)->Caption());
    EXPECT_EQ(bar, (std::vector<std::string> { "&File", "&Settings", "&Help" }));

    TMenuItem* settings = TopLevel("&Settings");
    EXPECT_EQ(settings->Name(), "Settings1");
    std::vector<std::pair<std::string, std::string>> items;
    for (int i = 0; i < settings->Count(); ++i)
        items.emplace_back(settings->Items(i)->Caption(), settings->Items(i)->Name());
    EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>> { { "Base &Address", "BaseAddress1" },
                         { "&IRQ Level", "IRQLevel1" }, { "&Buffer Enabling", "BufferEnabling1" },
                         { "Bit &Width", "BitWidth1" }, { "Interrupt &Enabling", "InterruptEnabling1" },
                         { "&Pull Up/Down", "PullUpDown1" } }));

    // Every circle is linked to its group's panel.
    for (TBoardHighlight* h : { form->IEnableA, form->IEnableE })
        EXPECT_EQ(h->RadioPanel(), form->IEnablePanel);
    EXPECT_EQ(form->PullHighlightC->RadioPanel(), form->PullPanel);
}

TEST_F(MainWindow, OpeningTheIrqWindowEntersItsPanel)
{
    TMenuItem* irq = TopLevel("&Settings")->Items(1);
    irq->Click();
    Pump(10);
    TPopupForm* popup = form->IRQA->Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->Visible());
    EXPECT_TRUE(irq->Checked());
    EXPECT_EQ(form->IRQPanel->Parent(), popup);
    // The focus moving to the panel entered it: the jumpers exist, all open.
    for (int tag = 1; tag <= 11; ++tag) {
        ASSERT_NE(form->IRQJumpers[tag], nullptr) << tag;
        EXPECT_FALSE(form->IRQJumpers[tag]->Closed());
    }
    EXPECT_EQ(form->IRQBox->ItemIndex(), 0);
    EXPECT_EQ(form->IRQJumpers[1]->Name(), "TwoJumper1");
    EXPECT_EQ(form->IRQJumpers[11]->Name(), "TwoJumper11");

    // Choosing it again closes the window and unlights both circles.
    irq->Click();
    Pump();
    EXPECT_FALSE(popup->Visible());
    EXPECT_FALSE(irq->Checked());
    EXPECT_FALSE(form->IRQA->Lit());
    EXPECT_FALSE(form->IRQB->Lit());
}

// A chosen IRQ survives the focus leaving the panel and coming back, and a
// close and reopen of its window; a click on a drawn jumper is no entry.
TEST_F(MainWindow, AChosenIrqSurvivesEveryReturnToItsWindow)
{
    // The help window shows by itself and would take the activation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->SetSup->HelpForm() && form->SetSup->HelpForm()->Visible(); }));
    form->SetSup->HelpForm()->Hide();
    TMenuItem* irq = TopLevel("&Settings")->Items(1);
    irq->Click();
    Pump(10);
    TPopupForm* popup = form->IRQA->Popup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->Active(); }));
    auto* list = static_cast<QComboBox*>(form->IRQBox->Handle());
    auto* memo = static_cast<QAbstractScrollArea*>(static_cast<TWinControl*>(popup->FindComponent("StatusMemo"))->Handle());
    QTest::mouseClick(list->lineEdit(), Qt::LeftButton);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(form->IRQBox->Text(), "IRQ5");

    // Out to the explanation and back into the list: entered again.
    QTest::mouseClick(memo->viewport(), Qt::LeftButton);
    ASSERT_FALSE(form->IRQPanel->Focused());
    QTest::mouseClick(list->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(form->IRQBox->Focused());
    EXPECT_EQ(form->IRQBox->Text(), "IRQ5");
    EXPECT_EQ(ClosedIrqTags(*form), std::vector<int> { 4 });

    // From the explanation, a click on the closed jumper only opens it.
    QTest::mouseClick(memo->viewport(), Qt::LeftButton);
    ClickIrqJumper(*form, 4);
    EXPECT_EQ(ClosedIrqTags(*form), std::vector<int> {});
    EXPECT_EQ(form->IRQBox->ItemIndex(), 0);
    ClickIrqJumper(*form, 4);
    EXPECT_EQ(ClosedIrqTags(*form), std::vector<int> { 4 });

    irq->Click();
    Pump();
    ASSERT_FALSE(popup->Visible());
    irq->Click();
    Pump(10);
    ASSERT_TRUE(popup->Visible());
    EXPECT_EQ(form->IRQBox->Text(), "IRQ5");
    EXPECT_EQ(ClosedIrqTags(*form), std::vector<int> { 4 });
}

// A window opened by the pointer enters its panel before the window system
// activates it, if it ever does: the IRQ list works at once, even turned by
// the wheel without the focus.
TEST_F(MainWindow, HoverOpenedIrqWindowWorksBeforeItIsActive)
{
    form->IRQB->Perform(CM_MOUSEENTER, 0, 0);
    TPopupForm* popup = form->IRQB->Popup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->Visible());
    ASSERT_FALSE(popup->Active());
    for (int tag = 1; tag <= 11; ++tag)
        ASSERT_NE(form->IRQJumpers[tag], nullptr) << tag;
    EXPECT_EQ(form->IRQBox->ItemIndex(), 0);

    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form->IRQBox->Handle(), &wheel);
    EXPECT_EQ(form->IRQBox->Text(), "IRQ2");
    EXPECT_TRUE(form->IRQJumpers[1]->Closed());
}

TEST_F(MainWindow, RealPointerOpensAndClosesAWindow)
{
    TPoint away = form->BoardImage1->ClientToScreen({ 300, 195 });
    QCursor::setPos(away.X, away.Y);
    Pump();
    TPoint centre = CentreOf(form->Bits);
    QCursor::setPos(centre.X, centre.Y);
    Pump();
    EXPECT_EQ(ControlUnderPointer(), form->Bits);
    ASSERT_NE(form->Bits->Popup(), nullptr);
    EXPECT_TRUE(form->Bits->Popup()->Visible());
    EXPECT_EQ(form->Bits->Popup()->Caption(), "Bit Width");

    QCursor::setPos(away.X, away.Y);
    Pump();
    EXPECT_FALSE(form->Bits->Popup()->Visible());
    EXPECT_FALSE(form->Bits->Lit());
}

TEST_F(MainWindow, StartOfTheTourHoldsTheBaseAddressWindow)
{
    form->BoardImage1->Perform(WM_OPENFIRSTHIGHLIGHT, 0, 0);
    Pump();
    ASSERT_NE(form->Base->Popup(), nullptr);
    EXPECT_TRUE(form->Base->Held());
    EXPECT_EQ(form->Base->Popup()->Caption(), "Base Address");
    // The popup stands where the panel stood, moved as far as the image moved.
    EXPECT_EQ(form->Base->Popup()->Left(), form->BoardImage1->Left() - 166 + 646);

    // Next walks the menu: Base Address closes, IRQ Level opens held.
    form->Base->NextClick(nullptr);
    Pump();
    EXPECT_FALSE(form->Base->Popup()->Visible());
    ASSERT_NE(form->IRQA->Popup(), nullptr);
    EXPECT_TRUE(form->IRQA->Popup()->Visible());
    EXPECT_TRUE(form->IRQA->Held());
}

TEST_F(MainWindow, ExitEndsTheProgramWithWindowsOpen)
{
    form->Bits->Perform(CM_MOUSEENTER, 0, 0);
    form->Bits->Click();
    Pump();
    Application->SetMainForm(form.get());
    form->Exit2->Click();
    EXPECT_TRUE(Application->Terminated());
    Application->SetMainForm(nullptr);
}

TEST(MainWindowState, NormalStateFillsTheWorkAreaAndTheMenuTakesNoOuterHeight)
{
    TMainForm form(nullptr);
    // The menu bar comes out of the client area, not on top of the set height.
    EXPECT_EQ(form.Height(), 645);
    EXPECT_EQ(form.Width(), 831);
    form.Show();
    Pump();
    EXPECT_EQ(form.WindowState(), wsMaximized);
    form.SetWindowState(wsNormal);
    Pump();
    EXPECT_EQ(form.FrameRect(), Screen->WorkAreaRect());
}
