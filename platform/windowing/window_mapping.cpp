#include "platform/windowing/window_mapping.h"

void TWindowMapping::Show()
{
    m_wanted = true;
    m_mapPending = true;
    m_iconic = false;
}

void TWindowMapping::Hide()
{
    m_wanted = false;
    m_mapPending = false;
    m_withdrawing = true;
}

TWindowMapping::TRequest TWindowMapping::MapIfMissing()
{
    if (!m_wanted || m_mapped || m_iconic)
        return rqNone;
    m_mapPending = true;
    return rqMap;
}

TWindowMapping::TRequest TWindowMapping::Raise()
{
    // A window the window manager keeps as an icon comes back when the
    // program asks for it: mapped by its client, it is normal again.
    m_iconic = false;
    // A withdrawal in flight ends in a map of its own (Withdrawn).
    return m_mapPending || m_withdrawing ? rqNone : MapIfMissing();
}

TWindowMapping::TRequest TWindowMapping::Mapped()
{
    m_mapped = true;
    m_mapPending = false;
    m_withdrawing = false;
    m_iconic = false;
    // A map answered after the program hid the window again: the unmap sent
    // meanwhile found nothing to unmap.
    return m_wanted ? rqNone : rqUnmap;
}

bool TWindowMapping::Unmapped()
{
    // Until the window manager is done, a map would find the window still in
    // its hands; the withdrawal says when it is. Some window managers drop
    // the window's state before they unmap it, so the withdrawal may have
    // been seen already.
    m_mapped = false;
    return m_wanted;
}

TWindowMapping::TRequest TWindowMapping::Withdrawn()
{
    m_withdrawing = false;
    m_iconic = false;
    // Whatever map went before the withdrawal may have been lost in it.
    return MapIfMissing();
}

void TWindowMapping::Iconified() { m_iconic = true; }

void TWindowMapping::Managed() { m_iconic = false; }

// Whatever held the window up is over by now, or will never answer.
TWindowMapping::TRequest TWindowMapping::MapOverdue() { return MapIfMissing(); }
