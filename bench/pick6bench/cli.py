"""The command line: which binary, which measures, how many start-up runs."""

import argparse
import os
import time
import traceback

from .key_to_frame import measure_key_to_frame
from .output_bytes import measure_output
from .print_rate import measure_print
from .screen import COLS, ROWS
from .session import DEFAULT_TERM
from .startup import measure_startup
from .syscalls import measure_syscalls
from .terminfo import TERMS
from .wine_writes import measure_wine_writes

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def default_binary():
    """build-bench/pick6 or build/pick6 under the project root, the first that runs."""
    for d in ("build-bench", "build"):
        p = os.path.join(ROOT, d, "pick6")
        if os.access(p, os.X_OK):
            return p
    return os.path.join(ROOT, "build", "pick6")


def main():
    """Runs the chosen measures; returns 0 whatever they found."""
    ap = argparse.ArgumentParser(
        description="pick6 bench: output cost, system calls per key, start-up time, --print rows, the "
                    "Windows build's console writes per key, and key to frame.")
    ap.add_argument("binary", nargs="?", default=default_binary())
    ap.add_argument("--runs", type=int, default=30, help="start-up repetitions")
    ap.add_argument("--only", default="1,2,3,4,5,6", help="which measures, e.g. 1,3")
    ap.add_argument("--print-runs", type=int, default=7, help="--print repetitions")
    ap.add_argument("--verbose", action="store_true")
    ap.add_argument("--terms", default=",".join(TERMS),
                    help="measure 1's terminal types, e.g. xterm-256color,vt100,adm3a,vt52")
    ap.add_argument("--against", default=None,
                    help="another pick6 build, timed beside the first in measures 3 and 6")
    ap.add_argument("--windows", default=os.path.join(ROOT, "build-win", "pick6.exe"),
                    help="pick6.exe for measure 5 (make windows)")
    args = ap.parse_args()
    binary = os.path.abspath(args.binary)
    if not os.access(binary, os.X_OK):
        print("no program at %s: build it first (make build)" % binary)
        return 0
    terms = tuple(t for t in args.terms.split(",") if t)
    print("pick6 bench: %s on a %dx%d pty, LANG=C.UTF-8 TZ=UTC0, TERM=%s (measure 1 on %s), nproc %d, %s"
          % (binary, COLS, ROWS, DEFAULT_TERM, ", ".join(terms), os.cpu_count(), time.strftime("%Y-%m-%d %H:%M")))
    print()
    only = set(args.only.split(","))
    try:
        if "1" in only:
            measure_output(binary, args.verbose, terms)
        if "2" in only:
            measure_syscalls(binary)
        against = os.path.abspath(args.against) if args.against else None
        if "3" in only:
            measure_startup(binary, args.runs, against)
        if "4" in only:
            measure_print(binary, args.print_runs)
        if "5" in only:
            measure_wine_writes(os.path.abspath(args.windows))
        if "6" in only:
            measure_key_to_frame(binary, against)
    except Exception as e:  # a bench prints what it found; it never fails a build
        traceback.print_exc()
        print("bench stopped early: %s" % e)
    return 0
