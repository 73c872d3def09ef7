// Starts a program and times it from exec until a top-level window with the
// given title is mapped on the X display; then lets it settle, ends it and
// reports its peak resident memory.
//
//   startup_probe TITLE PROGRAM [ARGUMENTS...]
//
// Prints one line: milliseconds to the mapping, peak RSS in KiB, and the
// milliseconds of processor time the program's threads had used by the
// mapping, which other work on a busy machine disturbs far less than the
// first figure. The probe only waits on its X connection, so its own latency
// is one event delivery and one small tree walk, the same for every program
// measured.

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kGiveUpMs = 120000;
// Time left to the program after the mapping, to paint what it has mapped.
constexpr int kSettleMs = 500;

double NowMs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::string Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_ANY, 0, 256), nullptr),
        &std::free);
    if (!reply || reply->format != 8)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
        size_t(xcb_get_property_value_length(reply.get())));
}

// Whether the window or one of its descendants (a window manager puts the
// program's window inside its frame) bears the title.
bool HasTitle(xcb_connection_t* c, xcb_window_t window, const std::string& title, xcb_atom_t netWmName, int depth = 0)
{
    if (Property(c, window, netWmName) == title || Property(c, window, XCB_ATOM_WM_NAME) == title)
        return true;
    if (depth >= 3)
        return false;
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
    if (!tree)
        return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        if (HasTitle(c, children[i], title, netWmName, depth + 1))
            return true;
    return false;
}

// The processor time of all the process's threads so far, in milliseconds:
// the first field of each thread's scheduler statistics, in nanoseconds.
double ProcessorMs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    struct Close {
        void operator()(DIR* dir) const { closedir(dir); }
    };
    std::unique_ptr<DIR, Close> dir(opendir(tasks.c_str()));
    if (!dir)
        return -1;
    double ns = 0;
    while (const dirent* entry = readdir(dir.get())) {
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        double onCpu = 0;
        if (entry->d_name[0] != '.' && stat >> onCpu)
            ns += onCpu;
    }
    return ns / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TITLE PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];

    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "startup_probe: no X display\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t netWmName = Atom(c, "_NET_WM_NAME");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask));

    const double start = NowMs();
    const pid_t child = fork();
    if (child < 0)
        return 2;
    if (child == 0) {
        close(xcb_get_file_descriptor(c));
        execvp(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(127);
    }

    double mapped = -1;
    double processor = -1;
    pollfd fd { xcb_get_file_descriptor(c), POLLIN, 0 };
    while (mapped < 0 && NowMs() - start < kGiveUpMs) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                const double at = NowMs();
                if (mapped < 0 && HasTitle(c, map->window, title, netWmName)) {
                    mapped = at;
                    processor = ProcessorMs(child);
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c) || waitpid(child, nullptr, WNOHANG) == child)
            break;
        if (mapped < 0)
            poll(&fd, 1, 50);
    }

    if (mapped >= 0)
        usleep(kSettleMs * 1000);
    kill(child, SIGTERM);
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    xcb_disconnect(c);
    if (mapped < 0) {
        std::fprintf(stderr, "startup_probe: no window titled \"%s\" was mapped\n", title.c_str());
        return 1;
    }
    std::printf("%.1f %ld %.1f\n", mapped - start, usage.ru_maxrss, processor);
    return 0;
}
