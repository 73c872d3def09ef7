#!/usr/bin/env python3
"""Soak: drives the program through thousands of mixed cycles on an X server
and reports failures, open and close latency, memory growth and the windows
left. Started by soak.sh inside a virtual X server with a window manager.

Talks to the X server through libX11 and libXtst directly, so a cycle costs
the program's time, not that of starting a tool for every step."""

import ctypes
import ctypes.util
import os
import random
import statistics
import subprocess
import sys
import time

x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
Window = ctypes.c_ulong


class XWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
        ("root", Window), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
        ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
        ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
        ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p),
    ]


x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = Window
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                           ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
x11.XFetchName.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(ctypes.c_char_p)]
x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(XWindowAttributes)]
x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, Window, Window, ctypes.c_int, ctypes.c_int,
                                      ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                      ctypes.POINTER(Window)]
x11.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(Window), ctypes.POINTER(ctypes.c_int)]
x11.XFree.argtypes = [ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XQueryPointer.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                              ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                              ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_uint)]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("soak: no X display")
root = x11.XDefaultRootWindow(display)
# Windows come and go while they are looked at; a vanished one is no error.
ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore_errors = ErrorHandler(lambda _display, _event: 0)
x11.XSetErrorHandler(ignore_errors)


def query_tree(window):
    """The window's parent and children, or (None, [])."""
    parent, root_ret = Window(), Window()
    kids = ctypes.POINTER(Window)()
    count = ctypes.c_uint()
    if not x11.XQueryTree(display, window, ctypes.byref(root_ret), ctypes.byref(parent), ctypes.byref(kids),
                          ctypes.byref(count)):
        return None, []
    result = [kids[i] for i in range(count.value)]
    if kids:
        x11.XFree(kids)
    return parent.value, result


def children(window):
    return query_tree(window)[1]


def parent_of(window):
    return query_tree(window)[0]


def name_of(window):
    name = ctypes.c_char_p()
    if x11.XFetchName(display, window, ctypes.byref(name)) and name.value is not None:
        text = name.value.decode("utf-8", "replace")
        x11.XFree(name)
        return text
    return None


def find_windows(wanted, window=None, depth=0, found=None):
    """The client windows with the given names, frames looked through."""
    found = {} if found is None else found
    for child in children(root if window is None else window):
        name = name_of(child)
        if name in wanted:
            found.setdefault(name, []).append(child)
        elif depth < 3:
            find_windows(wanted, child, depth + 1, found)
    return found


def attributes(window):
    attrs = XWindowAttributes()
    if not x11.XGetWindowAttributes(display, window, ctypes.byref(attrs)):
        return None
    return attrs


def viewable(windows):
    return any((a := attributes(w)) is not None and a.map_state == 2 for w in windows)


def under_pointer():
    """The pointer's place and the names on the way down to the window under it."""
    window, names = root, []
    rx, ry, wx, wy = ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
    mask = ctypes.c_uint()
    for _ in range(8):
        root_ret, child = Window(), Window()
        if not x11.XQueryPointer(display, window, ctypes.byref(root_ret), ctypes.byref(child), ctypes.byref(rx),
                                 ctypes.byref(ry), ctypes.byref(wx), ctypes.byref(wy), ctypes.byref(mask)):
            break
        if not child.value:
            break
        window = child.value
        if (name := name_of(window)) is not None:
            names.append(name)
    return (rx.value, ry.value), names, window


def popup_menus():
    """Mapped override-redirect windows at the top level that lie on the
    screen: open menus. A window manager may keep one of its own mapped off
    the screen at all times (openbox does, to tell that it runs)."""
    return [w for w in children(root)
            if (a := attributes(w)) is not None and a.map_state == 2 and a.override_redirect
            and a.x + a.width > 0 and a.y + a.height > 0]


def client_rect(window):
    attrs = attributes(window)
    x, y, child = ctypes.c_int(), ctypes.c_int(), Window()
    x11.XTranslateCoordinates(display, window, root, 0, 0, ctypes.byref(x), ctypes.byref(y), ctypes.byref(child))
    return x.value, y.value, attrs.width, attrs.height


def move(x, y):
    xtst.XTestFakeMotionEvent(display, -1, int(x), int(y), 0)
    x11.XFlush(display)


def click(x, y):
    move(x, y)
    xtst.XTestFakeButtonEvent(display, 1, 1, 0)
    xtst.XTestFakeButtonEvent(display, 1, 0, 0)
    x11.XFlush(display)


def key(*names):
    codes = [x11.XKeysymToKeycode(display, x11.XStringToKeysym(n.encode())) for n in names]
    for code in codes:
        xtst.XTestFakeKeyEvent(display, code, 1, 0)
    for code in reversed(codes):
        xtst.XTestFakeKeyEvent(display, code, 0, 0)
    x11.XFlush(display)


def wait_for(predicate, timeout=3.0):
    """Seconds until the predicate held, or None."""
    start = time.perf_counter()
    while True:
        x11.XSync(display, 0)
        if predicate():
            return time.perf_counter() - start
        if time.perf_counter() - start > timeout:
            return None
        time.sleep(0.0005)


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(share * (len(ordered) - 1))))] if ordered else float("nan")


TITLES = ["Base Address", "IRQ Level", "Buffer Enabling", "Bit Width", "Interrupt Enabling", "Pull Up/Down"]
LETTERS = ["a", "i", "b", "w", "e", "p"]
# A point inside one circle of each group, on the photograph.
CIRCLES = {"Base Address": (544, 16), "IRQ Level": (415, 168), "Buffer Enabling": (542, 37),
           "Bit Width": (514, 6), "Interrupt Enabling": (16, 29), "Pull Up/Down": (16, 90)}


def main():
    cycles = int(sys.argv[1])
    pid = int(sys.argv[2])
    seed = int(os.environ.get("SOAK_SEED", "508"))
    rng = random.Random(seed)
    # SOAK_KINDS=hold,peek runs only those kinds of cycle; SOAK_PLAN="peek:Base Address,follow:Bit Width"
    # runs those cycles in turn, to repeat a sequence a failure came after.
    kinds = os.environ.get("SOAK_KINDS", "peek,follow,hold,tour").split(",")
    plan = [step.split(":", 1) for step in os.environ.get("SOAK_PLAN", "").split(",") if step]

    if wait_for(lambda: viewable(find_windows({"Setup"}).get("Setup", [])), 30) is None:
        sys.exit("soak: the main window did not appear")
    help_title = "Instructions for Settings utility"
    if wait_for(lambda: viewable(find_windows({help_title}).get(help_title, [])), 30) is None:
        sys.exit("soak: the help window did not appear")
    time.sleep(0.5)
    key("Return")
    windows = {}

    def option_windows(title):
        if not windows.get(title):
            windows.update(find_windows(set(TITLES)))
        return windows.get(title, [])

    def shown(title):
        return viewable(option_windows(title))

    if wait_for(lambda: shown("Base Address"), 10) is None:
        sys.exit("soak: Start did not open Base Address")
    main = find_windows({"Setup"})["Setup"][0]
    sx, sy, sw, sh = client_rect(main)
    board_x = sx + (sw + 8 - 600) // 2
    board_y = sy + 20 + (sh - 20 + 47 - 207) // 2
    park = (5, board_y + 260)

    def shown_rect(title):
        return next((client_rect(w) for w in option_windows(title) if viewable([w])), None)

    def button(title, which):
        rect = shown_rect(title)
        if rect is None:
            return park
        wx, wy, ww, wh = rect
        return (wx + ww // 2, wy + wh - 44 + 12) if which == "next" else (wx + ww - 64 + 29, wy + wh - 44 + 12)

    click(*button("Base Address", "done"))
    wait_for(lambda: not shown("Base Address"))
    opens, closes, failures, unsteady = [], [], [], []
    rss_start = rss_kib(pid)
    rss_marks = []

    def state():
        """What the failure looked like: the pointer, what lies under it, the option windows shown, the
        window with the keyboard and whether a menu is open."""
        place, names, _ = under_pointer()
        windows.update(find_windows(set(TITLES)))
        open_now = [f"{t}@{shown_rect(t)}" for t in TITLES if shown(t)]
        focus, revert = Window(), ctypes.c_int()
        x11.XGetInputFocus(display, ctypes.byref(focus), ctypes.byref(revert))
        return (f"pointer {place} over {names or ['root']}; open {open_now or 'none'};"
                f" keyboard in {name_of(focus.value) or hex(focus.value)}; {len(popup_menus())} menus open")

    def history(title, span=0.5):
        """How the window's map state and place went on after a surprise."""
        if not os.environ.get("SOAK_LOG"):
            return ""
        seen, start = [], time.perf_counter()
        while time.perf_counter() - start < span:
            x11.XSync(display, 0)
            # The parent tells a window framed again by the window manager.
            now = (shown(title), shown_rect(title), [hex(parent_of(w) or 0) for w in option_windows(title)])
            if not seen or seen[-1][1] != now:
                seen.append((round((time.perf_counter() - start) * 1000), now))
            time.sleep(0.001)
        return f" [then: {seen}]"

    def fail(cycle, what):
        failures.append(f"cycle {cycle} ({kind}, after {previous}): {what}")
        if os.environ.get("SOAK_LOG"):
            print(f"FAIL {failures[-1]} | {state()}", flush=True)
        if os.environ.get("SOAK_SHOTS"):
            subprocess.run(["import", "-window", "root", f"{os.environ['SOAK_SHOTS']}/fail{cycle}.png"], check=False)
        # Put things back for the next cycle.
        for title in TITLES:
            if shown(title):
                click(*button(title, "done"))
                wait_for(lambda: not shown(title), 1)
        move(*park)

    def open_by(cycle, title, action, how="hover"):
        action()
        took = wait_for(lambda: shown(title))
        if took is None:
            late = wait_for(lambda: shown(title), 5)
            fail(cycle, f"{how}: {title} did not open" + (f" within 3 s (it did {late + 3:.1f} s after)" if late else ""))
            return False
        opens.append(took)
        return True

    def close_by(cycle, title, action):
        action()
        took = wait_for(lambda: not shown(title))
        if took is None:
            fail(cycle, f"{title} did not close")
            return False
        closes.append(took)
        return True

    def hover_open(cycle, title, circle):
        """The client rectangle of the window a hover opened, or None."""
        if not open_by(cycle, title, lambda: move(*circle)):
            return None
        # The window manager may frame a window again, or place it, just
        # after it is mapped: follow the window where it settles, and count
        # such a blink or jump apart from failures.
        first = shown_rect(title)
        frames = [parent_of(w) for w in option_windows(title)]
        rect, since = first, time.perf_counter()
        while time.perf_counter() - since < 0.3:
            time.sleep(0.03)
            x11.XSync(display, 0)
            now = shown_rect(title)
            if now == rect and now is not None:
                break
            rect = now
        if rect is None:
            fail(cycle, f"{title} closed by itself" + history(title))
            return None
        if first != rect:
            reframed = frames != [parent_of(w) for w in option_windows(title)]
            unsteady.append(f"cycle {cycle} ({kind}, after {previous}): {title} mapped at {first}, settled at {rect}"
                            + (", in a new frame" if reframed else ", in the same frame"))
            if os.environ.get("SOAK_LOG"):
                print(f"UNSTEADY {unsteady[-1]}", flush=True)
        return rect

    started = time.perf_counter()
    kind = previous = "start"
    for cycle in range(1, cycles + 1):
        previous = kind
        kind = rng.choice(kinds)
        title = rng.choice(TITLES)
        if plan:
            kind, title = plan[(cycle - 1) % len(plan)]
        cx, cy = CIRCLES[title]
        circle = (board_x + cx, board_y + cy)
        move(*park)
        if kind == "peek":
            if open_by(cycle, title, lambda: move(*circle)):
                close_by(cycle, title, lambda: move(*park))
        elif kind == "follow":
            if (rect := hover_open(cycle, title, circle)) is not None:
                wx, wy, ww, wh = rect
                move(wx + ww // 2, wy + wh // 2)
                time.sleep(0.05)
                # Out through the title bar, onto what lies above it (or, at
                # the top of the screen, beside it).
                for y in range(wy + wh // 2, max(0, wy - 12), -6):
                    move(wx + ww // 2, y)
                    time.sleep(0.002)
                away = (wx + ww // 2, wy - 40) if wy >= 40 else (wx + ww + 40, max(0, wy - 12))
                close_by(cycle, title, lambda: move(*away))
        elif kind == "hold":
            if (rect := hover_open(cycle, title, circle)) is not None:
                wx, wy, ww, wh = rect
                if wx - 8 <= circle[0] < wx + ww + 8 and wy - 30 <= circle[1] < wy + wh + 8:
                    # The window stands over its own circle: no click reaches it.
                    close_by(cycle, title, lambda: move(*park))
                    continue
                # What the click will fall on: a window placed late may
                # have come over the circle since it settled.
                x11.XSync(display, 0)
                below = under_pointer()[1]
                before = shown_rect(title)
                click(*circle)
                time.sleep(0.05)
                move(*park)
                time.sleep(0.1)
                if shown(title):
                    close_by(cycle, title, lambda: click(*button(title, "done")))
                else:
                    fail(cycle, f"{title} did not stay open when held (the click fell on {below or ['root']},"
                                f" the window stood at {before}, settled at {rect})" + history(title, 2.0))
        else:
            start = TITLES.index(title)
            def by_menu():
                # The Settings menu of the menu bar, then the item's letter.
                move(sx + 70, sy + 10)
                x11.XSync(display, 0)
                place, names, _ = under_pointer()
                if os.environ.get("SOAK_LOG") and (not names or names[-1] != "Setup"):
                    print(f"MENU cycle {cycle}: menu point {place} lies under {names}", flush=True)
                # Window managers keep windows of their own of this kind mapped (icewm
                # on the screen): only one that comes with the click is the menu.
                before = set(popup_menus())
                click(sx + 70, sy + 10)
                if wait_for(lambda: set(popup_menus()) - before, 1) is None:
                    # Typing now would reach whatever has the focus: say why.
                    print(f"soak: cycle {cycle}: the Settings menu did not open; the click fell on {names}",
                          flush=True)
                    return
                time.sleep(0.05)
                key(LETTERS[start])
            if open_by(cycle, title, by_menu, "Settings menu"):
                steps = rng.randint(1, 3)
                current = start
                for _ in range(steps):
                    following = (current + 1) % len(TITLES)
                    if not open_by(cycle, TITLES[following], lambda: click(*button(TITLES[current], "next")),
                                   f"Next from {TITLES[current]}"):
                        break
                    current = following
                else:
                    close_by(cycle, TITLES[current], lambda: click(*button(TITLES[current], "done")))
        if cycle % 1000 == 0:
            rss_marks.append((cycle, rss_kib(pid)))
            print(f"soak: {cycle} cycles, {len(failures)} failures, RSS {rss_marks[-1][1]} KiB,"
                  f" {time.perf_counter() - started:.0f} s", flush=True)
    move(*park)
    time.sleep(0.5)
    rss_end = rss_kib(pid)
    windows.update(find_windows(set(TITLES)))
    left = [t for t in TITLES if shown(t)]

    print(f"cycles: {cycles} (seed {seed})")
    print(f"failures: {len(failures)}")
    for line in failures[:50]:
        print(f"  {line}")
    print(f"unsteady windows (mapped, then gone or moved before they settled): {len(unsteady)}")
    for line in unsteady[:20]:
        print(f"  {line}")
    ms = lambda s: f"{s * 1000:.1f} ms"
    print(f"open latency: median {ms(statistics.median(opens)) if opens else '-'},"
          f" p99 {ms(percentile(opens, 0.99)) if opens else '-'} ({len(opens)} opens)")
    print(f"close latency: median {ms(statistics.median(closes)) if closes else '-'},"
          f" p99 {ms(percentile(closes, 0.99)) if closes else '-'} ({len(closes)} closes)")
    print(f"RSS: start {rss_start} KiB, end {rss_end} KiB")
    # Growth from the first thousand on: the first cycles build the windows.
    if len(rss_marks) >= 2:
        (c0, r0), (c1, r1) = rss_marks[0], rss_marks[-1]
        print(f"growth: {(r1 - r0) * 1000 / (c1 - c0):.1f} KiB per 1,000 cycles (cycles {c0} to {c1})")
    else:
        print(f"growth: {(rss_end - rss_start) * 1000 / max(1, cycles):.1f} KiB per 1,000 cycles (whole run)")
    print(f"windows left open: {len(left)} {left if left else ''}")
    return 1 if failures or left else 0


if __name__ == "__main__":
    sys.exit(main())
