#!/usr/bin/python3
"""The real program started as a user starts it, on Qt's offscreen platform,
against a generated journal: it becomes ready with every record in the list
and the first one focused, holds the journal's lock while it runs, clears a
crash's leftover, and leaves nothing behind once closed.

    startup_blackbox.py MORVANTA SAMPLE_JOURNAL_PY

The program says when it is ready (MORVANTA_READY_MARK); every wait is for a
condition, bounded generously for a busy machine, never a measured time.
"""

import glob
import os
import re
import select
import subprocess
import sys
import tempfile
import time

RECORDS = 3000
BOUND_S = 240  # far beyond any start, even on a machine busy with builds
HOUR_S = 3600


def fail(message):
    sys.exit("FAIL: " + message)


def wait_for(condition, what):
    deadline = time.monotonic() + BOUND_S
    while not condition():
        if time.monotonic() > deadline:
            fail("never happened: " + what)
        time.sleep(0.05)


def read_ready_line(process):
    """The program's ready line, read as it comes; its output before it is kept for the report."""
    seen = b""
    deadline = time.monotonic() + BOUND_S
    while b"\n" not in seen.split(b"morvanta ready:", 1)[-1] or b"morvanta ready:" not in seen:
        left = deadline - time.monotonic()
        if left <= 0 or process.poll() is not None:
            fail("the program never said it was ready; its output: %r, exit: %r" % (seen, process.poll()))
        readable, _, _ = select.select([process.stdout], [], [], min(left, 1.0))
        if readable:
            chunk = os.read(process.stdout.fileno(), 4096)
            if not chunk and process.poll() is not None:
                continue
            seen += chunk
    line = seen.split(b"morvanta ready:", 1)[1].split(b"\n", 1)[0].decode("utf-8")
    return dict(re.findall(r"(\w+)=(\S*)", line)), line


def main():
    morvanta, sample = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as root:
        base = os.path.join(root, "journal")
        subprocess.run([sys.executable, sample, base, str(RECORDS)], check=True, stdout=subprocess.DEVNULL)
        data = os.path.join(base, "Data")
        old = time.time() - 2 * HOUR_S
        # A crash's leftover, old enough to be cleared; a text whose settings
        # file never came, old enough to be listed as a record of its own.
        leftover = os.path.join(data, ".morvanta-abcd1234-45000.ini.tmp")
        with open(leftover, "wb") as f:
            f.write(b"[Dream]\r\nTitle=half\r\n")
        stray = os.path.join(data, "44999.txt")
        with open(stray, "wb") as f:
            f.write("Текст без свойств".encode("utf-8"))
        for path in (leftover, stray):
            os.utime(path, (old, old))
        before = sorted(set(os.listdir(data)) - {os.path.basename(leftover)})
        home = os.path.join(root, "home")
        os.makedirs(home)

        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", MORVANTA_READY_MARK="1", HOME=home,
                   XDG_STATE_HOME=os.path.join(home, "state"), XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_RUNTIME_DIR=os.path.join(home, "runtime"))
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        process = subprocess.Popen([morvanta, "--data", base], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, env=env)
        try:
            fields, line = read_ready_line(process)
            print("ready:", line)
            if fields.get("rows") != str(RECORDS + 1):
                fail("the list shows %s rows, not the %d records and the stray text: %s"
                     % (fields.get("rows"), RECORDS, line))
            if fields.get("visible") != "1" or fields.get("listed") != "1":
                fail("the window or its list is not shown: " + line)
            if not fields.get("focused"):
                fail("no record is focused: " + line)
            if fields.get("locked") != "1":
                fail("the journal is not held: " + line)
            if not glob.glob(os.path.join(base, ".morvanta-lock-*")):
                fail("no lock file while the window runs")
            # The clean-up runs off the window's thread, after the list.
            wait_for(lambda: not os.path.exists(leftover), "the old temporary file cleared")

            process.stdin.write(b"quit\n")
            process.stdin.flush()
            try:
                code = process.wait(timeout=BOUND_S)
            except subprocess.TimeoutExpired:
                fail("the program did not close when asked")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        rest = process.stdout.read().decode("utf-8", "replace")
        if code != 0:
            fail("the program ended with %d: %s" % (code, rest))
        if glob.glob(os.path.join(base, ".morvanta-lock-*")):
            fail("the lock file stayed after the window closed")
        after = sorted(os.listdir(data))
        if after != before:
            fail("the data folder changed: gone %s, new %s"
                 % (sorted(set(before) - set(after)), sorted(set(after) - set(before))))
        # The window's own drafts folder goes with it when it kept nothing.
        drafts = glob.glob(os.path.join(env["XDG_STATE_HOME"], "Morvanta", "drafts", "*", "*"))
        if drafts:
            fail("the window left drafts behind: %s" % drafts)
    print("ok")


if __name__ == "__main__":
    main()
