#pragma once

// Whether a top-level window that the program shows is really on the
// screen, and what to ask of the window system so that it gets there.
//
// The toolkit sends the map and unmap requests as the program shows and
// hides a window, and takes a shown window for mapped. A window manager that
// frames windows answers a map with a delay, and withdraws an unmapped
// window only some time after the unmap. A map sent while that withdrawal is
// in flight reaches a window still mapped and does nothing; the window
// manager then withdraws the window, and the window stays unmapped while the
// program and the toolkit take it for shown. So the answers of the window
// system are followed, and a map is sent again whenever the window is wanted
// and is not mapped once the window manager is done with it.

#include <cstdint>

class TWindowMapping {
public:
    enum TRequest : uint8_t { rqNone, rqMap, rqUnmap };

    // The toolkit has just sent a map (Show) or an unmap (Hide).
    void Show();
    void Hide();
    // The program asks for a shown window once more: a map is sent when the
    // window is not mapped (an icon included) and no map is on its way.
    TRequest Raise();

    // Answers of the window system: the window was mapped or unmapped, the
    // window manager has withdrawn it, or keeps it as an icon or normal.
    TRequest Mapped();
    // True when the window is wanted all the same: unless the window manager
    // says it keeps it as an icon, it is mapped again after a while.
    bool Unmapped();
    TRequest Withdrawn();
    void Iconified();
    void Managed();
    // A map has gone unanswered for a while.
    TRequest MapOverdue();

    bool Wanted() const { return m_wanted; }
    bool OnScreen() const { return m_mapped; }

private:
    TRequest MapIfMissing();

    bool m_wanted { false };
    bool m_mapped { false };
    bool m_mapPending { false };
    // Between an unmap and the window manager's withdrawal (or a map, which
    // tells that the withdrawal is over).
    bool m_withdrawing { false };
    // The window manager keeps the window as an icon: it stays so until the
    // program asks for the window again.
    bool m_iconic { false };
};
