#include "platform/input/pointer_sightings.h"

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

TPointerSightings::TVerdict TPointerSightings::Answered(TPoint at)
{
    if (!m_reported || *m_reported == at) {
        m_answer.reset();
        m_asks = 0;
        return { true, false, 0 };
    }
    unsigned mark = 0;
    if (!m_answer) {
        mark = ++m_mark;
        m_queueHandled = false;
    }
    m_answer = at;
    // Until the answer is taken the program must come back to it.
    return { m_queueHandled, ++m_asks <= kAsksWhileBehind || !m_queueHandled, mark };
}

void TPointerSightings::QueueHandled(unsigned mark)
{
    if (m_answer && mark == m_mark)
        m_queueHandled = true;
}
