// A mark put into the stream of events from the X server, to tell when every
// event the server sent before a moment has been handled.
//
// The server sends events and answers on one connection, in the order in
// which they happen. A message that the program sends itself through the
// server right after an answer therefore comes back behind every event sent
// before that answer; once the toolkit has handed those on, the events are
// as new as the answer.

#include "platform/windowing/qt_windowing.h"
#include "platform/windowing/qt_xcb.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>

#include <deque>
#include <functional>
#include <memory>

namespace {

class QueueMarks : public QAbstractNativeEventFilter {
public:
    static QueueMarks* The()
    {
        static std::unique_ptr<QueueMarks> marks = Make();
        return marks.get();
    }

    void Send(std::function<void()> handled)
    {
        xcb_client_message_event_t event {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = m_window;
        event.type = m_atom;
        event.data.data32[0] = ++m_serial;
        m_waiting.push_back({ m_serial, std::move(handled) });
        // No event mask: the message goes to the window's creator, this program.
        xcb_send_event(m_connection, 0, m_window, 0, reinterpret_cast<const char*>(&event));
        xcb_flush(m_connection);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->window != m_window || client->type != m_atom)
            return false;
        const uint32_t serial = client->data.data32[0];
        while (!m_waiting.empty() && m_waiting.front().serial <= serial) {
            // The events before the mark are handed on as the toolkit ends
            // this pass over the connection; the caller hears of it after.
            QMetaObject::invokeMethod(qApp, std::move(m_waiting.front().handled), Qt::QueuedConnection);
            m_waiting.pop_front();
        }
        return true;
    }

private:
    struct Waiting {
        uint32_t serial;
        std::function<void()> handled;
    };

    explicit QueueMarks(xcb_connection_t* connection)
        : m_connection(connection)
        , m_atom(InternAtom(connection, "_DPX508_SETTINGS_QUEUE_MARK"))
    {
        // A window that is never mapped, only to receive the marks.
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, -1, -1, 1, 1, 0,
            XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    }

    static std::unique_ptr<QueueMarks> Make()
    {
        auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!x11 || !x11->connection())
            return nullptr;
        std::unique_ptr<QueueMarks> marks(new QueueMarks(x11->connection()));
        if (!marks->m_atom)
            return nullptr;
        QCoreApplication::instance()->installNativeEventFilter(marks.get());
        return marks;
    }

    xcb_connection_t* m_connection;
    xcb_atom_t m_atom { 0 };
    xcb_window_t m_window { 0 };
    uint32_t m_serial { 0 };
    std::deque<Waiting> m_waiting {};
};

} // namespace

bool MarkEventQueue(std::function<void()> handled)
{
    QueueMarks* marks = QueueMarks::The();
    if (!marks)
        return false;
    marks->Send(std::move(handled));
    return true;
}
