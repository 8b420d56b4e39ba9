#!/usr/bin/env python3
"""probe.py DIR PICK6 [ARGUMENTS]: runs inside the emulator under test, as a
shell would run pick6. It asks the terminal for its Alt-as-Escape setting
(xterm's metaSendsEscape, DECRQM 1036) into DIR/before, runs pick6 on the
terminal with its process id in DIR/pid, its status in DIR/status
(negative: the signal it died by), and asks again into DIR/after: "1" set,
"2" reset, "0" unknown to the terminal, "none" where it gives no answer."""

import os
import select
import signal
import subprocess
import sys
import termios
import time
import tty


def write(directory, name, text):
    """Writes text to the file name in directory whole, so that whoever
    polls for it never reads it half-written."""
    path = os.path.join(directory, name)
    with open(path + ".tmp", "w") as f:
        f.write(text)
    os.rename(path + ".tmp", path)


def alt_as_escape():
    """The terminal's answer to DECRQM for private mode 1036."""
    fd = sys.stdin.fileno()
    saved = termios.tcgetattr(fd)
    tty.setraw(fd)
    try:
        os.write(sys.stdout.fileno(), b"\x1b[?1036$p")
        reply = b""
        end = time.monotonic() + 10
        while time.monotonic() < end and not reply.endswith(b"$y"):
            ready, _, _ = select.select([fd], [], [], 0.1)
            if ready:
                reply += os.read(fd, 64)
    finally:
        termios.tcsetattr(fd, termios.TCSANOW, saved)
    prefix = b"\x1b[?1036;"
    at = reply.find(prefix)
    return reply[at + len(prefix):at + len(prefix) + 1].decode() if at >= 0 else "none"


def main():
    directory, command = sys.argv[1], sys.argv[2:]
    write(directory, "before", alt_as_escape())
    # As a shell does: Ctrl-C and Ctrl-\ reach pick6, and not this process.
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    signal.signal(signal.SIGQUIT, signal.SIG_IGN)
    child = subprocess.Popen(command, restore_signals=True,
                             preexec_fn=lambda: [signal.signal(s, signal.SIG_DFL) for s in (signal.SIGINT,
                                                                                          signal.SIGQUIT)])
    write(directory, "pid", str(child.pid))
    status = child.wait()
    after = alt_as_escape()
    write(directory, "after", after)
    write(directory, "status", str(status))


if __name__ == "__main__":
    main()
