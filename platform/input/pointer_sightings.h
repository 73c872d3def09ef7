#pragma once

// Which of two reports of the pointer's place is the newer one.
//
// The pointer's place reaches the program in two ways: in pointer events,
// which tell where the pointer was when the display server sent them and may
// wait in the queue a while, and by asking the display server, which tells
// where it is now. Once an answer has put the pointer elsewhere than the
// events last said, the events still queued are older than that answer:
// taken as they come, they would carry the program back to a place the
// pointer has left, closing and opening windows on the way. And a quick move
// away and back, merged in the queue, may reach the program as no event at
// all, so a pointer that returns to where the events last put it is never
// reported. So, while the events are behind an answer, the program asks again
// instead of believing them, and keeps asking for a little while even when no
// event comes.
//
// An answer that puts the pointer elsewhere than the events is not acted on
// at once either: the events the display server sent before it, a click
// among them, may still wait in the queue. Acted on first, it would close a
// window that a click already in the queue was to hold. Such an answer is
// taken only once every event sent before the first answer that found the
// events behind has been handled, and the events have still not caught up.

#include "platform/graphics.h"

#include <optional>

class TPointerSightings {
public:
    // An event reports the pointer at this place. True when the place can be
    // taken as the pointer's: no answer has seen the pointer elsewhere since
    // the events last agreed with one.
    bool Reported(TPoint at);

    struct TVerdict {
        // The program may act on the answer now.
        bool take;
        // The program should ask again shortly, whether or not an event comes.
        bool askAgain;
        // Nonzero when this answer is the first to find the events behind:
        // the program should call QueueHandled with it once every event sent
        // before the answer has been handled.
        unsigned markQueue;
    };
    // The display server answered that the pointer is at this place.
    TVerdict Answered(TPoint at);
    void QueueHandled(unsigned mark);

    bool Behind() const { return m_answer.has_value(); }

private:
    // How many times in a row an answer may find the events behind before the
    // program stops asking by itself: the pointer may rest outside every
    // window of the program, where no event ever reports it.
    // Eight asks, one each kPointerWatchInterval, for a pointer resting outside every window (pointer_sightings_test.cpp: AskingAgainStopsWhenThePointerRestsWhereNoEventReportsIt).
    static constexpr int kAsksWhileBehind = 8;

    std::optional<TPoint> m_reported {};
    // The answer the events have not caught up with.
    std::optional<TPoint> m_answer {};
    // Which time the events fell behind, and whether every event sent before
    // they did has been handled since.
    unsigned m_mark { 0 };
    bool m_queueHandled { false };
    int m_asks { 0 };
};
