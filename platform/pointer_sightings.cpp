/*
 * Weighs reported pointer places against answered ones; a disagreement lasts until both name the
 * same place.
 */
#include "platform/pointer_sightings.h"

bool TPointerSightings::Reported(TPoint at)
{
    m_reported = at;
    if (!m_answer)
        return true;
    if (*m_answer != at)
        return false;
    // The events have caught up with the answer.
    m_answer.reset();
    m_asks = 0;
    return true;
}

bool TPointerSightings::Answered(TPoint at)
{
    if (!m_reported || *m_reported == at) {
        m_answer.reset();
        m_asks = 0;
        return false;
    }
    m_answer = at;
    // Counts on across differing answers until the places agree.
    return ++m_asks <= kAsksWhileBehind;
}
