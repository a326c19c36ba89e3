#!/usr/bin/python3
"""Drives the running Tvn over the AT-SPI bus as a screen reader would: presses the tile named
TILE, then expects a "提示" message box whose text holds every EXPECTED piece and whose button
reads "确定" (Qt's own word, from its Chinese catalogue), and closes it with that button.
Usage: realprogram_atspi.py TILE EXPECTED... ; exit 0 when all holds, 1 otherwise."""
import os
import shutil
import subprocess
import sys
import time

import pyatspi


def find(root, test, depth=0):
    if root is None or depth > 30:
        return None
    try:
        if test(root):
            return root
        count = root.childCount
    except Exception:
        return None
    for i in range(count):
        try:
            hit = find(root.getChildAtIndex(i), test, depth + 1)
        except Exception:
            continue
        if hit is not None:
            return hit
    return None


def wait_for(what, seconds=30):
    end = time.time() + seconds
    while time.time() < end:
        hit = what()
        if hit is not None:
            return hit
        time.sleep(0.25)
    return None


def main():
    tile, expected = sys.argv[1], sys.argv[2:]
    desktop = pyatspi.Registry.getDesktop(0)
    app = wait_for(lambda: find(desktop, lambda a: a.name == "Tvn" and a.getRoleName() == "application", 0))
    if app is None:
        print("no application Tvn on the bus")
        return 1
    item = wait_for(lambda: find(app, lambda a: a.name == tile and a.getRoleName() == "list item"))
    if item is None:
        print(f"no tile {tile!r}")
        return 1
    item.queryAction().doAction(0)
    box = wait_for(lambda: find(app, lambda a: a.getRoleName() == "alert" and a.name == "提示"))
    if box is None:
        print(f"pressing {tile!r} showed no message")
        return 1
    label = find(box, lambda a: a.getRoleName() == "label" and bool(a.name))
    text = label.name if label is not None else ""
    missing = [piece for piece in expected if piece not in text]
    button = find(box, lambda a: a.getRoleName() == "push button")
    word = button.name if button is not None else ""
    print(f"message {text!r}, button {word!r}")
    if missing or word != "确定":
        print(f"missing {missing!r}" if missing else "the button is not Chinese")
        return 1
    shots = os.environ.get("TVN_SCREENSHOT_DIR")
    if shots and shutil.which("import"):
        os.makedirs(shots, exist_ok=True)
        subprocess.run(["import", "-window", "root",
                        os.path.join(shots, "real-program-missing-tile.png")], check=False)
    button.queryAction().doAction(0)
    return 0


if __name__ == "__main__":
    sys.exit(main())
