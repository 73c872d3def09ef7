// Follows, on an X server, whether the program's top-level windows are
// really mapped, and sends the map again that a window manager lost.

#include "platform/windowing/qt_windowing.h"
#include "platform/windowing/qt_xcb.h"
#include "platform/windowing/window_mapping.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A map unanswered for this long is sent again (popup_mapping_test.sh: a window shown again while its hiding is in flight still maps).
constexpr int kMapAnswerMs = 1000;
// An unchanged geometry is set this far apart first, so the toolkit names the client's corner (reshow_test.sh: no stop at the screen's corner).
constexpr int kGeometryNudge = 1;

// ICCCM withdrawn and iconic states.
constexpr uint32_t kWithdrawnState = 0;
constexpr uint32_t kIconicState = 3;

class MappingWatch : public QAbstractNativeEventFilter {
public:
    explicit MappingWatch(xcb_connection_t* connection)
        : m_connection(connection)
        , m_wmState(InternAtom(connection, "WM_STATE"))
        , m_frameExtents(InternAtom(connection, "_NET_FRAME_EXTENTS"))
    {
    }

    // Null when the program does not run on an X server.
    static MappingWatch* The()
    {
        static std::unique_ptr<MappingWatch> watch = Make();
        return watch.get();
    }

    void Shown(QWidget* window)
    {
        Entry& entry = EntryFor(window);
        entry.mapping.Show();
        ExpectMap(entry);
    }

    void Hidden(QWidget* window)
    {
        Entry& entry = EntryFor(window);
        entry.mapping.Hide();
        entry.place.reset();
    }

    // Whether the window's size hints tell the window manager to keep the
    // client where it stands (static gravity) when it frames the window.
    bool KeepsClientCorner(QWidget* window)
    {
        Entry& entry = EntryFor(window);
        // WM_NORMAL_HINTS: flags first, the gravity eighteenth, flagged by bit 9.
        constexpr uint32_t kGravityGiven = 1U << 9, kStaticGravity = 10;
        const std::vector<uint32_t> hints
            = ReadProperty32(m_connection, entry.id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 18);
        return !hints.empty() && (hints[0] & kGravityGiven) && hints[17] == kStaticGravity;
    }

    // The client's corner in native pixels: it goes there now, and again
    // before every map of ours while the window stays wanted, since a window
    // manager that withdraws a window may leave it anywhere.
    void Place(QWidget* window, QPoint corner)
    {
        Entry& entry = EntryFor(window);
        entry.place = corner;
        MoveTo(entry);
        xcb_flush(m_connection);
    }

    bool OnScreen(QWidget* window)
    {
        for (auto& entry : m_entries)
            if (entry->window == window)
                return entry->mapping.OnScreen();
        return false;
    }

    // In native pixels: left, top, right, bottom.
    std::optional<QMargins> Extents(QWidget* window)
    {
        for (auto& entry : m_entries)
            if (entry->window == window)
                return entry->extents;
        return std::nullopt;
    }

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
        switch (event->response_type & 0x7f) {
        case XCB_MAP_NOTIFY: {
            const auto* map = static_cast<const xcb_map_notify_event_t*>(message);
            if (Entry* entry = Find(map->window)) {
                // Mapped, the window stands in its frame.
                ReadExtents(*entry);
                Carry(*entry, entry->mapping.Mapped());
            }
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
            if (property->atom == m_wmState) {
                if (Entry* entry = Find(property->window))
                    StateChanged(*entry, property->state == XCB_PROPERTY_DELETE ? kWithdrawnState : ReadState(property->window));
            } else if (property->atom == m_frameExtents && property->state == XCB_PROPERTY_NEW_VALUE) {
                // A frame changed while the window is on the screen. What a
                // window manager says while it withdraws the window (openbox:
                // no frame at all) is nothing to the next show.
                if (Entry* entry = Find(property->window); entry && entry->mapping.OnScreen())
                    ReadExtents(*entry);
            }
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
        std::optional<QMargins> extents {};
        std::optional<QPoint> place {};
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
        std::erase_if(m_entries, [](const std::unique_ptr<Entry>& e) { return !e->window; });
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
            [window](const std::unique_ptr<Entry>& e) { return e->window == window; });
        if (it == m_entries.end()) {
            m_entries.push_back(std::make_unique<Entry>());
            it = m_entries.end() - 1;
            (*it)->window = window;
        }
        // The toolkit makes a new native window when the window's kind
        // changes, which the window manager may frame otherwise.
        const auto id = static_cast<xcb_window_t>(window->internalWinId());
        if ((*it)->id != id)
            (*it)->extents.reset();
        (*it)->id = id;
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
        const std::vector<uint32_t> state = ReadProperty32(m_connection, id, m_wmState, XCB_ATOM_ANY, 1);
        return state.empty() ? kWithdrawnState : state[0];
    }

    void ReadExtents(Entry& entry)
    {
        const std::vector<uint32_t> v = ReadProperty32(m_connection, entry.id, m_frameExtents, XCB_ATOM_CARDINAL, 4);
        if (!v.empty())
            entry.extents = QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3]));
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
        const unsigned serial = ++entry.mapSerial;
        QTimer::singleShot(kMapAnswerMs, entry.window, [this, window = entry.window, serial] {
            for (auto& e : m_entries)
                if (e->window == window && e->mapSerial == serial)
                    Carry(*e, e->mapping.MapOverdue());
        });
    }

    void Carry(Entry& entry, TWindowMapping::TRequest request)
    {
        if (request == TWindowMapping::rqNone || !entry.window || !entry.id)
            return;
        if (request == TWindowMapping::rqMap) {
            MoveTo(entry);
            xcb_map_window(m_connection, entry.id);
            ExpectMap(entry);
        } else {
            xcb_unmap_window(m_connection, entry.id);
            // A window manager learns of a withdrawal from a copy of the
            // unmap sent to the root window.
            xcb_unmap_notify_event_t unmap {};
            unmap.response_type = XCB_UNMAP_NOTIFY;
            unmap.event = RootOf(entry.id);
            unmap.window = entry.id;
            xcb_send_event(m_connection, 0, unmap.event,
                XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                reinterpret_cast<const char*>(&unmap));
        }
        xcb_flush(m_connection);
    }

    void MoveTo(const Entry& entry)
    {
        if (!entry.place || !entry.id)
            return;
        const uint32_t values[] = { static_cast<uint32_t>(entry.place->x()), static_cast<uint32_t>(entry.place->y()) };
        xcb_configure_window(m_connection, entry.id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    }

    xcb_window_t RootOf(xcb_window_t id)
    {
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
    xcb_atom_t m_frameExtents { XCB_ATOM_NONE };
    std::vector<std::unique_ptr<Entry>> m_entries {};
};

} // namespace

void WindowShown(QWidget* window)
{
    if (MappingWatch* watch = MappingWatch::The())
        watch->Shown(window);
}

void PlaceClient(QWidget* window, const QRect& client)
{
    // The toolkit names the client's corner to the window manager (static
    // gravity) once the program has set the window's geometry, and the
    // frame's before; an unchanged geometry would not be set, so the first
    // time it is set apart and back.
    MappingWatch* watch = MappingWatch::The();
    if (QWindow* handle = window->windowHandle()) {
        if (handle->geometry() == client && watch && !watch->KeepsClientCorner(window))
            handle->setGeometry(client.translated(kGeometryNudge, 0));
        handle->setGeometry(client);
    }
    window->setGeometry(client);
    if (watch) {
        const qreal scale = window->windowHandle() ? window->windowHandle()->devicePixelRatio() : 1.0;
        watch->Place(window, QPoint(qRound(client.left() * scale), qRound(client.top() * scale)));
    }
}

std::optional<QMargins> FrameExtents(QWidget* window)
{
    if (MappingWatch* watch = MappingWatch::The()) {
        if (std::optional<QMargins> native = watch->Extents(window)) {
            const qreal scale = window->windowHandle() ? window->windowHandle()->devicePixelRatio() : 1.0;
            return QMargins(qRound(native->left() / scale), qRound(native->top() / scale), qRound(native->right() / scale),
                qRound(native->bottom() / scale));
        }
    }
    // A window manager that does not say: what the toolkit found, once it
    // found a frame.
    const QRect frame = window->frameGeometry(), client = window->geometry();
    if (frame == client)
        return std::nullopt;
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
        frame.bottom() - client.bottom());
}

bool WindowOnScreen(QWidget* window)
{
    MappingWatch* watch = MappingWatch::The();
    return watch ? watch->OnScreen(window) : window->isVisible();
}

QRect FrameGeometry(QWidget* window)
{
    const QRect client = window->geometry();
    const std::optional<QMargins> frame = FrameExtents(window);
    return frame ? client.marginsAdded(*frame) : client;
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
