#!/usr/bin/python3
"""What a screen reader meets in Morvanta: starts the program on a display
and an accessibility bus of its own, and prints its accessible tree as
AT-SPI hands it to a screen reader: each object's role, name and
description in reading order (children in the order a screen reader walks
them), the focused object marked.

    scripts/atspi_tree.py [options] PROGRAM

    --data FOLDER       the journal to open (the program's --data)
    --records N         a made-up journal of N records in a temporary folder
    --keys "F4"         keys (xdotool names) pressed before the tree is
                        printed again; repeat for more steps
    --before A B        fails unless the object named A comes before the one
                        named B in reading order, wherever both are shown
    --focusable NAME    fails unless an object named NAME takes the focus
    --display :N        the X display to start (a free one unless given)

Nothing of the desktop's own session is used: the script runs itself again
under dbus-run-session, starts Xvfb and the AT-SPI bus for itself, and stops
everything it started when done. It fails when a shown control that takes
the focus has no name, or when a --before or --focusable check fails.

Needs (Debian): python3-pyatspi at-spi2-core dbus xvfb xdotool.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

# A table's or list's cells are summed up after the first few.
CELL_ROLES = {"table cell", "tree item", "list item", "table column header"}
MAX_CELLS = 9
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


class Node:
    """One accessible object as read at one moment, so that a tree can be
    compared with the next reading while the window settles."""

    def __init__(self, path, depth, role, name, description, focusable, focused, showing):
        self.path, self.depth, self.role = path, depth, role
        self.name, self.description = name, description
        self.focusable, self.focused, self.showing = focusable, focused, showing

    def line(self):
        text = "%s%-7s %s %r" % ("  " * self.depth, self.path, self.role, self.name)
        if self.description:
            text += " (description %r)" % self.description
        marks = [m for m, on in (("FOCUSED", self.focused), ("focusable", self.focusable),
                                 ("hidden", not self.showing)) if on]
        if marks:
            text += "  [" + ", ".join(marks) + "]"
        return text


def read_tree(pyatspi, app):
    """The application's objects depth first, which is reading order, with
    lines that sum up the cells left out."""
    nodes = []

    def walk(obj, depth, path):
        if obj is None:
            return
        states = obj.getState()
        nodes.append(Node(path, depth, obj.getRoleName(), obj.name or "", obj.description or "",
                          states.contains(pyatspi.STATE_FOCUSABLE), states.contains(pyatspi.STATE_FOCUSED),
                          states.contains(pyatspi.STATE_SHOWING)))
        count = obj.childCount
        cells = 0
        for i in range(count):
            child = obj.getChildAtIndex(i)
            if child is not None and child.getRoleName() in CELL_ROLES:
                cells += 1
                if cells > MAX_CELLS:
                    nodes.append(Node("", depth + 1, "… %d more" % (count - i), "", "", False, False, True))
                    break
            walk(child, depth + 1, "%s.%d" % (path, i))

    for i in range(app.childCount):
        walk(app.getChildAtIndex(i), 0, str(i))
    return nodes


def settled_tree(pyatspi, app, seconds=10.0):
    """Reads the tree until two readings agree: a window that just opened
    fills in its children over a few events."""
    deadline = time.monotonic() + seconds
    previous = None
    while True:
        time.sleep(0.3)
        try:
            nodes = read_tree(pyatspi, app)
        except Exception:  # an object went while it was read
            nodes = None
        lines = [n.line() for n in nodes] if nodes else None
        if lines and lines == previous or time.monotonic() > deadline:
            return nodes or []
        previous = lines


def problems(nodes, args):
    found = []
    for n in nodes:
        if n.focusable and n.showing and not n.name.strip() and n.role not in CELL_ROLES:
            found.append("%s %s takes the focus but has no name" % (n.path, n.role))
    names = [n.name for n in nodes if n.showing]
    for first, second in args.before:
        if first in names and second in names and names.index(first) > names.index(second):
            found.append("%r comes after %r in reading order" % (first, second))
    return found


def start_display(args, children):
    numbers = [args.display.lstrip(":")] if args.display else [str(n) for n in random.sample(range(200, 900), 20)]
    for number in numbers:
        # Displays other programs take by habit (:0, :99) are left alone, and
        # a number whose lock is taken, or that Xvfb cannot have, is skipped.
        if not args.display and os.path.exists("/tmp/.X%s-lock" % number):
            continue
        # No reset when the last client leaves (the probe below, the bus
        # launcher): a server resetting refuses the program's connection.
        xvfb = subprocess.Popen(["Xvfb", ":" + number, "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                                 "-noreset"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env = dict(os.environ, DISPLAY=":" + number)
        deadline = time.monotonic() + 10
        while xvfb.poll() is None and time.monotonic() < deadline:
            if subprocess.run(["xdotool", "getdisplaygeometry"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                children.append(xvfb)
                return ":" + number
            time.sleep(0.2)
        if xvfb.poll() is None:
            xvfb.kill()
            xvfb.wait()
    sys.exit("atspi_tree: Xvfb did not start")


def inner_main(args, data):
    children = []
    try:
        env = dict(os.environ, DISPLAY=start_display(args, children))
        os.environ["DISPLAY"] = env["DISPLAY"]
        children.append(subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], env=env,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env["QT_ACCESSIBILITY"] = "1"
        command = [args.program] + (["--data", data] if data else [])
        children.append(subprocess.Popen(command, env=env))

        # Imported once the bus runs, which the import would otherwise start
        # without the display; the outer run needs none of it.
        import gi

        gi.require_version("Atspi", "2.0")
        import pyatspi

        app = wait_for(lambda: find_app(pyatspi, os.path.basename(args.program)),
                       "the program on the AT-SPI bus")
        wait_for(lambda: app.childCount > 0 and app[0] is not None and app[0].childCount > 0, "its window")
        trees = [settled_tree(pyatspi, app)]
        found = report(trees[-1], "start", args)
        if args.keys:
            # No window manager hands the window the keyboard: ask X directly.
            subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Morvanta$",
                            "windowfocus", "--sync"], env=env, stdout=subprocess.DEVNULL, check=True)
        for step in args.keys:
            subprocess.run(["xdotool", "key", "--delay", "100"] + step.split(), env=env, check=True)
            trees.append(settled_tree(pyatspi, app))
            found += report(trees[-1], "after " + step, args)
        for name in args.focusable:
            if not any(n.name == name and n.focusable and n.showing for nodes in trees for n in nodes):
                found.append("nothing named %r takes the focus" % name)
        if found:
            print("\nProblems:")
            for line in dict.fromkeys(found):
                print("  " + line)
        return 1 if found else 0
    finally:
        for child in reversed(children):
            if child.poll() is None:
                child.terminate()
                try:
                    child.wait(5)
                except subprocess.TimeoutExpired:
                    child.kill()


def report(nodes, title, args):
    print("== " + title)
    for n in nodes:
        print(n.line())
    return problems(nodes, args)


def wait_for(probe, what, seconds=30.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            found = probe()
        except Exception:  # the bus or the program is still starting
            found = None
        if found:
            return found
        time.sleep(0.2)
    sys.exit("atspi_tree: gave up waiting for " + what)


def find_app(pyatspi, name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name.lower() == name.lower():
            return app
    return None


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("program")
    parser.add_argument("--display")
    parser.add_argument("--data")
    parser.add_argument("--records", type=int)
    parser.add_argument("--keys", action="append", default=[])
    parser.add_argument("--before", nargs=2, action="append", default=[])
    parser.add_argument("--focusable", action="append", default=[])
    parser.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    if args.inner:
        sys.exit(inner_main(args, args.data))
    missing = [tool for tool in ("Xvfb", "xdotool", "dbus-run-session") if not shutil.which(tool)]
    if not os.path.exists(BUS_LAUNCHER):
        missing.append(BUS_LAUNCHER)
    try:
        import gi  # noqa: F401 (only whether it is there)
    except ImportError:
        missing.append("python3-gi")
    if missing:
        sys.exit("atspi_tree: missing %s; Debian: apt-get install python3-pyatspi at-spi2-core dbus xvfb xdotool"
                 % ", ".join(missing))

    with tempfile.TemporaryDirectory(prefix="morvanta-atspi-") as scratch:
        data = os.path.abspath(args.data) if args.data else None
        if args.records is not None and not data:
            sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
            import sample_journal

            data = os.path.join(scratch, "journal")
            sample_journal.write_journal(data, args.records)
        runtime = os.path.join(scratch, "runtime")
        os.mkdir(runtime, 0o700)
        # A session bus of its own, so that no screen reader of the desktop
        # sees the program and the tree does not depend on the desktop.
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "DISPLAY", "QT_QPA_PLATFORM"):
            env.pop(name, None)
        command = ["dbus-run-session", "--", "/usr/bin/python3", os.path.abspath(__file__), "--inner"]
        command += [a for a in sys.argv[1:] if a != "--inner"]
        if data:
            command += ["--data", data]
        sys.exit(subprocess.run(command, env=env).returncode)


if __name__ == "__main__":
    main()
