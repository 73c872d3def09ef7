// Pointer events that are older than the display server's last answer are
// not believed, and the program keeps asking while the events are behind.

#include "platform/pointer_sightings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TStep {
    char kind; // 'e' an event reports the place, 'a' the display server answers it
    TPoint at;
    bool expected; // event: believed; answer: ask again soon
};

struct TCase {
    const char* name;
    std::vector<TStep> steps;
};

constexpr TPoint kCircle { 888, 467 };
constexpr TPoint kAway { 5, 711 };
constexpr TPoint kButton { 975, 411 };

} // namespace

TEST(PointerSightings, EventsBehindAnAnswerAreNotBelievedUntilTheyCatchUp)
{
    const std::vector<TCase> cases {
        { "events alone are believed", { { 'e', kCircle, true }, { 'e', kAway, true } } },
        { "an answer where the events are asks nothing more",
            { { 'e', kCircle, true }, { 'a', kCircle, false }, { 'e', kAway, true } } },
        { "an answer before any event asks nothing more", { { 'a', kAway, false }, { 'e', kCircle, true } } },
        // A window under the pointer closed at a button; the pointer moved on
        // and the server's answer has it there, while the crossing event
        // sent at the close still waits in the queue.
        { "a crossing event older than the answer",
            { { 'e', kButton, true }, { 'a', kCircle, true }, { 'e', kButton, false }, { 'e', kCircle, true },
                { 'e', kButton, true } } },
        // The answer saw the pointer away from the circle; the move back to
        // the circle never comes as an event, and only asking again finds
        // the pointer there.
        { "a move back that is never reported",
            { { 'e', kCircle, true }, { 'a', kAway, true }, { 'a', kCircle, false }, { 'e', kAway, true } } },
        { "an event at the answered place catches up",
            { { 'e', kCircle, true }, { 'a', kAway, true }, { 'e', kAway, true }, { 'a', kAway, false } } },
    };
    for (const TCase& c : cases) {
        TPointerSightings sightings;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const TStep& step = c.steps[i];
            const bool got = step.kind == 'e' ? sightings.Reported(step.at) : sightings.Answered(step.at);
            EXPECT_EQ(got, step.expected) << c.name << ", step " << i;
        }
    }
}

TEST(PointerSightings, AskingAgainStopsWhenThePointerRestsWhereNoEventReportsIt)
{
    TPointerSightings sightings;
    sightings.Reported(kCircle);
    int asks = 0;
    while (sightings.Answered(kAway) && asks < 100)
        ++asks;
    EXPECT_GT(asks, 0);
    EXPECT_LT(asks, 100);
    // Still behind: an old event is not believed, one at the answered place is.
    EXPECT_FALSE(sightings.Reported(kCircle));
    EXPECT_TRUE(sightings.Reported(kAway));
    EXPECT_FALSE(sightings.Behind());
}
