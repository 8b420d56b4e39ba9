"""Measure 5: console writes per key of the Windows build under Wine. The
same scripted session as measure 1 is typed into pick6.exe, which runs in
Wine's console in a private tmux pane of 80 x 25 and, with
PICK6_CONSOLE_WRITES set, counts its own frames, WriteConsoleOutputW calls
and keys; the aim is one call per frame."""

import os
import re
import shutil
import subprocess
import tempfile
import time

from .script import script_session

WINE64_PLACES = ("/usr/lib/wine/wine64",)
STATS = re.compile(r"pick6: (\d+) frames, (\d+) WriteConsoleOutputW calls, (\d+) keys")


def wine64():
    """wine64 on the PATH, else where Debian keeps it, else None."""
    found = shutil.which("wine64")
    if found:
        return found
    return next((p for p in WINE64_PLACES if os.access(p, os.X_OK)), None)


def tmux(socket, *argv):
    """One tmux command on the bench's own server; its output."""
    return subprocess.run(["tmux", "-S", socket, *argv], capture_output=True, text=True, timeout=30).stdout


def wait_for(socket, text, seconds):
    """Waits until the pane shows text; whether it did."""
    end = time.time() + seconds
    while time.time() < end:
        if text in tmux(socket, "capture-pane", "-p", "-t", "bench"):
            return True
        time.sleep(0.05)
    return False


def run_session(exe, wine, prefix, tmp):
    """Types the scripted session into pick6.exe; the stats line it wrote,
    or None."""
    socket = os.path.join(tmp, "sock")
    stats = os.path.join(tmp, "stats")
    command = "WINEPREFIX=%s WINEDEBUG=-all PICK6_CONSOLE_WRITES=1 %s %s 2> %s; sleep 30" % (
        prefix, wine, exe, stats)
    tmux(socket, "-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", "-s", "bench", command)
    try:
        if not wait_for(socket, "Enter the Upper Number", 60):
            return None
        for label, key in script_session()[1:]:
            # A key at a time, each once the program has drawn the last: the
            # counts are then those of a person typing.
            tmux(socket, "send-keys", "-t", "bench", "-l", key.decode())
            time.sleep(0.15 if label != "Q" else 0.5)
        end = time.time() + 10
        while time.time() < end:
            text = open(stats).read() if os.path.exists(stats) else ""
            if STATS.search(text):
                return STATS.search(text)
            time.sleep(0.1)
        return None
    finally:
        tmux(socket, "kill-server")


def measure_wine_writes(exe):
    """Prints the frames, console writes and keys of the session under Wine."""
    print("== 5. Console writes per key of the Windows build under Wine ==")
    wine = wine64()
    if not (exe and os.path.exists(exe)) or not wine or not shutil.which("tmux"):
        print("skipped: needs pick6.exe (make windows), wine64 and tmux\n")
        return
    with tempfile.TemporaryDirectory() as tmp:
        kept = os.path.join(os.path.dirname(os.path.dirname(exe)), "build-wine", "wine-prefix")
        prefix = kept if os.path.exists(os.path.join(kept, "system.reg")) else os.path.join(tmp, "prefix")
        if prefix != kept:
            print("no kept Wine prefix (make wine-test keeps one): making one, about a quarter of a minute")
        found = run_session(exe, wine, prefix, tmp)
    if not found:
        print("the session did not finish under Wine\n")
        return
    frames, writes, keys = (int(g) for g in found.groups())
    print("%s: %d keys, %d frames, %d WriteConsoleOutputW calls: %.2f per frame, %.2f per key\n"
          % (exe, keys, frames, writes, writes / max(frames, 1), writes / max(keys, 1)))
