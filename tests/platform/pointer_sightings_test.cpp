// Pointer events that are older than the display server's last answer are
// not believed, an answer ahead of the events waits until those sent before
// it have been handled, and the program keeps asking while the events are
// behind.

#include "platform/input/pointer_sightings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TStep {
    // 'e' an event reports the place, 'a' the display server answers it,
    // 'q' every event sent before the n-th mark handed out has been handled
    char kind;
    TPoint at;
    bool taken; // event: believed; answer: acted on now
    bool askAgain { false }; // answer: ask again soon
    int mark { 0 }; // answer: 1 when it hands out a mark; 'q': which mark, from 1
};

struct TCase {
    const char* name;
    std::vector<TStep> steps;
};

constexpr TPoint kCircle { 888, 467 };
constexpr TPoint kAway { 5, 711 };
constexpr TPoint kButton { 975, 411 };

} // namespace

TEST(PointerSightings, EventsAndAnswersAreTakenInTheOrderTheyHappened)
{
    const std::vector<TCase> cases {
        { "events alone are believed", { { 'e', kCircle, true }, { 'e', kAway, true } } },
        { "an answer where the events are is taken and asks nothing more",
            { { 'e', kCircle, true }, { 'a', kCircle, true, false }, { 'e', kAway, true } } },
        { "an answer before any event is taken", { { 'a', kAway, true, false }, { 'e', kCircle, true } } },
        // A window under the pointer closed at a button; the pointer moved on
        // and the server's answer has it there, while the crossing event
        // sent at the close still waits in the queue.
        { "a crossing event older than the answer",
            { { 'e', kButton, true }, { 'a', kCircle, false, true, 1 }, { 'e', kButton, false },
                { 'e', kCircle, true }, { 'e', kButton, true } } },
        // The answer saw the pointer away from the circle; the move back to
        // the circle never comes as an event, and only asking again finds
        // the pointer there.
        { "a move back that is never reported",
            { { 'e', kCircle, true }, { 'a', kAway, false, true, 1 }, { 'q', {}, false, false, 1 },
                { 'a', kAway, true, true }, { 'a', kCircle, true, false }, { 'e', kAway, true } } },
        { "an event at the answered place catches up",
            { { 'e', kCircle, true }, { 'a', kAway, false, true, 1 }, { 'e', kAway, true },
                { 'a', kAway, true, false } } },
        // A click on the circle and the move away after it wait in the queue
        // when the answer comes; taken first, the answer would close the
        // window that the click was to hold.
        { "an answer ahead of queued events waits for them, however often it is asked again",
            { { 'e', kCircle, true }, { 'a', kAway, false, true, 1 }, { 'a', kAway, false, true },
                { 'a', kAway, false, true }, { 'q', {}, false, false, 1 }, { 'a', kAway, true, true } } },
        { "the events handled before the events fell behind again do not count",
            { { 'e', kCircle, true }, { 'a', kAway, false, true, 1 }, { 'e', kAway, true }, { 'e', kCircle, true },
                { 'a', kButton, false, true, 1 }, { 'q', {}, false, false, 1 }, { 'a', kButton, false, true },
                { 'q', {}, false, false, 2 }, { 'a', kButton, true, true } } },
    };
    for (const TCase& c : cases) {
        TPointerSightings sightings;
        std::vector<unsigned> marks;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const TStep& step = c.steps[i];
            if (step.kind == 'e') {
                EXPECT_EQ(sightings.Reported(step.at), step.taken) << c.name << ", step " << i;
            } else if (step.kind == 'q') {
                sightings.QueueHandled(marks.at(step.mark - 1));
            } else {
                const TPointerSightings::TVerdict verdict = sightings.Answered(step.at);
                EXPECT_EQ(verdict.take, step.taken) << c.name << ", step " << i;
                EXPECT_EQ(verdict.askAgain, step.askAgain) << c.name << ", step " << i;
                EXPECT_EQ(verdict.markQueue != 0, step.mark == 1) << c.name << ", step " << i;
                if (verdict.markQueue)
                    marks.push_back(verdict.markQueue);
            }
        }
    }
}

TEST(PointerSightings, AskingAgainStopsWhenThePointerRestsWhereNoEventReportsIt)
{
    TPointerSightings sightings;
    sightings.Reported(kCircle);
    TPointerSightings::TVerdict verdict = sightings.Answered(kAway);
    sightings.QueueHandled(verdict.markQueue);
    int asks = 1;
    while (verdict.askAgain && asks < 100) {
        verdict = sightings.Answered(kAway);
        EXPECT_TRUE(verdict.take);
        ++asks;
    }
    EXPECT_GT(asks, 2);
    EXPECT_LT(asks, 100);
    // Still behind: an old event is not believed, one at the answered place is.
    EXPECT_FALSE(sightings.Reported(kCircle));
    EXPECT_TRUE(sightings.Reported(kAway));
    EXPECT_FALSE(sightings.Behind());
}
