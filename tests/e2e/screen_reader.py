"""What a screen reader hears from Settings, read through AT-SPI as one reads it.

Run by screen_reader_test.sh with the program started on the accessibility
bus; takes the phase to check: "default" or "scale2"."""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

APP = "dpx508-settings"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def ok(message):
    print("ok - " + message)


def pump(seconds, until=lambda: False):
    """Lets events arrive for a while, or until the condition holds."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        try:
            if until():
                return True
        except Exception:  # the tree moves under us while windows open
            pass
        time.sleep(0.05)
    return until()


def app():
    for candidate in pyatspi.Registry.getDesktop(0):
        if candidate is not None and candidate.name == APP:
            return candidate
    return None


def find(root, role, name=None):
    return pyatspi.findDescendant(
        root, lambda o: o is not None and o.getRole() == role and (name is None or o.name == name))


def find_all(root, role):
    return pyatspi.findAllDescendants(root, lambda o: o is not None and o.getRole() == role)


def frame(name):
    """The showing window of that name, waiting for it."""
    result = []

    def there():
        a = app()
        if a is None:
            return False
        for f in a:
            if f is not None and f.name == name and f.getState().contains(pyatspi.STATE_SHOWING):
                result.append(f)
                return True
        return False

    if not pump(20, there):
        fail("no window named %r on the accessibility bus" % name)
    return result[0]


def extents(obj):
    e = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def mapped_window(window_name, timeout=10.0):
    """The X window of that name once the X server shows it: the
    accessibility bus may tell of a window before it is mapped."""
    end = time.monotonic() + timeout
    while True:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % window_name],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        if time.monotonic() > end:
            sys.exit("FAIL: %s was not mapped within %.0f s" % (window_name, timeout))
        time.sleep(0.1)


def activate(window_name):
    xdotool("windowactivate", "--sync", mapped_window(window_name))


def client_of(window_name):
    """The window's client area as the X server has it: x, y, width, height."""
    wid = mapped_window(window_name)
    info = subprocess.run(["xwininfo", "-id", wid], check=True, capture_output=True, text=True).stdout
    fields = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        fields[key] = value.strip()
    return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
            int(fields["Width"]), int(fields["Height"]))


class Heard:
    """The events a screen reader would get, as (type, source name, role)."""

    def __init__(self, *types):
        self.events = []
        pyatspi.Registry.registerEventListener(self.on_event, *types)

    def on_event(self, event):
        try:
            self.events.append((event.type, event.source.name, event.source.getRole()))
        except Exception:
            pass

    def any(self, prefix, role):
        return any(t.startswith(prefix) and r == role for t, _, r in self.events)


def start_help_window():
    frame("Instructions for Settings utility")
    activate("Instructions for Settings utility")
    xdotool("key", "Return")


def default_phase():
    start_help_window()
    base = frame("Base Address")

    # The status bar reads the clash that the window found as it opened.
    bar = find(base, pyatspi.ROLE_STATUS_BAR)
    if bar is None:
        fail("the Base Address window has no status bar")
    if not pump(10, lambda: "overlaps" in bar.name):
        fail("the status bar's name is %r, not the clash of 200-20F with the fixture's game port" % bar.name)
    text = bar.queryText()
    if text.getText(0, -1) != bar.name:
        fail("the status bar's text %r is not its name %r" % (text.getText(0, -1), bar.name))
    ok("the status bar reads %r as name and text" % bar.name)

    # A new clash is announced: the bar's name and text change, with events.
    heard = Heard("object:property-change:accessible-name", "object:text-changed")
    edit = find(base, pyatspi.ROLE_TEXT, "Base address")
    x, y, w, h = extents(edit)
    activate("Base Address")
    xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
    xdotool("key", "ctrl+a", "BackSpace")
    xdotool("key", "--delay", "80", "3", "f", "0", "Return")
    # The window shows the shorter wording; a screen reader reads it whole.
    if not pump(10, lambda: bar.name.startswith("3F0") and "serial" in bar.name
                and bar.name.endswith("the nearest free base address is 3E0")):
        fail("after 3F0 the status bar says %r" % bar.name)
    if not pump(5, lambda: heard.any("object:property-change:accessible-name", pyatspi.ROLE_STATUS_BAR)
                and heard.any("object:text-changed", pyatspi.ROLE_STATUS_BAR)):
        fail("no name and text change of the status bar was sent: %r" % heard.events)
    if bar.queryText().getText(0, -1) != bar.name:
        fail("the status bar's text does not follow its name")
    ok("3F0 is announced: %r" % bar.name)

    # The circles are told apart by what they mark on the board.
    setup = frame("Setup")
    board = find(setup, pyatspi.ROLE_PANEL, "DPX-508 card")
    names = [c.name for c in find_all(board, pyatspi.ROLE_PUSH_BUTTON)]
    if len(names) != 15 or len(set(names)) != 15:
        fail("the circles' names are not 15 distinct ones: %r" % names)
    for expected in ("Interrupt Enabling, JP4", "Pull Up/Down, RN5", "IRQ Level, JP10"):
        if expected not in names:
            fail("no circle is named %r: %r" % (expected, names))
    ok("15 circles with distinct names")

    # A jumper is a check box: Space checks it, and its name stays.
    circle = find(board, pyatspi.ROLE_PUSH_BUTTON, "IRQ Level, JP9")
    circle.queryAction().doAction(0)
    irq = frame("IRQ Level")
    # The window opens on its option's panel, which a screen reader names.
    if not pump(5, lambda: find(irq, pyatspi.ROLE_PANEL, "IRQ Level") is not None):
        fail("the IRQ Level window has no panel named after its option: %r"
             % [(p.name, p.getRole()) for p in find_all(irq, pyatspi.ROLE_PANEL)])
    ok("the IRQ Level window's option panel is named 'IRQ Level'")
    jumper = find(irq, pyatspi.ROLE_CHECK_BOX, "IRQ 15 jumper")
    if jumper is None:
        fail("the IRQ 15 jumper is no check box")
    if jumper.getState().contains(pyatspi.STATE_CHECKED):
        fail("the IRQ 15 jumper reads checked before anything was done")
    actions = jumper.queryAction()
    if [actions.getName(i) for i in range(actions.nActions)] != ["Toggle"]:
        fail("the jumper's actions are %r" % [actions.getName(i) for i in range(actions.nActions)])
    heard = Heard("object:state-changed:checked")
    # The list first, then Tab to the first jumper.
    lst = find(irq, pyatspi.ROLE_COMBO_BOX, "IRQ level")
    if lst is None:
        fail("no list named by its label 'IRQ level'")
    activate("IRQ Level")
    x, y, w, h = extents(lst)
    xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
    time.sleep(0.3)
    xdotool("key", "Escape")
    xdotool("key", "Tab")
    if not pump(5, lambda: jumper.getState().contains(pyatspi.STATE_FOCUSED)):
        fail("Tab from the list did not focus the IRQ 15 jumper")
    xdotool("key", "space")
    if not pump(5, lambda: jumper.getState().contains(pyatspi.STATE_CHECKED)):
        fail("Space did not check the IRQ 15 jumper")
    if jumper.name != "IRQ 15 jumper":
        fail("the jumper's name changed to %r" % jumper.name)
    if not pump(5, lambda: heard.any("object:state-changed:checked", pyatspi.ROLE_CHECK_BOX)):
        fail("no checked-state change was sent")
    ok("Space checks the IRQ 15 jumper, its name stays and the change is sent")

    # The list is a selection: a tool selects an item as the user chooses
    # it, the jumpers and the status bar follow, the change is announced and
    # the selection reads it back. One item stays chosen: a tool cannot
    # choose none or all, nor the edit field.
    if not pump(5, lambda: any(c.getState().contains(pyatspi.STATE_SELECTED) and c.name == "IRQ15" for c in lst)):
        fail("the list's selected item is not IRQ15")
    # The toolkit tells of a list's new choice to tools that follow values
    # too, as screen readers do.
    heard = Heard("object:selection-changed", "object:property-change:accessible-value")
    pump(1)  # the program learns that someone listens
    selection = lst.querySelection()
    if not selection.selectChild(3):
        fail("the list refused to select its child 3")
    irq4 = lst.getChildAtIndex(3)
    four = find(irq, pyatspi.ROLE_CHECK_BOX, "IRQ 4 jumper")
    if not pump(5, lambda: four.getState().contains(pyatspi.STATE_CHECKED)
                and not jumper.getState().contains(pyatspi.STATE_CHECKED)):
        fail("selecting %s did not move the shunt from IRQ 15 to IRQ 4" % irq4.name)
    irq_bar = find(irq, pyatspi.ROLE_STATUS_BAR)
    if not pump(5, lambda: irq_bar.name.startswith("IRQ4 is in use")):
        fail("after selecting IRQ4 the status bar says %r" % irq_bar.name)
    chosen = selection.getSelectedChild(0)
    if (irq4.name, getattr(chosen, "name", None), selection.nSelectedChildren) != ("IRQ4", "IRQ4", 1):
        fail("child 3 is %r, the selection reads back %r of %d"
             % (irq4.name, getattr(chosen, "name", None), selection.nSelectedChildren))
    if not pump(5, lambda: heard.any("object:selection-changed", pyatspi.ROLE_COMBO_BOX)):
        fail("no selection change of the list was sent: %r" % heard.events)
    if (selection.clearSelection() or selection.selectAll() or selection.deselectChild(3)
            or selection.selectChild(lst.childCount - 1)):
        fail("the list let a tool choose none, all or its edit field")
    if not selection.isChildSelected(3) or selection.isChildSelected(0):
        fail("the refused requests changed the choice")
    ok("selecting child 3 chooses IRQ4, closes its jumper and the status bar says %r" % irq_bar.name)

    # An item's action chooses it too.
    irq12 = find(lst, pyatspi.ROLE_LIST_ITEM, "IRQ12")
    irq12.queryAction().doAction(0)
    twelve = find(irq, pyatspi.ROLE_CHECK_BOX, "IRQ 12 jumper")
    if not pump(5, lambda: twelve.getState().contains(pyatspi.STATE_CHECKED)
                and not four.getState().contains(pyatspi.STATE_CHECKED)
                and irq12.getState().contains(pyatspi.STATE_SELECTED)):
        fail("the IRQ12 item's action did not choose IRQ12")
    if not pump(5, lambda: irq_bar.name.startswith("IRQ12 is in use")):
        fail("after IRQ12 the status bar says %r" % irq_bar.name)
    ok("the IRQ12 item chooses IRQ12 and the status bar says %r" % irq_bar.name)


def scale2_phase():
    start_help_window()
    base = frame("Base Address")
    # The status bar spans the window's client area at its bottom, in the
    # screen's own pixels. The toolkit keeps a window's place in its own
    # pixels, twice as coarse: an odd place on the screen reads one off.
    bar = find(base, pyatspi.ROLE_STATUS_BAR)
    x, y, w, h = extents(bar)
    cx, cy, cw, ch = client_of("Base Address")
    if abs(x - cx) > 1 or abs(y + h - (cy + ch)) > 1 or w != cw:
        fail("at scale 2 the status bar is reported at %r, the window's client area is %r" % ((x, y, w, h), (cx, cy, cw, ch)))
    if h != 38:
        fail("at scale 2 the status bar is %d pixels high, not 38" % h)
    ok("at scale 2 the status bar stands where the screen shows it: %r" % ((x, y, w, h),))

    # The toolkit's own widgets too: the address box and its first digit lie
    # in the window, and a click where Done is reported presses it.
    edit = find(base, pyatspi.ROLE_TEXT, "Base address")
    ex, ey, ew, eh = extents(edit)
    if not (cx <= ex and ex + ew <= cx + cw and cy <= ey and ey + eh <= cy + ch):
        fail("at scale 2 the address box is reported at %r, outside the window's client area %r" % ((ex, ey, ew, eh), (cx, cy, cw, ch)))
    digit = edit.queryText().getCharacterExtents(0, pyatspi.DESKTOP_COORDS)
    if not (ex <= digit[0] < ex + ew and ey <= digit[1] and digit[1] + digit[3] <= ey + eh):
        fail("at scale 2 the address box's first digit is reported at %r, outside the box %r" % (digit, (ex, ey, ew, eh)))
    done = find(base, pyatspi.ROLE_PUSH_BUTTON, "Done")
    dx, dy, dw, dh = extents(done)
    activate("Base Address")
    xdotool("mousemove", str(dx + dw // 2), str(dy + dh // 2), "click", "1")
    if not pump(10, lambda: not base.getState().contains(pyatspi.STATE_SHOWING)):
        fail("a click where Done is reported, %r, did not close the window" % ((dx, dy, dw, dh),))
    ok("at scale 2 the address box %r and the Done button %r stand where the screen shows them"
       % ((ex, ey, ew, eh), (dx, dy, dw, dh)))


{"default": default_phase, "scale2": scale2_phase}[sys.argv[1]]()
