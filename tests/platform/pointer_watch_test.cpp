// The pointer watch: a watched form hears CM_MOUSELEAVE once the real pointer
// is outside its real outer frame, by whatever route, and no timer runs
// while no watched form is shown. Also the choice of display server.

#include "platform/windowing/display_session.h"
#include "platform/forms.h"
#include "platform/input/qt_input.h"

#include <QCursor>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

void Pump(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i) {
        Application->ProcessMessages();
        QTest::qWait(5);
    }
}

// Counts the leave notifications that find the pointer outside the real
// frame, the ones a popup closes on.
class TWatchedForm : public TForm {
public:
    using TForm::TForm;
    int leaves { 0 };
    void WndProc(TMessage& message) override
    {
        if (message.Msg == CM_MOUSELEAVE && !FrameRect().Contains(CursorPos()))
            ++leaves;
        TForm::WndProc(message);
    }
};

std::unique_ptr<TWatchedForm> ShownForm(int left, int top)
{
    auto form = std::make_unique<TWatchedForm>(nullptr);
    form->SetPosition(poDesigned);
    form->SetBounds(left, top, 300, 200);
    form->Show();
    Pump();
    return form;
}

} // namespace

TEST(PointerWatch, TimerRunsOnlyWhileAWatchedFormIsShown)
{
    EXPECT_FALSE(PointerWatchTicking());
    auto form = ShownForm(100, 100);
    EXPECT_FALSE(PointerWatchTicking());
    form->SetPointerWatch(true);
    EXPECT_TRUE(PointerWatchTicking());
    form->Hide();
    EXPECT_FALSE(PointerWatchTicking());
    form->Show();
    EXPECT_TRUE(PointerWatchTicking());
    form->SetPointerWatch(false);
    EXPECT_FALSE(PointerWatchTicking());
    form->SetPointerWatch(true);
    form.reset();
    EXPECT_FALSE(PointerWatchTicking());
}

TEST(PointerWatch, LeavingTheFrameByAnyRouteIsReported)
{
    // The headless platform draws a thin frame round each window: over it no
    // widget of ours is under the pointer, and leaving it sends no event.
    struct Route {
        const char* name;
        std::vector<TPoint> steps; // relative to the frame's top-left, after the start inside
    };
    auto probe = ShownForm(100, 100);
    TRect frame = probe->FrameRect();
    QRect client = probe->Handle()->geometry();
    probe.reset();
    ASSERT_GT(client.left(), frame.Left) << "the headless platform draws no frame";
    const int fw = frame.Width(), fh = frame.Height();
    const std::vector<Route> routes {
        { "out of the client area onto the desktop", { { fw / 2, fh + 30 } } },
        { "onto the frame's left edge, then the desktop", { { 0, fh / 2 }, { -40, fh / 2 } } },
        { "onto the frame's top edge, then into another window", { { fw / 2, 0 }, { fw + 60, 40 } } },
        { "slowly over the bottom edge", { { fw / 2, fh - 3 }, { fw / 2, fh - 2 }, { fw / 2, fh - 1 }, { fw / 2, fh } } },
        { "slowly over the right edge", { { fw - 2, fh / 2 }, { fw - 1, fh / 2 }, { fw, fh / 2 } } },
        { "off the screen", { { -5000, -5000 } } },
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        auto form = ShownForm(100, 100);
        auto other = ShownForm(100 + fw + 40, 100);
        TRect outer = form->FrameRect();
        QCursor::setPos(outer.Left + fw / 2, outer.Top + fh / 2);
        Pump();
        form->SetPointerWatch(true);
        for (size_t i = 0; i < route.steps.size(); ++i) {
            QCursor::setPos(outer.Left + route.steps[i].X, outer.Top + route.steps[i].Y);
            Pump(2);
            if (i + 1 < route.steps.size()) {
                EXPECT_EQ(form->leaves, 0) << "left at step " << i << " while still over the frame";
            }
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->leaves > 0; }, 2000));
        form->SetPointerWatch(false);
    }
}

TEST(DisplayChoice, WaylandGoesThroughXWaylandUnlessTheUserChose)
{
    struct Case {
        TDisplayEnvironment env;
        std::string platform;
        bool warns, fails, showsBox;
    };
    const std::vector<Case> cases {
        { { "", "", ":0", "x11" }, "", false, false, false },
        { { "", "wayland-0", ":0", "wayland" }, "xcb", false, false, false },
        { { "", "", ":1", "wayland" }, "xcb", false, false, false },
        { { "wayland", "wayland-0", ":0", "wayland" }, "", true, false, false },
        { { "offscreen", "", "", "" }, "", false, false, false },
        { { "", "wayland-0", "", "wayland" }, "wayland", false, true, true },
        { { "", "", "", "wayland" }, "", false, true, false },
        { { "", "", "", "" }, "", false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env.QtPlatform + "|" + c.env.WaylandDisplay + "|" + c.env.XDisplay + "|" + c.env.SessionType);
        TDisplayChoice choice = ChooseDisplay(c.env);
        EXPECT_EQ(choice.Platform, c.platform);
        EXPECT_EQ(!choice.Warning.empty(), c.warns);
        EXPECT_EQ(!choice.Error.empty(), c.fails);
        EXPECT_EQ(choice.CanShowError, c.showsBox);
    }
}
