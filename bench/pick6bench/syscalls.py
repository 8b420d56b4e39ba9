"""Measure 2: system calls per key in steady state, from two strace -c runs
whose difference cancels start-up and exit."""

import os
import shutil
import tempfile
import time

from .session import Session, proc_io, settle


def strace_run(binary, keys, tmp):
    """Sends keys to binary under strace -f -c, one at a time once it waits for
    each; returns {syscall: calls, "total": calls}, or None."""
    out = os.path.join(tmp, "strace-%d.txt" % len(keys))
    s = Session(["strace", "-f", "-c", "-o", out, binary])
    try:
        # Find the traced child once it has become the binary.
        pid = None
        real = os.path.realpath(binary)
        strace_exe = os.path.realpath(shutil.which("strace"))
        end = time.time() + 10
        while time.time() < end and pid is None:
            s.pump(0.002)
            try:
                with open("/proc/%d/task/%d/children" % (s.pid, s.pid)) as f:
                    kids = [int(k) for k in f.read().split()]
                for k in kids:
                    # After the exec: the binary itself, or the interpreter
                    # of a script that is not strace any more.
                    exe = os.path.realpath("/proc/%d/exe" % k)
                    with open("/proc/%d/cmdline" % k, "rb") as f:
                        argv = f.read().split(b"\0")
                    if exe == real or (exe != strace_exe and binary.encode() in argv):
                        pid = k
            except OSError:
                pass
        if pid is None:
            print("could not find the traced program")
            return None
        settle(s, pid, 0)
        for key in keys:
            target = proc_io(pid)["rchar"] + len(key)
            s.send(key)
            if key == b"q":
                break
            if not settle(s, pid, target):
                print("  the program did not come back to a key read")
                break
        s.wait(10.0)
    finally:
        s.close()
    table = {}
    with open(out) as f:
        for line in f:
            t = line.split()
            if len(t) >= 5 and t[0][0].isdigit() and t[-1] != "total":
                table[t[-1]] = int(t[3])
            elif t and t[-1] == "total":
                table["total"] = int(t[3])
    return table


def session_keys(screens):
    """Number, Enter and range wait key, then screens of 20 keeps with one
    reject and the message key; Q at the end."""
    keys = [b"4", b"9", b"\r", b" "]
    for _ in range(screens):
        keys += [b" "] * 9 + [b"n"] + [b" "] * 11 + [b" "]
    return keys + [b"q"]


def measure_syscalls(binary, short_screens=2, long_screens=12):
    """Prints per syscall the calls per key that the long run adds to the short."""
    print("== 2. System calls per key in steady state (strace -f -c) ==")
    if not shutil.which("strace"):
        print("strace not found: skipped\n")
        return
    with tempfile.TemporaryDirectory() as tmp:
        short_keys = session_keys(short_screens)
        long_keys = session_keys(long_screens)
        a = strace_run(binary, short_keys, tmp)
        b = strace_run(binary, long_keys, tmp)
    if not a or not b:
        print("no strace figures\n")
        return
    extra = len(long_keys) - len(short_keys)
    print("runs: %d keys and %d keys (%d screens and %d screens); difference %d keys"
          % (len(short_keys), len(long_keys), short_screens, long_screens, extra))
    print("%-20s %8s %8s %10s" % ("syscall", "short", "long", "per key"))
    names = sorted(set(a) | set(b), key=lambda n: (n == "total", -(b.get(n, 0) - a.get(n, 0)), n))
    for n in names:
        d = b.get(n, 0) - a.get(n, 0)
        if d or n == "total":
            print("%-20s %8d %8d %10.3f" % (n, a.get(n, 0), b.get(n, 0), d / extra))
    polls = {n: (b.get(n, 0) - a.get(n, 0)) / extra for n in b
             if n in ("poll", "ppoll", "select", "pselect6", "epoll_wait", "epoll_pwait")}
    print("poll-like calls per key: %s" % (", ".join("%s %.3f" % kv for kv in polls.items())
                                           if polls else "none"))
    print()
