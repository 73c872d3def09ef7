#include "platform/comctrls.h"
#include "platform/dialogs.h"
#include "platform/extctrls.h"
#include "platform/forms.h"
#include "platform/controls/qt_bridge.h"
#include "platform/stdctrls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TColor PixelAt(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// A shown form that the controls of a test are placed on. A message box
// that nobody expects fails the test instead of waiting for a person.
class ControlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_previousAnswerer = SetMessageBoxAnswerer([](const TMessageBoxRequest& request) {
            ADD_FAILURE() << "unexpected message box: " << request.Text;
            return IDOK;
        });
        m_form = std::make_unique<TForm>(nullptr);
        m_form->SetBounds(0, 0, 400, 300);
        m_form->Show();
    }

    void TearDown() override
    {
        m_form.reset();
        SetMessageBoxAnswerer(m_previousAnswerer);
    }

    template <typename T>
    T* Place(int left, int top, int width, int height)
    {
        auto* control = new T(m_form.get());
        control->SetParent(m_form.get());
        control->SetBounds(left, top, width, height);
        return control;
    }

    TForm* Form() const { return m_form.get(); }

private:
    TMessageBoxAnswerer m_previousAnswerer;
    std::unique_ptr<TForm> m_form;
};

// --- TEdit ------------------------------------------------------------------

// The address box's filter: hexadecimal digits pass, a to f become upper
// case, Backspace passes, '-' is typed as a Backspace and all else is dropped.
class EditTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        m_edit = Place<TEdit>(8, 8, 100, 21);
        m_edit->OnKeyPress = TKeyPressEvent([this](TObject* sender, char& key) {
            EXPECT_EQ(sender, m_edit);
            m_seen.push_back(key);
            if (key >= 'a' && key <= 'f')
                key = static_cast<char>(key - 'a' + 'A');
            else if (key == '-')
                key = '\b';
            else if (!((key >= '0' && key <= '9') || (key >= 'A' && key <= 'F') || key == '\b'))
                key = 0;
        });
        m_edit->OnChange = TNotifyEvent([this](TObject*) { ++m_changes; });
    }

    QLineEdit* Widget() const { return static_cast<QLineEdit*>(m_edit->Handle()); }

    TEdit* m_edit { nullptr };
    std::string m_seen;
    int m_changes { 0 };
};

TEST_F(EditTest, KeyPressFiltersReplacesAndDropsTypedCharacters)
{
    QTest::keyClicks(Widget(), "2f8-x Z9");
    EXPECT_EQ(m_edit->Text(), "2F9");
    EXPECT_EQ(m_seen, "2f8-x Z9");

    QTest::keyClick(Widget(), Qt::Key_Backspace);
    EXPECT_EQ(m_edit->Text(), "2F");
    EXPECT_EQ(m_seen.back(), '\b');
}

TEST_F(EditTest, KeysThatTypeNothingPassUnseen)
{
    m_edit->SetText("2F8");
    Widget()->setCursorPosition(3);
    QTest::keyClick(Widget(), Qt::Key_Left);
    QTest::keyClick(Widget(), Qt::Key_Delete);
    QTest::keyClick(Widget(), Qt::Key_Home);
    QTest::keyClick(Widget(), Qt::Key_Delete);
    EXPECT_EQ(m_edit->Text(), "F");
    EXPECT_EQ(m_seen, "");
}

TEST_F(EditTest, OnChangeFollowsTheUserNotTheProgram)
{
    m_edit->SetText("200");
    EXPECT_EQ(m_edit->Text(), "200");
    EXPECT_EQ(m_changes, 0);

    QTest::keyClicks(Widget(), "aq");
    EXPECT_EQ(m_edit->Text(), "200A");
    // The dropped q changed nothing.
    EXPECT_EQ(m_changes, 1);
}

TEST_F(EditTest, PasteBypassesTheKeyFilter)
{
    m_edit->SetText("");
    QGuiApplication::clipboard()->setText("0x2f8 ");
    QTest::keyClick(Widget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m_edit->Text(), "0x2f8 ");
    EXPECT_EQ(m_seen, "");
    EXPECT_EQ(m_changes, 1);
}

// Enter and Escape reach the handler as 13 and 27; what the handler lets
// pass goes on to the form's default or cancel button.
TEST_F(EditTest, EnterAndEscapeReachTheHandlerThenTheForm)
{
    auto* okButton = Place<TButton>(8, 40, 75, 25);
    auto* cancelButton = Place<TButton>(90, 40, 75, 25);
    okButton->SetDefault(true);
    cancelButton->SetCancel(true);
    int okClicks = 0;
    int cancelClicks = 0;
    okButton->OnClick = TNotifyEvent([&](TObject*) { ++okClicks; });
    cancelButton->OnClick = TNotifyEvent([&](TObject*) { ++cancelClicks; });

    QTest::keyClick(Widget(), Qt::Key_Return);
    QTest::keyClick(Widget(), Qt::Key_Escape);
    EXPECT_EQ(m_seen, "\r\x1b");
    EXPECT_EQ(okClicks, 0);
    EXPECT_EQ(cancelClicks, 0);

    m_edit->OnKeyPress = TKeyPressEvent([this](TObject*, char& key) { m_seen.push_back(key); });
    QTest::keyClick(Widget(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(Widget(), Qt::Key_Escape);
    EXPECT_EQ(m_seen, "\r\x1b\r\x1b");
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(cancelClicks, 1);
}

TEST_F(EditTest, HandlerMayRewriteTheBoxOnEnter)
{
    m_edit->OnKeyPress = TKeyPressEvent([this](TObject*, char& key) {
        if (key == '\r') {
            m_edit->SetText("3F0");
            key = 0;
        }
    });
    QTest::keyClicks(Widget(), "3fc");
    QTest::keyClick(Widget(), Qt::Key_Return);
    EXPECT_EQ(m_edit->Text(), "3F0");
    QTest::keyClick(Widget(), Qt::Key_Backspace);
    EXPECT_EQ(m_edit->Text(), "3F");
}

TEST_F(EditTest, ExceptionInHandlerIsReportedAndDropsTheKey)
{
    m_edit->OnKeyPress = TKeyPressEvent([](TObject*, char&) { throw Exception("Bad key"); });
    std::vector<std::string> reported;
    const TMessageBoxAnswerer previous = SetMessageBoxAnswerer([&](const TMessageBoxRequest& request) {
        reported.push_back(request.Text);
        return IDOK;
    });
    QTest::keyClicks(Widget(), "1");
    SetMessageBoxAnswerer(previous);
    EXPECT_EQ(m_edit->Text(), "");
    EXPECT_EQ(reported, std::vector<std::string> { "Bad key." });
}

// --- TComboBox --------------------------------------------------------------

class ComboTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        m_combo = Place<TComboBox>(8, 8, 120, 21);
        for (const char* item : { "None", "IRQ2", "IRQ3", "IRQ4" })
            m_combo->Items().Add(item);
        m_combo->OnChange = TNotifyEvent([this](TObject* sender) {
            EXPECT_EQ(sender, m_combo);
            m_changes.push_back(m_combo->ItemIndex());
        });
    }

    QComboBox* Widget() const { return static_cast<QComboBox*>(m_combo->Handle()); }

    TComboBox* m_combo { nullptr };
    std::vector<int> m_changes;
};

TEST_F(ComboTest, FilledListChoosesNothingAndSettersFireNothing)
{
    EXPECT_EQ(m_combo->ItemIndex(), -1);
    EXPECT_EQ(m_combo->Text(), "");
    EXPECT_EQ(Widget()->count(), 4);

    m_combo->SetItemIndex(2);
    EXPECT_EQ(m_combo->Text(), "IRQ3");
    m_combo->Items().Add("IRQ5");
    EXPECT_EQ(m_combo->ItemIndex(), 2);
    EXPECT_EQ(m_combo->Text(), "IRQ3");
    m_combo->SetItemIndex(-1);
    EXPECT_EQ(m_combo->Text(), "");
    m_combo->SetText("IRQ4");
    EXPECT_EQ(m_combo->Text(), "IRQ4");
    m_combo->Items().Clear();
    EXPECT_EQ(m_combo->ItemIndex(), -1);
    EXPECT_EQ(m_combo->Text(), "");
    EXPECT_TRUE(m_changes.empty());
}

TEST_F(ComboTest, ArrowKeysChooseAndFireOnce)
{
    m_combo->SetItemIndex(1);
    QTest::keyClick(Widget(), Qt::Key_Down);
    EXPECT_EQ(m_combo->ItemIndex(), 2);
    EXPECT_EQ(m_combo->Text(), "IRQ3");
    QTest::keyClick(Widget(), Qt::Key_Up);
    QTest::keyClick(Widget(), Qt::Key_Up);
    // Nothing above the first item: no choice, no event.
    QTest::keyClick(Widget(), Qt::Key_Up);
    EXPECT_EQ(m_changes, (std::vector<int> { 2, 1, 0 }));
    EXPECT_EQ(m_combo->Text(), "None");
}

TEST_F(ComboTest, TypingLeavesNoItemChosen)
{
    m_combo->SetItemIndex(2);
    Widget()->lineEdit()->selectAll();
    QTest::keyClicks(Widget(), "IRQ4");
    EXPECT_EQ(m_combo->Text(), "IRQ4");
    EXPECT_EQ(m_combo->ItemIndex(), -1);
    EXPECT_EQ(m_changes, (std::vector<int> { -1, -1, -1, -1 }));

    // Neither Enter nor leaving the box picks the item the typing matches.
    QTest::keyClick(Widget(), Qt::Key_Return);
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(Widget()->lineEdit(), &leave);
    EXPECT_EQ(m_combo->ItemIndex(), -1);
    EXPECT_EQ(m_combo->Text(), "IRQ4");
    EXPECT_EQ(m_changes.size(), 4u);

    // From no choice, Down steps to the first item, not past the old one.
    QTest::keyClick(Widget(), Qt::Key_Down);
    EXPECT_EQ(m_combo->ItemIndex(), 0);
    EXPECT_EQ(m_combo->Text(), "None");
    EXPECT_EQ(m_changes.back(), 0);
}

TEST_F(ComboTest, ClickInTheListChoosesAnItem)
{
    m_combo->SetItemIndex(1);
    // Typing first leaves Qt's own current item behind ItemIndex.
    QTest::keyClicks(Widget(), "x");
    m_changes.clear();

    auto chooseWithMouse = [this](int row) {
        Widget()->showPopup();
        QAbstractItemView* view = Widget()->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        // The list ignores a release that comes too soon after it opened.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        EXPECT_FALSE(view->isVisible());
    };
    chooseWithMouse(1);
    EXPECT_EQ(m_combo->ItemIndex(), 1);
    EXPECT_EQ(m_combo->Text(), "IRQ2");
    chooseWithMouse(3);
    // Choosing the chosen item again is a choice too.
    chooseWithMouse(3);
    EXPECT_EQ(m_changes, (std::vector<int> { 1, 3, 3 }));
    EXPECT_EQ(m_combo->Text(), "IRQ4");
}

// An item the program set is chosen again from the keyboard: opened with
// Alt+Down and taken with Enter, it reaches the handler although the index
// stays the same.
TEST_F(ComboTest, KeyboardChoiceOfTheShownItemFires)
{
    m_combo->SetItemIndex(2);
    ASSERT_TRUE(m_changes.empty());
    QTest::keyClick(Widget(), Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* view = Widget()->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(m_changes, (std::vector<int> { 2 }));
    EXPECT_EQ(m_combo->Text(), "IRQ3");
}

// A box on a window not yet shown makes its edit field only when it shows,
// and then the field holds what the box had: its choice, or no text.
TEST_F(ControlsTest, ABoxShownLateEditsWhatItHad)
{
    auto* panel = Place<TPanel>(0, 0, 200, 60);
    panel->SetVisible(false);
    struct Case {
        int index;
        TComboBoxStyle style;
        const char* text;
    };
    for (const Case& c : { Case { 1, csDropDown, "IRQ2" }, Case { -1, csDropDown, "" },
             Case { 1, csDropDownList, "IRQ2" } }) {
        auto* box = new TComboBox(Form());
        box->SetParent(panel);
        for (const char* item : { "None", "IRQ2" })
            box->Items().Add(item);
        box->SetItemIndex(c.index);
        box->SetStyle(c.style);
        auto* widget = static_cast<QComboBox*>(box->Handle());
        EXPECT_EQ(box->Text(), c.text);
        panel->SetVisible(true);
        EXPECT_EQ(widget->isEditable(), c.style == csDropDown);
        if (QLineEdit* field = widget->lineEdit()) {
            EXPECT_EQ(field->text().toStdString(), c.text);
        }
        EXPECT_EQ(box->Text(), c.text);
        EXPECT_EQ(box->ItemIndex(), c.index);
        panel->SetVisible(false);
        delete box;
    }
}

TEST_F(ComboTest, DropDownListTakesTextOnlyAsAnItem)
{
    m_combo->SetStyle(csDropDownList);
    EXPECT_FALSE(Widget()->isEditable());
    m_combo->SetText("irq3");
    EXPECT_EQ(m_combo->ItemIndex(), 2);
    EXPECT_EQ(m_combo->Text(), "IRQ3");
    m_combo->SetText("IRQ9");
    EXPECT_EQ(m_combo->ItemIndex(), -1);
    QTest::keyClick(Widget(), Qt::Key_Down);
    EXPECT_EQ(m_changes, (std::vector<int> { 0 }));

    m_combo->SetStyle(csDropDown);
    QTest::keyClicks(Widget(), "5");
    EXPECT_EQ(m_combo->Text(), "None5");
    EXPECT_EQ(m_changes, (std::vector<int> { 0, -1 }));
}

// --- TButton ----------------------------------------------------------------

TEST_F(ControlsTest, ButtonClicksFromMouseSpaceAndEnter)
{
    auto* button = Place<TButton>(8, 8, 75, 25);
    button->SetCaption("&Start");
    auto* widget = static_cast<QPushButton*>(button->Handle());
    EXPECT_EQ(widget->text(), "&Start");
    EXPECT_FALSE(widget->autoDefault());
    int clicks = 0;
    button->OnClick = TNotifyEvent([&](TObject* sender) {
        EXPECT_EQ(sender, button);
        ++clicks;
    });

    QTest::mouseClick(widget, Qt::LeftButton);
    QTest::keyClick(widget, Qt::Key_Space);
    // Enter presses the focused button even though it is not the default.
    QTest::keyClick(widget, Qt::Key_Return);
    button->Click();
    EXPECT_EQ(clicks, 4);
}

// Whatever a handler throws goes to the standard error box, and the
// program goes on.
TEST_F(ControlsTest, ButtonClickReportsAnyEscapingException)
{
    struct Thrown {
        std::function<void()> raise;
        const char* report;
    };
    const std::vector<Thrown> cases {
        { [] { throw std::runtime_error("Not enough timers available"); }, "Not enough timers available." },
        { [] { throw EConvertError("'x' is not a valid integer value"); }, "'x' is not a valid integer value." },
        { [] { throw std::string("Card not answering"); }, "Card not answering." },
        { [] { throw "Card not found"; }, "Card not found." },
        { [] { throw 42; }, "An unexpected error occurred." },
    };
    auto* button = Place<TButton>(8, 8, 75, 25);
    std::vector<TMessageBoxRequest> reported;
    const TMessageBoxAnswerer previous = SetMessageBoxAnswerer([&](const TMessageBoxRequest& request) {
        reported.push_back(request);
        return IDOK;
    });
    for (const Thrown& c : cases) {
        reported.clear();
        button->OnClick = TNotifyEvent([&](TObject*) { c.raise(); });
        QTest::mouseClick(static_cast<QPushButton*>(button->Handle()), Qt::LeftButton);
        ASSERT_EQ(reported.size(), 1u) << c.report;
        EXPECT_EQ(reported[0].Text, c.report);
        EXPECT_EQ(reported[0].Flags & MB_ICONERROR, MB_ICONERROR);
    }
    SetMessageBoxAnswerer(previous);
    int clicks = 0;
    button->OnClick = TNotifyEvent([&](TObject*) { ++clicks; });
    QTest::mouseClick(static_cast<QPushButton*>(button->Handle()), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

// However it got the focus, a focused button shows its ring.
TEST_F(ControlsTest, FocusedButtonShowsItsRing)
{
    auto* button = Place<TButton>(8, 8, 75, 25);
    auto* edit = Place<TEdit>(8, 40, 75, 21);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form()->Handle()));
    edit->SetFocus();
    const QImage plain = button->Handle()->grab().toImage();
    button->SetFocus();
    const QImage focused = button->Handle()->grab().toImage();
    EXPECT_NE(plain, focused);
}

// Default and cancel roles set before the button is placed take effect on
// the form it is placed on, and move with it to another form.
TEST_F(ControlsTest, DefaultAndCancelFollowTheButtonsForm)
{
    auto* button = new TButton(Form());
    button->SetDefault(true);
    button->SetCancel(true);
    EXPECT_EQ(Form()->DefaultButton(), nullptr);

    button->SetParent(Form());
    EXPECT_EQ(Form()->DefaultButton(), button);
    EXPECT_EQ(Form()->CancelButton(), button);

    TForm other(nullptr);
    auto* panel = new TPanel(&other);
    panel->SetParent(&other);
    button->SetParent(panel);
    EXPECT_EQ(Form()->DefaultButton(), nullptr);
    EXPECT_EQ(Form()->CancelButton(), nullptr);
    EXPECT_EQ(other.DefaultButton(), button);
    EXPECT_EQ(other.CancelButton(), button);

    button->SetDefault(false);
    EXPECT_EQ(other.DefaultButton(), nullptr);
    EXPECT_EQ(other.CancelButton(), button);
    delete button;
    EXPECT_EQ(other.CancelButton(), nullptr);
}

// --- TLabel -----------------------------------------------------------------

// Sizes of the layout's labels in MS Sans Serif at 8 points.
TEST_F(ControlsTest, LabelTakesTheSizeOfItsText)
{
    struct Case {
        const char* caption;
        int width;
        int height;
    };
    for (const Case& c : { Case { "96", 12, 13 }, Case { "120", 18, 13 }, Case { "JP1", 18, 13 },
             Case { "TST", 21, 13 }, Case { "BEN", 22, 13 }, Case { "5", 6, 13 } }) {
        auto* label = Place<TLabel>(10, 10, 65, 17);
        label->SetCaption(c.caption);
        EXPECT_EQ(label->Width(), c.width) << c.caption;
        EXPECT_EQ(label->Height(), c.height) << c.caption;
        delete label;
    }
}

TEST_F(ControlsTest, AutoSizeKeepsTheEdgeTheAlignmentNames)
{
    struct Case {
        TAlignment alignment;
        int left;   // after "120" replaces "1"
        int width;
    };
    // "1" is 6 pixels wide and "120" 18 in the default font.
    for (const Case& c : { Case { taLeftJustify, 100, 18 }, Case { taRightJustify, 88, 18 }, Case { taCenter, 94, 18 } }) {
        auto* label = Place<TLabel>(100, 20, 6, 13);
        label->SetAlignment(c.alignment);
        label->SetCaption("1");
        ASSERT_EQ(label->Width(), 6);
        ASSERT_EQ(label->Left(), 100);
        label->SetCaption("120");
        EXPECT_EQ(label->Left(), c.left) << int(c.alignment);
        EXPECT_EQ(label->Width(), c.width) << int(c.alignment);
        delete label;
    }
}

TEST_F(ControlsTest, TopAlignedLabelSetsOnlyItsHeight)
{
    auto* label = new TLabel(Form());
    label->SetAlign(alTop);
    label->SetParent(Form());
    label->SetAlignment(taCenter);
    label->Font().SetName("Tahoma");
    label->Font().SetSize(18);
    label->Font().SetStyle(fsBold);
    label->FontChanged();
    label->SetCaption("DPX-508 Series Settings Program");
    EXPECT_EQ(label->Left(), 0);
    EXPECT_EQ(label->Top(), 0);
    EXPECT_EQ(label->Width(), Form()->ClientWidth());
    EXPECT_GT(label->Height(), 20);
    EXPECT_EQ(label->Height(), [] {
        TCanvas canvas;
        canvas.Font.SetName("Tahoma");
        canvas.Font.SetSize(18);
        canvas.Font.SetStyle(fsBold);
        return canvas.TextHeight("W");
    }());
}

// A window whose every row has a colour of its own.
class TStripes : public TWinControl {
public:
    using TWinControl::TWinControl;

    void Paint() override
    {
        for (int y = 0; y < ClientHeight(); ++y) {
            Canvas().Brush.Color = RGB(uint8_t(y), uint8_t(y / 256 * 60), 90);
            Canvas().FillRect(Rect(0, y, ClientWidth(), y + 1));
        }
    }
};

// A drawing that keeps, at its first paint, what lay beneath it, and shows
// that upside down from then on.
class TKeeper : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;

protected:
    void Paint() override
    {
        const TRect all = Rect(0, 0, Width(), Height());
        if (m_kept.Width() == 0) {
            m_kept.SetScale(Canvas().Scale());
            m_kept.SetSize(Width(), Height());
            m_kept.Canvas().CopyRect(all, Canvas(), all);
        }
        for (int y = 0; y < Height(); ++y)
            Canvas().CopyRect(Rect(0, y, Width(), y + 1), m_kept.Canvas(), Rect(0, Height() - 1 - y, Width(), Height() - y));
    }

private:
    TBitmap m_kept;
};

// A tall window reaches the screen a band of rows at a time. What arrives
// must be what one paint of the whole window gives, seams and all, at every
// scale, and a drawing that keeps its background must see all of it.
TEST_F(ControlsTest, AWindowPaintedInBandsLooksAsPaintedWhole)
{
    const auto build = [this] {
        auto* stripes = new TStripes(Form());
        stripes->SetBounds(0, 0, 400, 1000);
        for (int top = 150; top < 1000; top += 110) {
            auto* keeper = new TKeeper(Form());
            keeper->SetParent(stripes);
            keeper->SetBounds(20 + top / 10, top, 60, 70);
        }
        return stripes;
    };
    for (const double scale : { 1.0, 1.25, 1.5, 2.0, 1.1 }) {
        TStripes* whole = build();
        TStripes* banded = build();
        QImage expected = whole->PaintBuffer(whole->ClientRect(), scale).copy();
        expected.setDevicePixelRatio(scale);
        QImage painted(expected.size(), QImage::Format_RGB32);
        painted.fill(Qt::magenta);
        painted.setDevicePixelRatio(scale);
        const auto paint = [&](const QRect& area) {
            QPainter painter(&painted);
            PaintBanded(banded, painter, area, scale);
        };
        paint(QRect(0, 0, 400, 1000));
        EXPECT_EQ(painted, expected) << "scale " << scale;
        // A small change repaints only the rows around it, the same way.
        paint(QRect(10, 700, 5, 5));
        EXPECT_EQ(painted, expected) << "scale " << scale << ", rows 700 to 704";
        delete whole;
        delete banded;
    }
}

// A label paints its parent's colour, not its own, unless it is transparent,
// and puts right-justified text against its right edge.
TEST_F(ControlsTest, LabelPaintsParentColourAndAlignedText)
{
    auto* panel = Place<TPanel>(0, 0, 100, 40);
    panel->SetColor(clRed);
    auto* label = new TLabel(Form());
    label->SetParent(panel);
    label->SetAutoSize(false);
    label->SetBounds(0, 0, 60, 13);
    label->SetColor(clBlue);
    label->SetAlignment(taRightJustify);
    label->SetCaption("I");

    const QImage opaque = panel->PaintBuffer(panel->ClientRect());
    // The panel's raised bevel lies under the label's top row.
    EXPECT_EQ(PixelAt(opaque, 5, 0), clRed);
    int leftInk = 0;
    int rightInk = 0;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 60; ++x) {
            const TColor pixel = PixelAt(opaque, x, y);
            EXPECT_TRUE(pixel == clRed || pixel == clBlack) << x << "," << y;
            if (pixel == clBlack)
                ++(x < 30 ? leftInk : rightInk);
        }
    EXPECT_EQ(leftInk, 0);
    EXPECT_GT(rightInk, 0);

    label->SetTransparent(true);
    const QImage transparent = panel->PaintBuffer(panel->ClientRect());
    EXPECT_EQ(PixelAt(transparent, 5, 0), clWhite);
}

// --- TCustomPanel -----------------------------------------------------------

TEST_F(ControlsTest, PanelBevels)
{
    const TColor face = ColorToRGB(clBtnFace);
    const TColor white = clWhite;
    const TColor grey = RGB(128, 128, 128);
    struct Case {
        TBevelCut outer;
        TBevelCut inner;
        TPoint at;
        TColor expected;
    };
    const Case cases[] = {
        { bvRaised, bvNone, { 0, 0 }, white },
        { bvRaised, bvNone, { 18, 0 }, white },
        { bvRaised, bvNone, { 19, 0 }, grey },
        { bvRaised, bvNone, { 0, 8 }, white },
        { bvRaised, bvNone, { 0, 9 }, grey },
        { bvRaised, bvNone, { 19, 9 }, grey },
        { bvRaised, bvNone, { 1, 1 }, face },
        { bvLowered, bvNone, { 0, 0 }, grey },
        { bvLowered, bvNone, { 19, 9 }, white },
        { bvNone, bvNone, { 0, 0 }, face },
        { bvNone, bvNone, { 19, 9 }, face },
        { bvRaised, bvLowered, { 1, 1 }, grey },
        { bvRaised, bvLowered, { 18, 8 }, white },
        { bvRaised, bvLowered, { 2, 2 }, face },
    };
    for (const Case& c : cases) {
        auto* panel = Place<TPanel>(0, 0, 20, 10);
        panel->SetBevelOuter(c.outer);
        panel->SetBevelInner(c.inner);
        const QImage image = panel->PaintBuffer(panel->ClientRect());
        EXPECT_EQ(PixelAt(image, c.at.X, c.at.Y), c.expected)
            << int(c.outer) << "/" << int(c.inner) << " at " << c.at.X << "," << c.at.Y;
        delete panel;
    }
}

// Only the focus moving in from outside enters a panel: a click on the
// panel, or on a drawing on it, leaves the focus where it was.
TEST_F(ControlsTest, OnlyTheFocusMovingInEntersAPanel)
{
    auto* edit = Place<TEdit>(8, 100, 100, 21);
    auto* panel = Place<TPanel>(8, 8, 200, 60);
    auto* drawing = new TLabel(Form());
    drawing->SetParent(panel);
    drawing->SetBounds(100, 10, 40, 20);
    auto* list = new TComboBox(Form());
    list->SetParent(panel);
    list->SetBounds(4, 4, 80, 21);
    int enters = 0, drawingClicks = 0;
    panel->OnEnter = TNotifyEvent([&](TObject*) { ++enters; });
    drawing->OnClick = TNotifyEvent([&](TObject*) { ++drawingClicks; });
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form()->Handle()));
    edit->SetFocus();

    QTest::mouseClick(panel->Handle(), Qt::LeftButton, {}, QPoint(110, 20));
    QTest::mouseClick(panel->Handle(), Qt::LeftButton, {}, QPoint(150, 50));
    EXPECT_EQ(drawingClicks, 1);
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(enters, 0);

    // Tab passes the panel by to the list on it, which enters it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(list->Focused());
    EXPECT_EQ(enters, 1);
    edit->SetFocus();
    panel->SetFocus();
    EXPECT_TRUE(panel->Focused());
    EXPECT_EQ(enters, 2);
}

// A window that the window system does not activate still has its focused
// control: focusing one enters it at once, and the later activation is no
// second entry.
TEST_F(ControlsTest, FocusInAWindowNotYetActiveEntersAtOnce)
{
    TForm other(nullptr);
    other.SetBounds(420, 0, 200, 100);
    auto* panel = new TPanel(&other);
    panel->SetParent(&other);
    int enters = 0;
    panel->OnEnter = TNotifyEvent([&](TObject*) { ++enters; });
    other.Show();
    ASSERT_FALSE(other.Active());
    panel->SetFocus();
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(other.ActiveControl(), panel);
    ASSERT_TRUE(QTest::qWaitForWindowActive(other.Handle()));
    EXPECT_TRUE(panel->Focused());
    EXPECT_EQ(enters, 1);
}

// Tab and Shift+Tab visit the tab stops by the numbers the program set,
// each container before what it holds; panels, hidden and disabled
// controls are passed by. A form shows with its first tab stop focused.
TEST_F(ControlsTest, TabFollowsTheTabOrderNumbers)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto add = [&](auto* control, TWinControl* parent, const char* name, int top) {
        control->SetName(name);
        control->SetParent(parent);
        control->SetBounds(8, top, 80, 24);
        return control;
    };
    auto* a = add(new TButton(&form), &form, "A", 0);
    auto* b = add(new TEdit(&form), &form, "B", 30);
    auto* panel = add(new TPanel(&form), &form, "Panel", 60);
    panel->SetHeight(100);
    auto* p1 = add(new TEdit(&form), panel, "P1", 0);
    auto* p2 = add(new TButton(&form), panel, "P2", 30);
    auto* hidden = add(new TButton(&form), &form, "Hidden", 170);
    hidden->Hide();
    auto* disabled = add(new TButton(&form), &form, "Disabled", 200);
    disabled->SetEnabled(false);
    auto* c = new TButton(&form);
    c->SetName("C");
    // A number set before the parent takes effect when it gets one.
    c->SetTabOrder(0);
    add(c, &form, "C", 230);
    p2->SetTabOrder(0);
    panel->SetTabOrder(1);
    EXPECT_EQ(c->TabOrder(), 0);
    EXPECT_EQ(panel->TabOrder(), 1);
    EXPECT_EQ(a->TabOrder(), 2);
    EXPECT_EQ(p1->TabOrder(), 1);
    EXPECT_EQ(disabled->TabOrder(), 5);
    (void)b;

    form.Show();
    EXPECT_EQ(form.ActiveControl(), c);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.Handle()));
    EXPECT_EQ(form.ActiveControl(), c);

    auto walk = [&](Qt::Key key, int steps) {
        std::vector<std::string> names;
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            names.push_back(form.ActiveControl() ? form.ActiveControl()->Name() : "none");
        }
        return names;
    };
    EXPECT_EQ(walk(Qt::Key_Tab, 6), (std::vector<std::string> { "P2", "P1", "A", "B", "C", "P2" }));
    EXPECT_EQ(walk(Qt::Key_Backtab, 3), (std::vector<std::string> { "C", "B", "A" }));
}

// --- TMemo ------------------------------------------------------------------

TEST_F(ControlsTest, MemoShowsItsLines)
{
    auto* memo = Place<TMemo>(8, 8, 200, 80);
    auto* widget = static_cast<QTextEdit*>(memo->Handle());
    memo->Lines().SetText("first line\r\n\r\nthird line");
    EXPECT_EQ(widget->toPlainText(), "first line\n\nthird line");
    memo->Lines().Add("fourth");
    EXPECT_EQ(memo->Text(), "first line\r\n\r\nthird line\r\nfourth");

    EXPECT_EQ(widget->lineWrapMode(), QTextEdit::WidgetWidth);
    memo->SetWordWrap(false);
    EXPECT_EQ(widget->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_EQ(widget->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    memo->SetScrollBars(ssVertical);
    EXPECT_EQ(widget->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(widget->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(ControlsTest, MemoTypingReachesLinesUnlessReadOnly)
{
    auto* memo = Place<TMemo>(8, 8, 200, 80);
    auto* widget = static_cast<QTextEdit*>(memo->Handle());
    memo->Lines().SetText("ab");
    widget->moveCursor(QTextCursor::End);
    QTest::keyClick(widget, Qt::Key_Return);
    QTest::keyClicks(widget, "cd");
    EXPECT_EQ(memo->Lines().Lines(), (std::vector<std::string> { "ab", "cd" }));

    memo->SetReadOnly(true);
    QTest::keyClicks(widget, "ef");
    EXPECT_EQ(memo->Text(), "ab\r\ncd");
}

// Lines stand at least 6/5 of the font's size apart, also in a face whose
// own spacing says less (the scalable stand-in of the classic face says 10
// pixels for 11, and its descenders touch the next line's capitals).
TEST_F(ControlsTest, MemoLinesDoNotCrowd)
{
    auto* memo = Place<TMemo>(8, 8, 200, 80);
    auto* widget = static_cast<QTextEdit*>(memo->Handle());
    struct Case {
        const char* face;
        int pixels;
        int spacing;
    };
    for (const Case& c : { Case { "Tahoma", 11, 13 }, Case { "MS Sans Serif", 11, 13 }, Case { "Tahoma", 22, 26 } }) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.pixels));
        memo->Font().SetName(c.face);
        memo->Font().SetHeight(-c.pixels);
        memo->FontChanged();
        memo->Lines().SetText("Enter the top\r\ngjpqy line\r\nand the third");
        QTextCursor second(widget->document()->findBlockByNumber(1));
        QTextCursor third(widget->document()->findBlockByNumber(2));
        EXPECT_GE(widget->cursorRect(third).top() - widget->cursorRect(second).top(), c.spacing);
    }
    // Lines typed later keep the spacing.
    widget->moveCursor(QTextCursor::End);
    QTest::keyClick(widget, Qt::Key_Return);
    QTest::keyClicks(widget, "fourth");
    QTextCursor third(widget->document()->findBlockByNumber(2));
    QTextCursor fourth(widget->document()->findBlockByNumber(3));
    EXPECT_GE(widget->cursorRect(fourth).top() - widget->cursorRect(third).top(), 26);
}

// --- TStatusBar -------------------------------------------------------------

TEST_F(ControlsTest, StatusBarPaintsItsPanels)
{
    auto* bar = new TStatusBar(Form());
    EXPECT_EQ(bar->Height(), 19);
    bar->SetParent(Form());
    bar->SetBounds(0, 100, 200, 19);
    bar->SetPanels({ { "Ready", 60, true, "" }, { "", 50, false, "" } });
    const QImage image = bar->PaintBuffer(bar->ClientRect());
    const TColor face = ColorToRGB(clBtnFace);
    EXPECT_EQ(PixelAt(image, 0, 0), face);
    EXPECT_EQ(PixelAt(image, 0, 2), RGB(128, 128, 128));
    EXPECT_EQ(PixelAt(image, 59, 18), clWhite);
    // The panel without a bevel is plain face colour, up to the bar's end.
    for (int x = 62; x < 200; ++x)
        for (int y = 0; y < 19; ++y)
            ASSERT_EQ(PixelAt(image, x, y), face) << x << "," << y;
    int ink = 0;
    for (int x = 1; x < 59; ++x)
        for (int y = 3; y < 18; ++y)
            ink += PixelAt(image, x, y) == clBlack;
    EXPECT_GT(ink, 0);
}

TEST_F(ControlsTest, StatusBarElidesWhatDoesNotFitAndShowsItWholeAsTooltip)
{
    auto* bar = new TStatusBar(Form());
    bar->SetParent(Form());
    bar->SetBounds(0, 100, 120, 19);
    // The rightmost column with text ink in the bar.
    auto lastInk = [bar] {
        const QImage image = bar->PaintBuffer(bar->ClientRect());
        int last = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 3; y < 17; ++y)
                if (PixelAt(image, x, y) == clBlack)
                    last = x;
        return last;
    };
    const std::string whole = "3F0\u20133FF overlaps ata_piix (3F6), serial (3F8\u20133FF)";
    for (const auto& [text, cut] : { std::pair { std::string("IRQ4 is free"), false }, { whole, true } }) {
        bar->SetPanels({ { text, 50, false, "" } });
        const int ink = lastInk();
        EXPECT_GT(ink, 10) << text;
        EXPECT_LE(ink, 120 - 3) << text << ": the text runs into the bar's edge";
        EXPECT_EQ(bar->Handle()->toolTip().toStdString(), cut ? whole : "") << text;
        EXPECT_EQ(bar->Elided(), cut) << text;
        EXPECT_EQ(bar->Describe().Name, text) << "a screen reader hears it whole";
    }
    // Wide enough again, the tooltip goes.
    bar->SetBounds(0, 100, 600, 19);
    bar->PaintBuffer(bar->ClientRect());
    EXPECT_EQ(bar->Handle()->toolTip(), "");
}

// A message with a shorter wording shows that where the whole does not fit,
// the whole one as the tooltip and to a screen reader; where the whole fits,
// the whole one.
TEST_F(ControlsTest, StatusBarShowsTheShortWordingWhereTheWholeDoesNotFit)
{
    const std::string whole = "3F0\u20133FF overlaps serial (3F8\u20133FF); nearest free base 3E0";
    const std::string brief = "Clash; free: 3E0";
    auto* bar = new TStatusBar(Form());
    auto* plain = new TStatusBar(Form());
    for (TStatusBar* b : { bar, plain })
        b->SetParent(Form());
    bar->SetPanels({ { whole, 50, false, brief } });
    for (const auto& [width, shown] : { std::pair { 120, brief }, { 600, whole } }) {
        SCOPED_TRACE(width);
        bar->SetBounds(0, 100, width, 19);
        plain->SetBounds(0, 100, width, 19);
        plain->SetPanels({ { shown, 50, false, "" } });
        EXPECT_EQ(bar->PaintBuffer(bar->ClientRect()), plain->PaintBuffer(plain->ClientRect()));
        EXPECT_EQ(bar->Handle()->toolTip().toStdString(), shown == whole ? "" : whole);
        EXPECT_EQ(bar->Describe().Name, whole);
        EXPECT_FALSE(bar->Elided()) << "the short wording fits";
    }
}

// --- TRichEdit --------------------------------------------------------------

TEST_F(ControlsTest, RichEditLoadsRtfAndJoinsParagraphsWithCrLf)
{
    auto* rich = Place<TRichEdit>(0, 24, 305, 73);
    rich->LoadRtf("{\\rtf1\\ansi {\\b Start}\\par second\\line line\\par}");
    EXPECT_EQ(rich->PlainText(), "Start\r\nsecond\r\nline\r\n");
    rich->LoadRtf("{\\rtf1 only}");
    EXPECT_EQ(rich->PlainText(), "only");
}

TEST_F(ControlsTest, RichEditBackgroundScrollBarsAndReadOnly)
{
    auto* rich = Place<TRichEdit>(0, 24, 305, 73);
    auto* widget = static_cast<QTextEdit*>(rich->Handle());
    rich->SetReadOnly(true);
    rich->SetScrollBars(ssVertical);
    rich->SetColor(RGB(221, 221, 221));
    EXPECT_EQ(rich->Color(), RGB(221, 221, 221));
    EXPECT_EQ(widget->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(widget->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    const QImage shot = widget->grab().toImage();
    EXPECT_EQ(PixelAt(shot, shot.width() / 2, shot.height() / 2), RGB(221, 221, 221));

    rich->LoadRtf("{\\rtf1 text}");
    QTest::keyClicks(widget, "typed");
    EXPECT_EQ(rich->PlainText(), "text");
}

} // namespace
