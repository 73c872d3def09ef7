// Stay-on-top windows step down below every modal dialog and message box
// while it is shown, and step up again once the last one has gone.

#include "platform/dialogs.h"
#include "platform/forms.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What the window manager is told, and what the widget says.
bool OnTop(TForm& form)
{
    QWidget* window = form.Handle();
    const bool widget = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    const bool told = window->windowHandle() && window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    EXPECT_EQ(widget, told) << form.Caption();
    return widget && told;
}

// Runs the action once a modal window is up, then closes that window.
void WhileModalShown(const std::function<void()>& show, const std::function<void()>& action)
{
    bool acted = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || acted)
            return;
        acted = true;
        action();
        modal->close();
    });
    poll.start();
    show();
    EXPECT_TRUE(acted) << "no modal window came up";
}

class ModalStacking : public testing::Test {
protected:
    void SetUp() override
    {
        m_before = SetMessageBoxAnswerer(nullptr);
        for (TForm* form : { shown.get(), later.get() })
            form->SetFormStyle(fsStayOnTop);
        shown->SetCaption("Option window");
        later->SetCaption("Opened during the dialog");
        ordinary->SetCaption("Main window");
        shown->Show();
        ordinary->Show();
        QApplication::processEvents();
    }
    void TearDown() override { SetMessageBoxAnswerer(m_before); }

    std::unique_ptr<TForm> shown = std::make_unique<TForm>(nullptr);
    std::unique_ptr<TForm> later = std::make_unique<TForm>(nullptr);
    std::unique_ptr<TForm> ordinary = std::make_unique<TForm>(nullptr);

private:
    TMessageBoxAnswerer m_before;
};

TEST_F(ModalStacking, StayOnTopWindowsStepDownWhileAMessageBoxIsShown)
{
    ASSERT_TRUE(OnTop(*shown));
    WhileModalShown([] { MessageBox("The sheet could not be saved.", "Error", MB_OK | MB_ICONERROR); },
        [&] {
            EXPECT_FALSE(OnTop(*shown));
            // Where a window manager keeps them above all the same, the box
            // goes above with them, the newest there.
            EXPECT_TRUE(QApplication::activeModalWidget()->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
            // A window that shows meanwhile stands below the box too.
            later->Show();
            EXPECT_FALSE(OnTop(*later));
            EXPECT_FALSE(OnTop(*ordinary));
            EXPECT_TRUE(shown->Visible()) << "stepping down must not hide the window";
            // A question asked from inside a dialog keeps them down until
            // the last modal window goes.
            WhileModalShown([] { MessageBox("Replace the file?", "Save", MB_YESNO); }, [] {});
            EXPECT_FALSE(OnTop(*shown));
        });
    EXPECT_TRUE(OnTop(*shown));
    EXPECT_TRUE(OnTop(*later));
    EXPECT_FALSE(OnTop(*ordinary));
    EXPECT_TRUE(shown->Visible());

    // With no stay-on-top window shown, a box stays an ordinary window.
    shown->Hide();
    later->Hide();
    WhileModalShown([] { MessageBox("Done.", "Settings", MB_OK); },
        [] { EXPECT_FALSE(QApplication::activeModalWidget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint)); });
}

// The toolkit's own dialogs are watched the same way as our message boxes.
TEST_F(ModalStacking, AnyModalDialogStepsThemDown)
{
    WhileModalShown(
        [] {
            QFileDialog dialog(nullptr, "Save Settings Sheet");
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.exec();
        },
        [&] { EXPECT_FALSE(OnTop(*shown)); });
    EXPECT_TRUE(OnTop(*shown));

    // A window that is only shown, not modal, changes nothing.
    QWidget tool;
    tool.show();
    QApplication::processEvents();
    EXPECT_TRUE(OnTop(*shown));
}

} // namespace
