// The program on a screen of device pixel ratio 2 (run with QT_SCALE_FACTOR=2
// on a headless screen twice as large as the one at scale 1, 800 x 800): windows,
// controls and popups stand where they stand at scale 1, in logical pixels,
// and the back buffers hold device pixels.
//
// Run with --layout, the program prints the layout of a short session
// instead; the test compares its own with that of a copy of itself at scale 1.

#include "app/main_form.h"
#include "tests/app/status_fit.h"
#include "board/board_highlight.h"
#include "board/board_image.h"
#include "board/popup_form.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/menus.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

void Pump(int rounds = 8)
{
    for (int i = 0; i < rounds; ++i) {
        Application->ProcessMessages();
        QTest::qWait(5);
    }
}

std::string Describe(const TRect& r)
{
    std::ostringstream out;
    out << r.Left << "," << r.Top << " " << r.Width() << "x" << r.Height();
    return out.str();
}

void DescribeControls(const TWinControl& parent, const std::string& indent, std::vector<std::string>& lines)
{
    for (int i = 0; i < parent.ControlCount(); ++i) {
        const TControl* control = parent.Controls(i);
        if (!control->Visible())
            continue;
        lines.push_back(indent + control->ClassName() + " " + control->Name() + " " + Describe(control->BoundsRect()));
        if (const auto* windowed = dynamic_cast<const TWinControl*>(control)) {
            const QRect g = windowed->Handle()->geometry();
            lines.back() += " window " + Describe(Bounds(g.x(), g.y(), g.width(), g.height()));

            DescribeControls(*windowed, indent + "  ", lines);
        }
    }
}

// Every visible window: the frame the program set, the client area, the
// size the window system gave it, and every control on it. (Where the window
// system put a window depends on its frames, which are drawn in device
// pixels.)
void DescribeWindows(const std::string& moment, std::vector<std::string>& lines)
{
    lines.push_back("-- " + moment);
    for (int i = 0; i < Screen->FormCount(); ++i) {
        const TForm* form = Screen->Forms(i);
        if (!form->Visible())
            continue;
        const QRect g = form->Handle()->geometry();
        lines.push_back("form \"" + form->Caption() + "\" " + Describe(form->BoundsRect()) + " client "
            + std::to_string(form->ClientWidth()) + "x" + std::to_string(form->ClientHeight()) + " window "
            + std::to_string(g.width()) + "x" + std::to_string(g.height()));
        DescribeControls(*form, "  ", lines);
    }
}

// Start, the help window, every option window from the Settings menu, and
// one opened by the real pointer.
std::vector<std::string> SessionLayout()
{
    std::vector<std::string> lines;
    auto form = std::make_unique<TMainForm>(nullptr);
    // Maximized, its size would depend on the frames too.
    form->SetWindowState(wsNormal);
    form->SetBounds(0, 0, 800, 640);
    form->Show();
    Pump();
    form->BoardImage1->Repaint();
    Pump();
    QTest::qWait(300);
    Pump();
    DescribeWindows("start", lines);

    TMenuItem* settings = nullptr;
    for (int i = 0; i < form->MainMenu1->Items()->Count(); ++i)
        if (form->MainMenu1->Items()->Items(i)->Caption() == "&Settings")
            settings = form->MainMenu1->Items()->Items(i);
    for (int i = 0; settings && i < settings->Count(); ++i) {
        settings->Items(i)->Click();
        Pump();
        DescribeWindows(settings->Items(i)->Caption(), lines);
        settings->Items(i)->Click();
        Pump();
    }

    const TPoint away = form->BoardImage1->ClientToScreen({ 300, 195 });
    QCursor::setPos(away.X, away.Y);
    Pump();
    const TPoint centre = form->Bits->ClientToScreen({ form->Bits->Width() / 2, form->Bits->Height() / 2 });
    QCursor::setPos(centre.X, centre.Y);
    Pump();
    DescribeWindows("hover", lines);
    QCursor::setPos(away.X, away.Y);
    Pump();
    return lines;
}

std::vector<std::string> LinesOf(const QByteArray& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text.toStdString());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(ScreenScale, TheHeadlessScreenHasTheRatioAskedFor)
{
    ASSERT_EQ(qgetenv("QT_SCALE_FACTOR"), "2");
    EXPECT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    // Logical pixels: the same screen as at scale 1.
    EXPECT_EQ(Screen->Width(), 800);
    EXPECT_EQ(Screen->Height(), 800);

    TMainForm form(nullptr);
    form.Show();
    Pump();
    const QImage& buffer = form.BoardImage1->PaintBuffer(form.BoardImage1->ClientRect());
    EXPECT_EQ(buffer.width(), 2 * form.BoardImage1->ClientWidth());
    EXPECT_EQ(buffer.height(), 2 * form.BoardImage1->ClientHeight());
}

TEST(ScreenScale, WindowsAndPopupsStandWhereTheyStandAtScaleOne)
{
    QProcess atOne;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_SCALE_FACTOR", "1");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    atOne.setProcessEnvironment(environment);
    atOne.start(QCoreApplication::applicationFilePath(), { "--layout" });
    ASSERT_TRUE(atOne.waitForFinished(60000));
    ASSERT_EQ(atOne.exitCode(), 0) << atOne.readAllStandardError().toStdString();
    const std::vector<std::string> expected = LinesOf(atOne.readAllStandardOutput());
    ASSERT_GT(expected.size(), 20u);

    const std::vector<std::string> actual = SessionLayout();
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << "line " << i;
}

// The conflict check's texts read whole in their windows at scale 2 too,
// where a scalable face stands in for the classic one.
TEST(ScreenScale, StatusTextsReadWholeAtTheWindowsSize)
{
    TMainForm form(nullptr);
    form.Show();
    Pump();
    EXPECT_EQ(app_test::CutStatusTexts(form), std::vector<std::string> {});
}

int main(int argc, char** argv)
{
    const bool layout = argc > 1 && std::string(argv[1]) == "--layout";
    if (!layout)
        ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TApplication application(argc, argv);
    SetMessageBoxAnswerer([](const TMessageBoxRequest& request) {
        std::fprintf(stderr, "unexpected message box \"%s\": %s\n", request.Caption.c_str(), request.Text.c_str());
        std::abort();
        return IDCANCEL;
    });
    if (layout) {
        for (const std::string& line : SessionLayout())
            std::printf("%s\n", line.c_str());
        return 0;
    }
    return RUN_ALL_TESTS();
}
