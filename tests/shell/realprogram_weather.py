#!/usr/bin/python3
"""Drives the running Tvn over the AT-SPI bus: presses the 晴雨表 page button and expects the
weather page, which the program loads from its weather module, to show its 记录天气 button
with no message box. Exit 0 when it holds, 1 otherwise."""
import sys

import pyatspi

from realprogram_atspi import find, wait_for


def showing(accessible):
    try:
        return accessible.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def main():
    desktop = pyatspi.Registry.getDesktop(0)
    app = wait_for(lambda: find(desktop, lambda a: a.name == "Tvn" and a.getRoleName() == "application", 0))
    if app is None:
        print("no application Tvn on the bus")
        return 1
    page = wait_for(lambda: find(app, lambda a: a.name == "晴雨表" and a.getRoleName() == "push button"))
    if page is None:
        print("no 晴雨表 page button")
        return 1
    page.queryAction().doAction(0)
    record = wait_for(lambda: find(app, lambda a: a.name == "记录天气"
                                   and a.getRoleName() == "push button" and showing(a)))
    box = find(app, lambda a: a.getRoleName() == "alert")
    if box is not None:
        label = find(box, lambda a: a.getRoleName() == "label" and bool(a.name))
        print(f"a message instead of the page: {label.name if label is not None else box.name!r}")
        return 1
    if record is None:
        print("the weather page did not show")
        return 1
    print("the weather page shows 记录天气")
    return 0


if __name__ == "__main__":
    sys.exit(main())
