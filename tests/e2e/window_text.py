"""Prints what a screen reader reads in a showing window of Settings: the
text of each of its labels, one a line, read through AT-SPI.

Takes the window's name; waits a few seconds for it to show."""

import sys
import time

import pyatspi


def window_labels(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "dpx508-settings":
            continue
        for window in app:
            if window is not None and window.name == name and window.getState().contains(pyatspi.STATE_SHOWING):
                return [label.name for label in pyatspi.findAllDescendants(
                    window, lambda o: o is not None and o.getRole() == pyatspi.ROLE_LABEL) if label.name]
    return None


deadline = time.monotonic() + 10
while time.monotonic() < deadline:
    try:
        labels = window_labels(sys.argv[1])
    except Exception:  # the tree moves under us while windows open
        labels = None
    if labels:
        print("\n".join(labels))
        sys.exit(0)
    time.sleep(0.1)
sys.exit("no showing window named %r with text on the accessibility bus" % sys.argv[1])
