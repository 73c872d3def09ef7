// A full setting of all six options with the keyboard alone: each window
// through the Settings menu, each control by Tab, Space on the jumpers,
// arrow keys in the lists, the address typed and confirmed with Enter.

#include "app/main_form.h"
#include "tests/app/main_window_fixture.h"
#include "board/board_highlight.h"
#include "board/board_image.h"
#include "board/popup_form.h"
#include "board/radio_panel.h"
#include "platform/dialogs.h"
#include "platform/stdctrls.h"
#include "supporter/help_form.h"
#include "supporter/setup_supporter.h"
#include "widgets/base_address.h"
#include "widgets/three_jumper.h"
#include "widgets/two_jumper.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using app_test::Pump;

// A key goes where the user's key would: to an open menu, else to the
// focused control of the active window.
void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    ASSERT_NE(target, nullptr) << "no window takes keys";
    QTest::keyClick(target, key, modifiers);
    Pump(2);
}

void Type(const char* text)
{
    for (const char* c = text; *c; ++c)
        Key(static_cast<Qt::Key>(QChar::fromLatin1(*c).toUpper().unicode()));
}

struct Keyboard : app_test::MainWindowFixture {
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The help window comes by itself soon after the start; this run
        // begins once it has been put away.
        for (int i = 0; i < 100 && !(form->SetSup->HelpForm() && form->SetSup->HelpForm()->Visible()); ++i)
            Pump(1);
        ASSERT_NE(form->SetSup->HelpForm(), nullptr);
        form->SetSup->HelpForm()->Hide();
        ReturnToMainWindow();
    }

    // A window manager gives the focus back to the main window when another
    // window goes; the headless platform has none.
    void ReturnToMainWindow()
    {
        Pump();
        if (!QApplication::activeWindow())
            form->BringToFront();
        Pump();
    }

    // Settings menu, then the item's underlined letter.
    TPopupForm* OpenBySettingsMenu(Qt::Key letter, TBoardHighlight* highlight)
    {
        Key(Qt::Key_S, Qt::AltModifier);
        EXPECT_NE(QApplication::activePopupWidget(), nullptr) << "Alt+S opened no menu";
        Key(letter);
        Pump(10);
        TPopupForm* popup = highlight->Popup();
        EXPECT_TRUE(popup && popup->Visible());
        return popup;
    }

    // Presses Tab until the control has the focus; a control that Tab never
    // reaches fails.
    template <typename Control>
    void TabTo(Control* control)
    {
        for (int presses = 0; presses < 40; ++presses) {
            if (control->Focused())
                return;
            Key(Qt::Key_Tab);
        }
        ADD_FAILURE() << control->Name() << " is never reached by Tab";
    }

    void CloseByDone(TPopupForm* popup)
    {
        TabTo(static_cast<TButton*>(popup->FindComponent("DoneButton")));
        Key(Qt::Key_Space);
        EXPECT_FALSE(popup->Visible());
        ReturnToMainWindow();
    }
};

} // namespace

TEST_F(Keyboard, SetsAllSixOptions)
{
    // Bit width: 120 bits from the list, then JP1 by Space back to 96 and
    // forward to 120 again.
    TPopupForm* bits = OpenBySettingsMenu(Qt::Key_W, form->Bits);
    TabTo(form->BitsBox);
    Key(Qt::Key_Down);
    EXPECT_EQ(form->BitsBox->ItemIndex(), 1);
    EXPECT_EQ(form->BitsJumperA->JumperState(), jsRight);
    TabTo(form->BitsJumperA);
    Key(Qt::Key_Space);
    EXPECT_EQ(form->BitsBox->ItemIndex(), 0);
    EXPECT_EQ(form->BitsJumperB->JumperState(), jsRight);
    Key(Qt::Key_Tab);
    EXPECT_TRUE(form->BitsJumperB->Focused()) << "JP2 follows JP1";
    Key(Qt::Key_Space);
    EXPECT_EQ(form->BitsBox->ItemIndex(), 1);
    EXPECT_EQ(form->BitsJumperA->JumperState(), jsRight);
    CloseByDone(bits);

    // Base address: typed and confirmed with Enter.
    TPopupForm* base = OpenBySettingsMenu(Qt::Key_A, form->Base);
    TabTo(form->BaseEdit);
    Key(Qt::Key_A, Qt::ControlModifier);
    Type("2F8");
    Key(Qt::Key_Return);
    EXPECT_EQ(form->BaseEdit->Text(), "2F8");
    EXPECT_EQ(form->BaseBA->BaseAddressStr(), "2F0");
    CloseByDone(base);

    // IRQ level: IRQ3 from the list, then the IRQ 5 jumper by Space.
    TPopupForm* irq = OpenBySettingsMenu(Qt::Key_I, form->IRQA);
    TabTo(form->IRQBox);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(form->IRQBox->ItemIndex(), 2);
    EXPECT_TRUE(form->IRQJumpers[2]->Closed());
    TabTo(form->IRQJumpers[4]);
    Key(Qt::Key_Space);
    EXPECT_EQ(form->IRQBox->ItemIndex(), 4);
    EXPECT_TRUE(form->IRQJumpers[4]->Closed());
    EXPECT_FALSE(form->IRQJumpers[2]->Closed());
    CloseByDone(irq);

    // Buffer enabling: always enabled from the list; the jumper by Space to
    // TST and back to BEN.
    TPopupForm* buffer = OpenBySettingsMenu(Qt::Key_B, form->Buffer);
    TabTo(form->BufferBox);
    Key(Qt::Key_Down);
    EXPECT_EQ(form->BufferJumper->JumperState(), jsRight);
    TabTo(form->BufferJumper);
    Key(Qt::Key_Space);
    EXPECT_EQ(form->BufferBox->ItemIndex(), 0);
    Key(Qt::Key_Space);
    EXPECT_EQ(form->BufferBox->ItemIndex(), 1);
    EXPECT_EQ(form->BufferJumper->JumperState(), jsRight);
    CloseByDone(buffer);

    // Interrupt enabling: always enabled from the list, then disabled by Space.
    TPopupForm* enabling = OpenBySettingsMenu(Qt::Key_E, form->IEnableA);
    TabTo(form->IEnableBox);
    Key(Qt::Key_Down);
    EXPECT_EQ(form->IEnableBox->ItemIndex(), 2);
    TabTo(form->IEnableJumper);
    Key(Qt::Key_Space);
    EXPECT_EQ(form->IEnableJumper->JumperState(), jsOpen);
    EXPECT_EQ(form->IEnableBox->ItemIndex(), 0);
    CloseByDone(enabling);

    // Pull up/down has nothing to set; its window opens and closes.
    CloseByDone(OpenBySettingsMenu(Qt::Key_P, form->PullHighlightA));

    EXPECT_EQ(form->BitsJumperA->JumperState(), jsRight);
    EXPECT_EQ(form->BaseBA->BaseAddressStr(), "2F0");
    EXPECT_TRUE(form->IRQJumpers[4]->Closed());
    EXPECT_EQ(form->BufferJumper->JumperState(), jsRight);
    EXPECT_EQ(form->IEnableJumper->JumperState(), jsOpen);
}

TEST_F(Keyboard, TabRunsRoundEveryWindowInReadingOrder)
{
    // The option's list (or the address box), its jumpers left to right
    // (or the switch bank), the explanation, then Previous, Next, Done.
    struct Window {
        Qt::Key letter;
        TBoardHighlight* highlight;
        std::vector<TControl*> controls;
    };
    const auto irqJumpers = [&] {
        std::vector<TControl*> row;
        for (int tag : { 11, 10, 9, 8, 7, 1, 2, 3, 4, 5, 6 })
            row.push_back(form->IRQJumpers[tag]);
        return row;
    };
    std::vector<Window> windows {
        { Qt::Key_A, form->Base, { form->BaseEdit, form->BaseBA } },
        { Qt::Key_W, form->Bits, { form->BitsBox, form->BitsJumperA, form->BitsJumperB } },
        { Qt::Key_I, form->IRQA, {} },
        { Qt::Key_B, form->Buffer, { form->BufferBox, form->BufferJumper } },
        { Qt::Key_E, form->IEnableA, { form->IEnableBox, form->IEnableJumper } },
        { Qt::Key_P, form->PullHighlightA, {} },
    };
    for (Window& window : windows) {
        TPopupForm* popup = OpenBySettingsMenu(window.letter, window.highlight);
        ASSERT_NE(popup, nullptr);
        // The IRQ jumpers exist from the panel's first entry on.
        if (window.highlight == form->IRQA) {
            window.controls = irqJumpers();
            window.controls.insert(window.controls.begin(), form->IRQBox);
        }
        for (const char* name : { "StatusMemo", "PreviousButton", "NextButton", "DoneButton" })
            window.controls.push_back(static_cast<TControl*>(popup->FindComponent(name)));

        const auto focused = [popup]() -> std::string {
            TWinControl* active = popup->ActiveControl();
            TControl* control = active;
            if (active && active->FocusedChild())
                control = active->FocusedChild();
            return control ? control->Name() : "nothing";
        };
        std::vector<std::string> expected;
        for (TControl* control : window.controls)
            expected.push_back(control->Name());

        // Backwards from the control the window opens with: Done first.
        std::vector<std::string> backwards;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            Key(Qt::Key_Tab, Qt::ShiftModifier);
            backwards.push_back(focused());
        }
        EXPECT_EQ(backwards, std::vector<std::string>(expected.rbegin(), expected.rend())) << popup->Caption();
        // Forwards from Done it wraps round to the first and comes back.
        std::vector<std::string> forwards;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            Key(Qt::Key_Tab);
            forwards.push_back(focused());
        }
        std::rotate(expected.begin(), expected.begin() + 1, expected.end());
        EXPECT_EQ(forwards, expected) << popup->Caption();
        CloseByDone(popup);
    }
}

TEST_F(Keyboard, TheFocusedJumperAloneIsMarked)
{
    OpenBySettingsMenu(Qt::Key_W, form->Bits);
    TRadioPanel* panel = form->BitsPanel;
    const QImage atRest = panel->PaintBuffer(panel->ClientRect()).copy();

    TabTo(form->BitsJumperB);
    // The mark surrounds the focused jumper and nothing else changes.
    const QImage marked = panel->PaintBuffer(panel->ClientRect()).copy();
    const TRect mark { form->BitsJumperB->Left() - 2, form->BitsJumperB->Top() - 2, form->BitsJumperB->Left() + 45,
        form->BitsJumperB->Top() + 20 };
    int changedOutside = 0, changedOnMark = 0;
    for (int y = 0; y < atRest.height(); ++y)
        for (int x = 0; x < atRest.width(); ++x) {
            if (atRest.pixel(x, y) == marked.pixel(x, y))
                continue;
            const bool onEdge = mark.Contains({ x, y })
                && (x == mark.Left || y == mark.Top || x == mark.Right - 1 || y == mark.Bottom - 1);
            ++(onEdge ? changedOnMark : changedOutside);
        }
    EXPECT_GT(changedOnMark, 20);
    EXPECT_EQ(changedOutside, 0);

    // The focus gone, the panel looks as it did at rest.
    Key(Qt::Key_Tab);
    EXPECT_EQ(panel->PaintBuffer(panel->ClientRect()), atRest);
}

TEST_F(Keyboard, SwitchBankIsSetWithArrowsAndSpace)
{
    TPopupForm* base = OpenBySettingsMenu(Qt::Key_A, form->Base);
    TBaseAddress* bank = form->BaseBA;
    TRadioPanel* panel = form->BasePanel;
    TabTo(bank);
    EXPECT_EQ(bank->CurrentSwitch(), 0) << "A9 first";

    // Steps as the bank faces: A9 at the left, A4 at the right; the ends stop.
    struct Step {
        Qt::Key key;
        int current;
        const char* box;
    };
    for (const Step& step : std::vector<Step> {
             { Qt::Key_Right, 1, "200" },
             { Qt::Key_Space, 1, "300" },
             { Qt::Key_Left, 0, "300" },
             { Qt::Key_Left, 0, "300" },
             { Qt::Key_Space, 0, "100" },
             { Qt::Key_Right, 1, "100" },
             { Qt::Key_Right, 2, "100" },
             { Qt::Key_Right, 3, "100" },
             { Qt::Key_Right, 4, "100" },
             { Qt::Key_Right, 5, "100" },
             { Qt::Key_Right, 5, "100" },
             { Qt::Key_Space, 5, "110" },
         }) {
        Key(step.key);
        EXPECT_EQ(bank->CurrentSwitch(), step.current);
        EXPECT_EQ(form->BaseEdit->Text(), step.box);
    }
    EXPECT_EQ(bank->BaseAddressStr(), "110");
    EXPECT_EQ(form->CardSettings().Address, 0x110);

    // The mark is a dotted frame round A4's slot, in white on the black
    // body; with the focus gone the panel shows the same switches unmarked.
    const QImage marked = panel->PaintBuffer(panel->ClientRect()).copy();
    Key(Qt::Key_Tab);
    const QImage unmarked = panel->PaintBuffer(panel->ClientRect()).copy();
    const TRect slot = bank->SwitchRect(5);
    const TRect mark = bank->FocusMarkBounds();
    EXPECT_EQ(mark.Left, slot.Left - 1);
    EXPECT_EQ(mark.Right, slot.Right + 1);
    EXPECT_TRUE(mark.Top >= 0 && mark.Bottom <= bank->Height()) << "the mark stays on the bank";
    int onMark = 0, elsewhere = 0;
    for (int y = 0; y < marked.height(); ++y)
        for (int x = 0; x < marked.width(); ++x) {
            if (marked.pixel(x, y) == unmarked.pixel(x, y))
                continue;
            const TPoint p { x - bank->Left(), y - bank->Top() };
            const bool onEdge = mark.Contains(p)
                && (p.X == mark.Left || p.Y == mark.Top || p.X == mark.Right - 1 || p.Y == mark.Bottom - 1);
            ++(onEdge ? onMark : elsewhere);
            EXPECT_TRUE(!onEdge || marked.pixel(x, y) == qRgb(255, 255, 255));
        }
    EXPECT_GT(onMark, 20);
    EXPECT_EQ(elsewhere, 0);

    // Enter in the address box works as before.
    TabTo(form->BaseEdit);
    Key(Qt::Key_A, Qt::ControlModifier);
    Type("2F8");
    Key(Qt::Key_Return);
    EXPECT_EQ(form->BaseEdit->Text(), "2F8");
    EXPECT_EQ(bank->BaseAddressStr(), "2F0");
    CloseByDone(base);
}

// Alt with a letter is a menu key: in an option window it opens the main
// window's menu of that letter, and no letter reaches the address box or the
// IRQ list, whether a menu has that letter or not.
TEST_F(Keyboard, AltLetterOpensTheMainMenuAndTypesNothing)
{
    TPopupForm* base = OpenBySettingsMenu(Qt::Key_A, form->Base);
    TabTo(form->BaseEdit);
    const std::string address = form->BaseEdit->Text();
    Key(Qt::Key_S, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "Alt+S in an option window opened no menu";
    EXPECT_EQ(menu->title().toStdString(), "&Settings");
    Key(Qt::Key_Escape);
    Pump(5);
    EXPECT_EQ(form->BaseEdit->Text(), address);

    base->BringToFront();
    Pump(5);
    TabTo(form->BaseEdit);
    Key(Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu has the letter Q";
    EXPECT_EQ(form->BaseEdit->Text(), address);
    CloseByDone(base);

    TPopupForm* irq = OpenBySettingsMenu(Qt::Key_I, form->IRQA);
    TabTo(form->IRQBox);
    const std::string choice = form->IRQBox->Text();
    for (Qt::Key letter : { Qt::Key_Q, Qt::Key_S }) {
        irq->BringToFront();
        Pump(5);
        TabTo(form->IRQBox);
        Key(letter, Qt::AltModifier);
        if (QApplication::activePopupWidget())
            Key(Qt::Key_Escape);
        EXPECT_EQ(form->IRQBox->Text(), choice);
    }
    CloseByDone(irq);
}

// A message box blocks the main window: Alt with a letter in it opens none of
// the main window's menus, so no command (another print, Exit) starts under
// the box.
TEST_F(Keyboard, AltLetterInAMessageBoxOpensNoMenu)
{
    QWidget* box = nullptr;
    bool menuOpened = false;
    QTimer::singleShot(0, [&] {
        box = QApplication::activeModalWidget();
        if (!box)
            return;
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_F, Qt::AltModifier);
        Pump(2);
        if (QWidget* menu = QApplication::activePopupWidget()) {
            menuOpened = true;
            menu->close();
        }
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
    });
    // The real box, not the tests' answerer.
    const TMessageBoxAnswerer answerer = SetMessageBoxAnswerer({});
    MessageBox("The settings sheet could not be printed on\nOffice\n\nThe printer is not installed.", "Error",
        MB_OK | MB_ICONERROR);
    SetMessageBoxAnswerer(answerer);
    EXPECT_NE(box, nullptr) << "the box was not modal";
    EXPECT_FALSE(menuOpened) << "Alt+F in the box opened the main window's File menu";
}
