"""Measure 6: key to frame, the time from a key written to the pty until the
last byte of the frame that answers it has come out, for pick6 beside the
ncurses peer (and any other pick6 build named), keys sent to each in turn."""

import statistics
import tempfile
import time

from .peer import build_peer
from .session import Session, settle

# The keys before the timed ones: the upper number, Enter, the range line's
# wait key, which opens the picks window.
OPENING = (b"4", b"9", b"\r", b" ")


def p90(values):
    """The 90th percentile of values."""
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * 0.9))]


def timed_key(session, key):
    """Seconds from writing key until the last byte the program wrote for it
    came out of the pty, the program back in its key read; None where it
    did not come back."""
    rchar = read_so_far(session)
    seen = len(session.chunks)
    sent = time.perf_counter() - session.t0
    session.send(key)
    if not settle(session, session.pid, rchar + len(key)):
        return None
    if len(session.chunks) == seen:
        return 0.0
    return session.chunks[-1][0] - sent


def read_so_far(session):
    """The bytes the program has read, from /proc."""
    with open("/proc/%d/io" % session.pid) as f:
        for line in f:
            if line.startswith("rchar:"):
                return int(line.split(":")[1])
    return 0


def run_sessions(programs, keys, sessions):
    """Each session: every program on a pty of its own, the opening keys,
    then keys spaces (rows kept, screens turned), each key sent to every
    program in turn and timed. Returns {name: [seconds]}."""
    times = {name: [] for name, _ in programs}
    for _ in range(sessions):
        running = [(name, Session(argv)) for name, argv in programs]
        try:
            for _, s in running:
                settle(s, s.pid, 0)
                for key in OPENING:
                    target = read_so_far(s) + len(key)
                    s.send(key)
                    settle(s, s.pid, target)
            for _ in range(keys):
                for name, s in running:
                    if s.alive():
                        t = timed_key(s, b" ")
                        if t is not None:
                            times[name].append(t)
        finally:
            for _, s in running:
                s.close()
    return times


def measure_key_to_frame(binary, against, keys=60, sessions=3):
    """Prints the median and 90th percentile of each program's key to frame
    and the ratios of the medians: pick6 to the ncurses peer, and to the
    other pick6 build where one is named."""
    print("== 6. Key to frame: a key written to the frame's last byte out (%d keys x %d sessions, "
          "each key to every program in turn) ==" % (keys, sessions))
    with tempfile.TemporaryDirectory() as tmp:
        peer, why = build_peer(tmp)
        programs = [("pick6", [binary])]
        if against:
            programs.append(("against", [against]))
        if peer:
            programs.append(("ncurses pair", [peer]))
        else:
            print("the ncurses peer was skipped: %s" % why)
        times = run_sessions(programs, keys, sessions)
    for name, argv in programs:
        ts = times[name]
        if ts:
            print("%-13s median %7.1f us  p90 %7.1f us  (%d keys)  %s"
                  % (name, statistics.median(ts) * 1e6, p90(ts) * 1e6, len(ts), argv[0]))
        else:
            print("%-13s answered no key" % name)
    medians = {name: statistics.median(ts) for name, ts in times.items() if ts}
    for a, b in (("pick6", "ncurses pair"), ("against", "ncurses pair"), ("pick6", "against")):
        if a in medians and b in medians:
            print("ratio %s/%s (medians): %.2f" % (a, b, medians[a] / medians[b]))
    print()
