"""The processes the driver starts: each in a session of its own, so that
it ends with all its children, and ended by the kernel should the driver
itself die (a parent-death signal), so that no browser outlives a run."""

import ctypes
import os
import queue
import signal
import subprocess
import threading

PR_SET_PDEATHSIG = 1


def _die_with_parent():
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def start(command, env=None, read_errors=True):
    """Starts command, with its standard error readable as text lines when
    read_errors (first_line reads them), else dropped."""
    errors = subprocess.PIPE if read_errors else subprocess.DEVNULL
    return subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=errors, text=True,
                            env=env, start_new_session=True, preexec_fn=_die_with_parent)


def first_line(process, pattern, timeout):
    """The first match of pattern (a compiled regex) in the lines of the
    process's standard error, or None when it ends or the time passes; the
    rest of its output is read and dropped from then on, so that the pipe
    never fills."""
    lines = queue.Queue()

    def read():
        for line in process.stderr:
            lines.put(line)
        lines.put(None)

    threading.Thread(target=read, daemon=True).start()
    seen = []
    while True:
        try:
            line = lines.get(timeout=timeout)
        except queue.Empty:
            return None, "".join(seen[-20:])
        if line is None:
            return None, "".join(seen[-20:])
        seen.append(line)
        found = pattern.search(line)
        if found:
            return found, ""


def end(process, grace=10):
    """Ends process and every process of its session: asked first, then
    killed."""
    if process is None:
        return
    for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, 30)):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            pass
        try:
            process.wait(timeout=wait)
            break
        except subprocess.TimeoutExpired:
            continue
    # Children that the leader left behind in its session.
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
