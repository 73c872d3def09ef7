// Follows, on an X server, whether the program's top-level windows are
// really mapped, and sends the map again that a window manager lost.

#include "platform/qt_bridge.h"
#include "platform/qt_xcb.h"
#include "platform/window_mapping.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A map unanswered for this long is sent again.
constexpr int kMapAnswerMs = 1000;

// ICCCM withdrawn and iconic states.
constexpr uint32_t kWithdrawnState = 0;
constexpr uint32_t kIconicState = 3;

// Each window the program reports has an Entry whose TWindowMapping holds what is known of it.
// Program calls, X events and the timer all feed that object, and a request it returns goes out
// through Carry.
class MappingWatch : public QAbstractNativeEventFilter {
public:
    explicit MappingWatch(xcb_connection_t* connection)
        : m_connection(connection)
        , m_wmState(InternAtom(connection, "WM_STATE"))
    {
    }

    // Null when the program does not run on an X server.
    static MappingWatch* The()
    {
        // The first call settles the result for the whole run, null included, so it has to come
        // after the application object exists.
        static std::unique_ptr<MappingWatch> watch = Make();
        return watch.get();
    }

    void Shown(QWidget* window)
    {
        Entry& entry = EntryFor(window);
        entry.mapping.Show();
        ExpectMap(entry);
    }

    void Hidden(QWidget* window) { EntryFor(window).mapping.Hide(); }

    void Raised(QWidget* window)
    {
        Entry& entry = EntryFor(window);
        Carry(entry, entry.mapping.Raise());
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event that a client sent with SendEvent. Masked off, both kinds
        // reach the same case: 0x92 and 0x12 both give 18, an unmap.
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY: {
            const auto* map = static_cast<const xcb_map_notify_event_t*>(message);
            if (Entry* entry = Find(map->window))
                Carry(*entry, entry->mapping.Mapped());
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* unmap = static_cast<const xcb_unmap_notify_event_t*>(message);
            // The copy sent to the root window for the window manager is ours.
            if (Entry* entry = (event->response_type & 0x80) ? nullptr : Find(unmap->window); entry && entry->mapping.Unmapped())
                ExpectMap(*entry);
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
            if (property->atom != m_wmState)
                break;
            // A deleted WM_STATE counts as withdrawn with no question to the server. Otherwise the
            // value is read now, so it may be newer than the event.
            if (Entry* entry = Find(property->window))
                StateChanged(*entry, property->state == XCB_PROPERTY_DELETE ? kWithdrawnState : ReadState(property->window));
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    struct Entry {
        QPointer<QWidget> window;
        TWindowMapping mapping;
        xcb_window_t id { 0 };
        unsigned mapSerial { 0 };
    };

    static std::unique_ptr<MappingWatch> Make()
    {
        auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->connection())
            return nullptr;
        auto watch = std::make_unique<MappingWatch>(x11->connection());
        QCoreApplication::instance()->installNativeEventFilter(watch.get());
        return watch;
    }

    Entry& EntryFor(QWidget* window)
    {
        // Entries of destroyed widgets are dropped only here, so the list is pruned when a window
        // is next shown, hidden or raised.
        std::erase_if(m_entries, [](const std::unique_ptr<Entry>& e) { return !e->window; });
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
            [window](const std::unique_ptr<Entry>& e) { return e->window == window; });
        if (it == m_entries.end()) {
            m_entries.push_back(std::make_unique<Entry>());
            it = m_entries.end() - 1;
            (*it)->window = window;
        }
        // The toolkit makes a new native window when the window's kind changes.
        (*it)->id = static_cast<xcb_window_t>(window->internalWinId());
        return **it;
    }

    Entry* Find(xcb_window_t id)
    {
        for (auto& entry : m_entries)
            if (entry->window && entry->id == id)
                return entry.get();
        return nullptr;
    }

    uint32_t ReadState(xcb_window_t id)
    {
        // The length counts 32-bit units, so up to 8 bytes come back, and only the first 4, the
        // state, are used.
        auto cookie = xcb_get_property(m_connection, 0, id, m_wmState, XCB_ATOM_ANY, 0, 2);
        uint32_t state = kWithdrawnState;
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr)) {
            if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
                std::memcpy(&state, xcb_get_property_value(reply), sizeof state);
            std::free(reply);
        }
        return state;
    }

    void StateChanged(Entry& entry, uint32_t state)
    {
        if (state == kWithdrawnState)
            Carry(entry, entry.mapping.Withdrawn());
        else if (state == kIconicState)
            entry.mapping.Iconified();
        else
            entry.mapping.Managed();
    }

    // Only the latest map counts: the time runs from there.
    void ExpectMap(Entry& entry)
    {
        // If a map is awaited at 0 ms with serial 1 and another at 400 ms with serial 2, the timer
        // at 1000 ms finds 2 in the entry and does nothing, and the one at 1400 ms asks
        // MapOverdue.
        const unsigned serial = ++entry.mapSerial;
        // The widget is the timer's context, so the timer dies with it. The lambda looks the entry
        // up again instead of keeping a reference, which EntryFor could leave dangling by erasing
        // the entry.
        QTimer::singleShot(kMapAnswerMs, entry.window, [this, window = entry.window, serial] {
            for (auto& e : m_entries)
                if (e->window == window && e->mapSerial == serial)
                    Carry(*e, e->mapping.MapOverdue());
        });
    }

    void Carry(Entry& entry, TWindowMapping::TRequest request)
    {
        // The id is 0 while the widget has no native window, and there is nothing to map or unmap
        // then.
        if (request == TWindowMapping::rqNone || !entry.window || !entry.id)
            return;
        // A map sent here is awaited like the toolkit's own, so it is repeated every kMapAnswerMs
        // for as long as MapOverdue asks for one.
        if (request == TWindowMapping::rqMap) {
            xcb_map_window(m_connection, entry.id);
            ExpectMap(entry);
        } else {
            xcb_unmap_window(m_connection, entry.id);
            // A window manager learns of a withdrawal from a copy of the
            // unmap sent to the root window.
            xcb_unmap_notify_event_t unmap {};
            unmap.response_type = XCB_UNMAP_NOTIFY;
            // ICCCM wants the root as the event window here and from_configure false, which the
            // zeroed struct gives.
            unmap.event = RootOf(entry.id);
            unmap.window = entry.id;
            xcb_send_event(m_connection, 0, unmap.event,
                XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                reinterpret_cast<const char*>(&unmap));
        }
        // xcb only buffers requests; unflushed, they could wait until something else writes to the
        // connection.
        xcb_flush(m_connection);
    }

    xcb_window_t RootOf(xcb_window_t id)
    {
        // A window manager may have put the window into a frame, so its parent need not be the
        // root. 0 stays when no reply comes.
        xcb_window_t root = 0;
        if (xcb_get_geometry_reply_t* reply
            = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, id), nullptr)) {
            root = reply->root;
            std::free(reply);
        }
        return root;
    }

    xcb_connection_t* m_connection { nullptr };
    xcb_atom_t m_wmState { XCB_ATOM_NONE };
    // Held by pointer so that an Entry stays at its address while the vector grows or is pruned.
    std::vector<std::unique_ptr<Entry>> m_entries {};
};

} // namespace

// Off an X server The() gives null, and this function and the two below do nothing.
void WindowShown(QWidget* window)
{
    if (MappingWatch* watch = MappingWatch::The())
        watch->Shown(window);
}

void WindowHidden(QWidget* window)
{
    if (MappingWatch* watch = MappingWatch::The())
        watch->Hidden(window);
}

void WindowRaised(QWidget* window)
{
    if (MappingWatch* watch = MappingWatch::The())
        watch->Raised(window);
}
