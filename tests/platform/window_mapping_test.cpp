// A window the program wants shown ends up mapped, whatever the order of
// show, hide and the window manager's answers; one it wants hidden ends up
// unmapped; and a window the window manager keeps as an icon is left to it
// until the program shows it again.

#include "platform/windowing/window_mapping.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <utility>

namespace {

// An X server with a framing window manager, each answering in its own time.
// A map of an unmapped window asks the window manager, which maps it when it
// gets round to it; an unmap takes effect at once and tells the window
// manager, which then withdraws the window.
class TFakeDisplay {
public:
    enum TToWm : uint8_t { wmMapRequest, wmWithdraw, wmIconify };
    enum TToClient : uint8_t { clMapped, clUnmapped, clWithdrawn, clIconic };

    TWindowMapping mapping;
    bool mapped { false };
    bool managed { false };
    bool iconic { false };

    // The program shows or hides the window; the toolkit sends the request.
    void Show()
    {
        Map();
        mapping.Show();
        m_clockRuns = true;
    }
    void Hide()
    {
        Unmap();
        mapping.Hide();
    }
    void Raise() { Carry(mapping.Raise()); }

    // The window manager handles its next event; false when it has none.
    // Some window managers drop the window's state before they unmap it.
    bool stateBeforeUnmap { false };

    bool WmStep()
    {
        if (m_toWm.empty())
            return false;
        TToWm event = m_toWm.front();
        m_toWm.pop_front();
        switch (event) {
        case wmMapRequest:
            // A map takes an icon back to normal.
            if (!mapped) {
                mapped = managed = true;
                iconic = false;
                m_toClient.push_back(clMapped);
            }
            break;
        case wmWithdraw:
            if (managed) {
                managed = false;
                if (stateBeforeUnmap)
                    m_toClient.push_back(clWithdrawn);
                if (mapped) {
                    mapped = false;
                    m_toClient.push_back(clUnmapped);
                }
                if (!stateBeforeUnmap)
                    m_toClient.push_back(clWithdrawn);
            }
            break;
        case wmIconify:
            if (mapped) {
                mapped = false;
                iconic = true;
                if (stateBeforeUnmap)
                    m_toClient.push_back(clIconic);
                m_toClient.push_back(clUnmapped);
                if (!stateBeforeUnmap)
                    m_toClient.push_back(clIconic);
            }
            break;
        }
        return true;
    }

    // The program reads its next event from the server.
    bool ClientStep()
    {
        if (m_toClient.empty())
            return false;
        TToClient event = m_toClient.front();
        m_toClient.pop_front();
        switch (event) {
        case clMapped:
            Carry(mapping.Mapped());
            break;
        case clUnmapped:
            m_clockRuns = mapping.Unmapped() || m_clockRuns;
            break;
        case clWithdrawn:
            Carry(mapping.Withdrawn());
            break;
        case clIconic:
            mapping.Iconified();
            break;
        }
        return true;
    }

    void Iconify() { m_toWm.push_back(wmIconify); }

    // The program's timer fires, if it runs.
    void Tick()
    {
        if (std::exchange(m_clockRuns, false))
            Carry(mapping.MapOverdue());
    }

    // Everyone answers everything, the program's timer included: it runs
    // after each map and after the window went while wanted.
    void Settle()
    {
        for (int round = 0; round < 8; ++round) {
            while (WmStep() || ClientStep()) { }
            Tick();
        }
    }

private:
    void Map()
    {
        if (!mapped)
            m_toWm.push_back(wmMapRequest);
    }
    void Unmap()
    {
        if (mapped) {
            mapped = false;
            m_toClient.push_back(clUnmapped);
        }
        m_toWm.push_back(wmWithdraw);
    }
    void Carry(TWindowMapping::TRequest request)
    {
        if (request == TWindowMapping::rqMap) {
            Map();
            m_clockRuns = true;
        }
        else if (request == TWindowMapping::rqUnmap)
            Unmap();
    }

    bool m_clockRuns { false };

    std::deque<TToWm> m_toWm;
    std::deque<TToClient> m_toClient;
};

// Runs a script: S show, H hide, R the program asks for the shown window
// again, w the window manager takes one step, c the program reads one event,
// t the program's timer fires.
void Play(TFakeDisplay& display, const std::string& script)
{
    for (char step : script) {
        switch (step) {
        case 'S': display.Show(); break;
        case 'H': display.Hide(); break;
        case 'R': display.Raise(); break;
        case 'w': display.WmStep(); break;
        case 'c': display.ClientStep(); break;
        case 't': display.Tick(); break;
        default: FAIL() << "unknown step " << step;
        }
    }
}

TEST(WindowMapping, EndsMappedExactlyWhenWanted)
{
    struct Case {
        const char* name;
        const char* script;
    };
    const Case cases[] = {
        { "shown", "S" },
        { "shown and hidden", "SwcH" },
        { "shown again while its hiding is in flight", "SwcHSw" },
        // The map reaches a window still mapped: only the withdrawal that
        // follows tells that it was lost.
        { "hidden and shown before the map was answered", "SHwSw" },
        { "shown, hidden and shown within one pass", "SHS" },
        { "hidden before the map was answered", "SwHc" },
        { "hidden and shown over and over", "SwcHSHwSwHcSwwcH" },
        { "a Settings-menu tour step: hidden, then another shown, then back", "SwcHwSHSwc" },
        { "asked again while shown", "SwcRR" },
        // The timer gives up on a map while the window is still mapped; the
        // window manager withdraws the window after that.
        { "withdrawn after the timer gave up", "wHwwwcRSHwScwt" },
    };
    for (const Case& c : cases)
        for (bool stateBeforeUnmap : { false, true }) {
            TFakeDisplay display;
            display.stateBeforeUnmap = stateBeforeUnmap;
            Play(display, c.script);
            display.Settle();
            EXPECT_EQ(display.mapped, display.mapping.Wanted()) << c.name << (stateBeforeUnmap ? ", state dropped first" : "");
            EXPECT_EQ(display.mapping.OnScreen(), display.mapped) << c.name;
        }
}

// Every interleaving the fake allows, drawn at random: the rule holds for
// orders nobody thought of.
TEST(WindowMapping, AnyOrderOfRequestsAndAnswers)
{
    std::mt19937 random(508);
    const char steps[] = { 'S', 'H', 'R', 'w', 'c', 'w', 'c', 't' };
    for (int run = 0; run < 3000; ++run) {
        std::string script;
        for (int i = 0; i < 14; ++i)
            script += steps[random() % sizeof steps];
        TFakeDisplay display;
        display.stateBeforeUnmap = run % 2 == 1;
        Play(display, script);
        display.Settle();
        ASSERT_EQ(display.mapped, display.mapping.Wanted()) << script << (display.stateBeforeUnmap ? ", state dropped first" : "");
    }
}

// The user's minimize is left alone until the program shows the window again:
// by a hide and show, or by asking for the shown window once more.
TEST(WindowMapping, AnIconComesBackWhenTheProgramShowsIt)
{
    struct Case {
        const char* name;
        const char* again;
    };
    const Case cases[] = {
        { "hidden and shown", "HS" },
        { "asked for again", "R" },
        { "asked for again while the window manager is iconifying it", "" },
    };
    for (const Case& c : cases)
        for (bool stateBeforeUnmap : { false, true }) {
            const std::string name = std::string(c.name) + (stateBeforeUnmap ? ", state first" : ", unmap first");
            TFakeDisplay display;
            display.stateBeforeUnmap = stateBeforeUnmap;
            Play(display, "S");
            display.Settle();
            display.Iconify();
            if (*c.again) {
                display.Settle();
                EXPECT_FALSE(display.mapped) << name << ": the icon was mapped without being asked for";
                EXPECT_TRUE(display.iconic) << name;
                Play(display, c.again);
            } else {
                Play(display, "wcR");
            }
            display.Settle();
            EXPECT_TRUE(display.mapped) << name;
            EXPECT_FALSE(display.iconic) << name;
            EXPECT_TRUE(display.mapping.OnScreen()) << name;
        }
}

} // namespace
