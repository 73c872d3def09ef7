/*
 * Runs message boxes, a save dialog, library loading and a utility window's timers for real, with
 * Qt's event loop delivering clicks, keys and ticks. A modal call blocks its test, so whatever
 * acts on the dialog is put on a timer first and runs inside that call; results are copied out and
 * checked after it returns. Answerers, the timer refusal switch and the working directory outlive
 * a single test, so each is put back once used. Timer tests let the event loop run for a while and
 * then count the messages that arrived.
 */
#include "platform/dialogs.h"
#include "platform/dynlib.h"
#include "platform/utility_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// --- Message boxes ------------------------------------------------------------

// Each test starts with the real dialog and puts back whatever answerer the
// test program had.
class MessageBoxTest : public testing::Test {
protected:
    void SetUp() override { m_before = SetMessageBoxAnswerer(nullptr); }
    void TearDown() override { SetMessageBoxAnswerer(m_before); }

private:
    // Tests install lambdas that capture their own locals by reference, so one left in place would
    // point at dead variables once the test has ended.
    TMessageBoxAnswerer m_before;
};

TEST_F(MessageBoxTest, AnswererSeesTheRequestAndAnswersIt)
{
    std::vector<TMessageBoxRequest> asked;
    // The setter hands back the answerer it replaces; SetUp left none, so the result is empty
    // here.
    EXPECT_FALSE(SetMessageBoxAnswerer([&](const TMessageBoxRequest& request) {
        asked.push_back(request);
        return IDRETRY;
    }));
    EXPECT_EQ(MessageBox("Calibration failed.", "Settings", MB_RETRYCANCEL | MB_ICONWARNING), IDRETRY);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Text, "Calibration failed.");
    EXPECT_EQ(asked[0].Caption, "Settings");
    EXPECT_EQ(asked[0].Flags, MB_RETRYCANCEL | MB_ICONWARNING);

    // Taking the answerer out returns a function that still works: calling it directly adds a
    // second request to the list, hence the size of 2 below.
    const TMessageBoxAnswerer mine = SetMessageBoxAnswerer(nullptr);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine(TMessageBoxRequest {}), IDRETRY);
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(MessageBoxTest, AnswererMayReplaceItselfWhileAnswering)
{
    int calls = 0;
    SetMessageBoxAnswerer([&](const TMessageBoxRequest&) {
        ++calls;
        // The replacement goes in while the old function is still running. The old one must still
        // finish with its own IDYES; the next box gets IDNO from the new one, and the count stays
        // at 1.
        SetMessageBoxAnswerer([](const TMessageBoxRequest&) { return IDNO; });
        return IDYES;
    });
    EXPECT_EQ(MessageBox("a", "b", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBox("a", "b", MB_YESNO), IDNO);
    EXPECT_EQ(calls, 1);
}

// What the person in front of the real dialog does.
using TDialogAction = std::function<void(QMessageBox*)>;

// The button is looked up by its standard role, not its caption, so this also works on boxes with
// captions of their own. The role must be one that the flags put in the box, as the lookup gives
// null otherwise.
TDialogAction Press(QMessageBox::StandardButton button)
{
    return [button](QMessageBox* box) { QTest::mouseClick(box->button(button), Qt::LeftButton); };
}

// Sends the key to the widget with the focus, as a keyboard would, and to the box itself if
// nothing inside has the focus.
TDialogAction Key(Qt::Key key)
{
    return [key](QMessageBox* box) {
        QWidget* focus = box->focusWidget();
        QTest::keyClick(focus ? focus : box, key);
    };
}

// Takes the same path as the title bar's close button, which a box with no escape button ignores.
TDialogAction CloseBox()
{
    return [](QMessageBox* box) { box->close(); };
}

// A copy of what the box looked like, taken while it was up, because the box cannot be counted on
// after MessageBox returns. The answer alone is filled in after that return.
struct ShownBox {
    int answer { 0 };
    QString title;
    QString text;
    QMessageBox::Icon icon { QMessageBox::NoIcon };
    std::vector<QMessageBox::StandardButton> buttons;
    std::map<QMessageBox::StandardButton, QString> captions;
    QMessageBox::StandardButton defaultButton { QMessageBox::NoButton };
    bool modal { false };
    bool onTop { false };
};

// Shows the real dialog and acts on it once it is up, in order.
ShownBox ShowReal(unsigned flags, const std::vector<TDialogAction>& actions, std::vector<std::string> buttonTexts = {})
{
    ShownBox shown;
    QTimer poll;
    poll.setInterval(10);
    // Runs inside the event loop of the blocking MessageBox call below. Ticks that come before the
    // box is up find no modal box and leave the work to the next one, 10 ms later.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped before the actions run, so that a box which stays open for a while is not read
        // and acted on again.
        poll.stop();
        shown.title = box->windowTitle();
        shown.text = box->text();
        shown.icon = box->icon();
        for (QAbstractButton* button : box->buttons()) {
            shown.buttons.push_back(box->standardButton(button));
            shown.captions[box->standardButton(button)] = button->text();
        }
        // The order of the buttons on screen depends on the platform's style. Sorting by enum
        // value gives a fixed order: Retry before Cancel, and Yes, No, Cancel.
        std::sort(shown.buttons.begin(), shown.buttons.end());
        shown.defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
        shown.modal = box->isModal();
        shown.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        for (const TDialogAction& action : actions)
            action(box);
        // A box that the actions did not close would wait for ever.
        QTimer::singleShot(2000, box, [box] {
            // The box is the timer's context object, so this is dropped if the box is destroyed
            // within the two seconds. Otherwise done(0) ends the dialog, and the test fails
            // instead of hanging.
            ADD_FAILURE() << "the message box stayed open";
            box->done(0);
        });
    });
    poll.start();
    // Blocks until the box is closed; by then the callback has filled in the other fields. The
    // line break and the tags in the text are there to be compared unchanged.
    shown.answer = MessageBox(TMessageBoxRequest { "Line one\n<b>not markup</b>", "Caption", flags, std::move(buttonTexts) });
    return shown;
}

TEST_F(MessageBoxTest, RealDialogShowsTheRequest)
{
    const ShownBox shown = ShowReal(MB_RETRYCANCEL | MB_ICONWARNING | MB_TOPMOST, { Press(QMessageBox::Retry) });
    EXPECT_EQ(shown.answer, IDRETRY);
    EXPECT_EQ(shown.title, "Caption");
    EXPECT_EQ(shown.text, "Line one\n<b>not markup</b>");
    EXPECT_EQ(shown.icon, QMessageBox::Warning);
    EXPECT_EQ(shown.buttons, (std::vector { QMessageBox::Retry, QMessageBox::Cancel }));
    EXPECT_EQ(shown.defaultButton, QMessageBox::Retry);
    EXPECT_TRUE(shown.modal);
    EXPECT_TRUE(shown.onTop);
}

TEST_F(MessageBoxTest, RealDialogAnswers)
{
    struct Case {
        const char* name;
        unsigned flags;
        std::vector<TDialogAction> actions;
        int answer;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton defaultButton;
    };
    // A lone OK button also serves as the way out, so Escape answers IDOK. With MB_DEFBUTTON2 on
    // Retry/Cancel the second button is the default, so Enter answers IDCANCEL. In the last row
    // the first two actions must leave the box open, or the third would have nothing to press.
    const Case cases[] = {
        { "OK, Escape", MB_OK | MB_ICONERROR, { Key(Qt::Key_Escape) }, IDOK, QMessageBox::Critical, QMessageBox::Ok },
        { "OK/Cancel, OK", MB_OKCANCEL | MB_ICONINFORMATION, { Press(QMessageBox::Ok) }, IDOK, QMessageBox::Information,
            QMessageBox::Ok },
        { "OK/Cancel, Escape", MB_OKCANCEL, { Key(Qt::Key_Escape) }, IDCANCEL, QMessageBox::NoIcon, QMessageBox::Ok },
        { "OK/Cancel, close box", MB_OKCANCEL, { CloseBox() }, IDCANCEL, QMessageBox::NoIcon, QMessageBox::Ok },
        { "Retry/Cancel, Escape", MB_RETRYCANCEL, { Key(Qt::Key_Escape) }, IDCANCEL, QMessageBox::NoIcon,
            QMessageBox::Retry },
        { "Retry/Cancel, close box", MB_RETRYCANCEL, { CloseBox() }, IDCANCEL, QMessageBox::NoIcon, QMessageBox::Retry },
        { "Retry/Cancel second default, Enter", MB_RETRYCANCEL | MB_DEFBUTTON2, { Key(Qt::Key_Return) }, IDCANCEL,
            QMessageBox::NoIcon, QMessageBox::Cancel },
        { "Yes/No, Enter", MB_YESNO | MB_ICONQUESTION, { Key(Qt::Key_Return) }, IDYES, QMessageBox::Question,
            QMessageBox::Yes },
        { "Yes/No, No", MB_YESNO, { Press(QMessageBox::No) }, IDNO, QMessageBox::NoIcon, QMessageBox::Yes },
        // Neither Escape nor the close box gets out of a Yes/No question.
        { "Yes/No, Escape and close box, then Yes", MB_YESNO,
            { Key(Qt::Key_Escape), CloseBox(), Press(QMessageBox::Yes) }, IDYES, QMessageBox::NoIcon, QMessageBox::Yes },
    };
    for (const Case& c : cases) {
        const ShownBox shown = ShowReal(c.flags, c.actions);
        EXPECT_EQ(shown.answer, c.answer) << c.name;
        EXPECT_EQ(shown.icon, c.icon) << c.name;
        EXPECT_EQ(shown.defaultButton, c.defaultButton) << c.name;
        // No row asks for MB_TOPMOST, so no box may stay on top.
        EXPECT_FALSE(shown.onTop) << c.name;
    }
}

// A question with three ways out names its buttons after what they do; the
// answers stay Yes, No and Cancel, and Escape is Cancel.
TEST_F(MessageBoxTest, ThreeWayQuestionWithCaptionsOfItsOwn)
{
    // Captions go to the buttons in the order Yes, No, Cancel. The ampersand marks the shortcut
    // letter and remains part of the text that the button reports.
    const std::vector<std::string> captions { "&Apply", "&Keep Drawings", "Cancel" };
    const ShownBox keep = ShowReal(MB_YESNOCANCEL | MB_ICONQUESTION, { Press(QMessageBox::No) }, captions);
    EXPECT_EQ(keep.answer, IDNO);
    EXPECT_EQ(keep.buttons, (std::vector { QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel }));
    EXPECT_EQ(keep.captions.at(QMessageBox::Yes), "&Apply");
    EXPECT_EQ(keep.captions.at(QMessageBox::No), "&Keep Drawings");
    EXPECT_EQ(keep.defaultButton, QMessageBox::Yes);
    EXPECT_EQ(ShowReal(MB_YESNOCANCEL, { Key(Qt::Key_Escape) }, captions).answer, IDCANCEL);
    EXPECT_EQ(ShowReal(MB_YESNOCANCEL, { Key(Qt::Key_Return) }, captions).answer, IDYES);
}

// --- Dynamic libraries --------------------------------------------------------

// Built next to this test; CTest puts its folder on LD_LIBRARY_PATH.
constexpr const char* kFixture = "libdynlib_fixture.so";

// The toolkit's save dialog reads a name that is no UTF-8 with stand-ins for
// the bytes; such a name is refused there, never written as another file.
TEST_F(MessageBoxTest, SaveDialogRefusesANameItCannotShow)
{
    // Checks the ground this test stands on: Qt turns the two bad bytes into replacement
    // characters, after which the real name cannot be recovered.
    EXPECT_TRUE(QFile::decodeName(QByteArray("bad\xff\xfename.pdf")).contains(QChar::ReplacementCharacter));

    // The fixture puts back only the message box answerer, so this one is kept and restored by
    // hand.
    const TSaveDialogAnswerer before = SetSaveDialogAnswerer(nullptr);
    std::vector<std::string> told;
    // The refusal is reported through a message box. Answering it here keeps a second modal box
    // from opening inside accept and blocking the test.
    SetMessageBoxAnswerer([&](const TMessageBoxRequest& request) {
        told.push_back(request.Text);
        return IDOK;
    });
    const std::string folder = testing::TempDir();
    bool stillOpen = false;
    // Queued now, but run only once SaveFileDialog below has its event loop going and the dialog
    // is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        dialog->selectFile(QString::fromStdString(folder + "/bad\uFFFDname.pdf"));
        // Called by name because accept is protected in QFileDialog.
        QMetaObject::invokeMethod(dialog, "accept");
        // Read between accept and reject: a refused name must leave the dialog open, and reject
        // then closes it, which gives the empty result.
        stillOpen = dialog->isVisible();
        dialog->reject();
    });
    const std::string chosen
        = SaveFileDialog({ "Save Settings Sheet", folder + "/card.pdf", { { "PDF document", "pdf" } } });
    SetSaveDialogAnswerer(before);

    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(chosen, "");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("cannot be saved under it from here"), std::string::npos) << told[0];
}

TEST(DynLibTest, LoadsByFileNameAndFindsEntryPoints)
{
    const TLibHandle library = LoadLibraryByName(kFixture);
    ASSERT_NE(library, nullptr) << dlerror();
    auto* answer = reinterpret_cast<int (*)()>(GetProcAddress(library, "Answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(GetProcAddress(library, "Question"), nullptr);
    // A null handle must find nothing, even for a name that a loaded library does have.
    EXPECT_EQ(GetProcAddress(nullptr, "Answer"), nullptr);
    EXPECT_EQ(LoadLibraryByName("libno_such_library_here.so"), nullptr);
}

// A bare name is not looked for in the working directory.
TEST(DynLibTest, WorkingDirectoryIsNotSearched)
{
    const TLibHandle library = LoadLibraryByName(kFixture);
    ASSERT_NE(library, nullptr);
    Dl_info info {};
    // Asks the loader which file Answer came from, so the library can be copied without knowing
    // the build folder.
    ASSERT_NE(dladdr(GetProcAddress(library, "Answer"), &info), 0);

    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("dynlib_test_" + std::to_string(getpid()));
    fs::create_directories(folder);
    // The copy gets a new name, so that a bare load can succeed only by looking in the working
    // directory and not by finding the library already loaded.
    fs::copy_file(info.dli_fname, folder / "libcwd_only_fixture.so", fs::copy_options::overwrite_existing);
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    const TLibHandle bare = LoadLibraryByName("libcwd_only_fixture.so");
    // A slash makes the name a path. This load must work, which shows that the copy is sound and
    // that the bare name failed because of where it was looked for.
    const TLibHandle withPath = LoadLibraryByName("./libcwd_only_fixture.so");
    // The working directory belongs to the whole process, so it is restored before any check.
    fs::current_path(before);
    fs::remove_all(folder);

    EXPECT_EQ(bare, nullptr);
    EXPECT_NE(withPath, nullptr);
}

// --- Utility window -----------------------------------------------------------

class UtilityWindowTest : public testing::Test {
protected:
    // The switch is static and would outlast this window; resetting it here also covers a test
    // that stops early at a failed assertion.
    void TearDown() override { TUtilityWindow::RefuseTimersForTesting(false); }

    // Declared before the window, so it is built first and destroyed last, and the window's
    // callback has a list to append to throughout.
    std::vector<TMessage> m_messages;
    TUtilityWindow m_window { [this](TMessage& message) { m_messages.push_back(message); } };

    // A tick carries its timer's id in WParam and zero in LParam; a message of another form is not
    // counted.
    int TicksOf(intptr_t id) const
    {
        return static_cast<int>(std::count_if(m_messages.begin(), m_messages.end(),
            [id](const TMessage& m) { return m.Msg == WM_TIMER && m.WParam == id && m.LParam == 0; }));
    }
};

TEST_F(UtilityWindowTest, TimersTickAsTimerMessagesUntilKilled)
{
    ASSERT_TRUE(m_window.SetTimer(1, 10));
    ASSERT_TRUE(m_window.SetTimer(7, 10));
    EXPECT_TRUE(m_window.TimerRunning(1));
    EXPECT_FALSE(m_window.TimerRunning(2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return TicksOf(1) >= 2 && TicksOf(7) >= 2; }, 2000));
    // The two counts make up the whole list, so nothing but well-formed ticks of these two timers
    // arrived.
    EXPECT_EQ(TicksOf(1) + TicksOf(7), static_cast<int>(m_messages.size()));

    m_window.KillTimer(1);
    // Killing a timer that is already gone must do no harm.
    m_window.KillTimer(1);
    EXPECT_FALSE(m_window.TimerRunning(1));
    const int ticks = TicksOf(1);
    const int otherTicks = TicksOf(7);
    // By the time the other timer has ticked twice more, a live timer 1
    // would have ticked too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return TicksOf(7) >= otherTicks + 2; }, 2000));
    EXPECT_EQ(TicksOf(1), ticks);
}

// Setting a running timer again replaces it, so one kill stops it.
TEST_F(UtilityWindowTest, SettingARunningTimerRestartsIt)
{
    ASSERT_TRUE(m_window.SetTimer(1, 10));
    ASSERT_TRUE(m_window.SetTimer(1, 10));
    m_window.KillTimer(1);
    // If the first timer had survived the second SetTimer, it would have ticked about six times in
    // these 60 ms.
    QTest::qWait(60);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(UtilityWindowTest, WindowProcedureMayStopItsOwnTimer)
{
    // The callback needs the window that it is itself passed to, so it goes through a pointer that
    // is set before the timer starts.
    TUtilityWindow* self = nullptr;
    int ticks = 0;
    TUtilityWindow window([&](TMessage& message) {
        ++ticks;
        self->KillTimer(static_cast<unsigned>(message.WParam));
    });
    self = &window;
    ASSERT_TRUE(window.SetTimer(1, 5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 2000));
    // Room for about eight more ticks at 5 ms, had the kill from within the callback not worked.
    QTest::qWait(40);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(window.TimerRunning(1));
}

TEST_F(UtilityWindowTest, RefusedTimerIsNotRunning)
{
    ASSERT_TRUE(m_window.SetTimer(1, 10));
    TUtilityWindow::RefuseTimersForTesting(true);
    EXPECT_FALSE(m_window.SetTimer(1, 10));
    // The earlier timer 1 was running, yet a refused restart leaves none: the old timer does not
    // carry on in its place.
    EXPECT_FALSE(m_window.TimerRunning(1));
    TUtilityWindow::RefuseTimersForTesting(false);
    EXPECT_TRUE(m_window.SetTimer(1, 10));
}

TEST(UtilityWindowLifetime, DestroyingTheWindowEndsItsTimers)
{
    int ticks = 0;
    {
        // The counter lives outside this block, so a tick after the window is gone would still be
        // counted and seen.
        TUtilityWindow window([&](TMessage&) { ++ticks; });
        ASSERT_TRUE(window.SetTimer(1, 1));
        QTest::qWait(20);
    }
    const int before = ticks;
    QTest::qWait(30);
    EXPECT_EQ(ticks, before);
}

} // namespace
