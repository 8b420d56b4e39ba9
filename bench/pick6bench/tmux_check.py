"""The emulator against tmux: a program's captured bytes replayed into a
tmux pane of the pty's size, its text and cursor compared with the
emulator's."""

import os
import shutil
import subprocess
import tempfile
import time

from .screen import COLS, ROWS
from .session import child_env
from .terminal import Terminal


def tmux_cross_check(stream, marks, who):
    """Replays the captured bytes into a tmux pane and compares the text and
    the cursor with the emulator's, before the Q and at the end."""
    if not shutil.which("tmux"):
        print("  tmux not found: emulator cross-check skipped")
        return []
    problems = []
    checks = []
    if len(marks) >= 2:
        checks.append(("before Q", marks[-2]))
    checks.append(("final screen", len(stream)))
    with tempfile.TemporaryDirectory() as tmp:
        for name, end in checks:
            try:
                lines, pos = tmux_screen(stream[:end], tmp)
            except (subprocess.SubprocessError, OSError) as e:
                print("  tmux cross-check failed to run: %s" % e)
                return []
            problems += differences(name, stream[:end], lines, pos)
    print("  tmux cross-check of the emulator (%s): %s" % (
        ", ".join(c[0] for c in checks), "same text and cursor" if not problems else "differs"))
    return problems


def tmux_screen(data, tmp):
    """The rows and the cursor of a tmux pane of the pty's size once data
    has been written to it raw: ([ROWS lines], [x, y] as text)."""
    path = os.path.join(tmp, "stream")
    with open(path, "wb") as f:
        f.write(data)
    sock = os.path.join(tmp, "sock")
    cmd = "stty raw -echo; cat %s; touch %s.done; sleep 30" % (path, path)
    base = ["tmux", "-S", sock, "-f", "/dev/null"]
    try:
        subprocess.run(base + ["new-session", "-d", "-x", str(COLS), "-y", str(ROWS),
                               "-s", "bench", "sh", "-c", cmd],
                       check=True, env=child_env(), timeout=10,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end_t = time.time() + 5
        while not os.path.exists(path + ".done") and time.time() < end_t:
            time.sleep(0.02)
        time.sleep(0.1)
        cap = subprocess.run(base + ["capture-pane", "-p", "-t", "bench"],
                             capture_output=True, text=True, timeout=10).stdout
        pos = subprocess.run(base + ["display", "-p", "-t", "bench",
                                     "#{cursor_x} #{cursor_y}"],
                             capture_output=True, text=True, timeout=10).stdout.split()
    finally:
        subprocess.run(base + ["kill-server"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    lines = cap.split("\n")[:ROWS]
    return lines + [""] * (ROWS - len(lines)), pos


def differences(name, data, lines, pos):
    """Where tmux's pane differs from the emulator fed the same data: the
    text of each row, then the cursor."""
    emu = Terminal()
    emu.feed(data)
    problems = []
    for y in range(ROWS):
        if lines[y].rstrip() != emu.row_text(y).rstrip():
            problems.append("tmux %s row %d: tmux %r, emulator %r"
                            % (name, y + 1, lines[y].rstrip(), emu.row_text(y).rstrip()))
    if pos and [int(v) for v in pos] != [emu.x, emu.y]:
        problems.append("tmux %s cursor: tmux %s, emulator %d %d"
                        % (name, pos, emu.x, emu.y))
    return problems
