"""Measure 3: start-up to the first complete screen, against a minimal C
program that writes the same screen in one go, linked against tinfo as
pick6 is (linkage.py)."""

import statistics
import subprocess
import tempfile
import time

from .cells import BG
from .linkage import describe, pick6_tinfo, reference_flags
from .programs import compile_program
from .screen import BLUE, COLS, PROMPT_UPPER, ROWS, TITLE, VERSION
from .session import DEFAULT_TERM, Session
from .terminal import Terminal
from .terminfo import capabilities



def first_screen_done(term):
    """The start screen complete: its texts, all blue, the cursor visible at the
    prompt's end, no sequence half-way."""
    if not term.in_ground() or not term.cursor_visible:
        return False
    if (term.x, term.y) != (58, 6):
        return False
    if term.row_text(6)[19:58] != PROMPT_UPPER or term.row_text(1)[22:58] != TITLE \
            or term.row_text(4)[28:50] != VERSION:
        return False
    return all(pen[BG] == BLUE for row in term.cells for _, pen in row)


def start_screens():
    """The start screen as a renderer may send it: every blank written out
    (as the reference does), and through terminfo on a terminal with bce
    (colours, clear, the texts, the cursor hidden meanwhile)."""
    rows = [[" "] * COLS for _ in range(ROWS)]
    for x, y, text in ((23, 2, TITLE), (29, 5, VERSION), (20, 7, PROMPT_UPPER)):
        rows[y - 1][x - 1:x - 1 + len(text)] = list(text)
    written = ("\x1b[?7l\x1b[H\x1b[97;44m" + "\r\n".join("".join(r) for r in rows)
               + "\x1b[7;59H")
    erased = ("\x1b[?25l\x1b(B\x1b[m\x1b[97m\x1b[44m\x1b[H\x1b[2J\x1b[2;23H%s\x1b[5;29H%s"
              "\x1b[7;20H%s\x1b[?12l\x1b[?25h" % (TITLE, VERSION, PROMPT_UPPER))
    return [("written out", written.encode()), ("erased, cursor hidden", erased.encode())]


def detection_check():
    """Feeds each form of the start screen a byte at a time: the detection
    must fire at the last byte and not before."""
    bce = capabilities(DEFAULT_TERM).bce
    faults = []
    for name, data in start_screens():
        term = Terminal(bce=bce, term=DEFAULT_TERM)
        fired = None
        for i in range(len(data)):
            term.feed(data[i:i + 1])
            if first_screen_done(term):
                fired = i
                break
        if fired != len(data) - 1:
            faults.append("%s: at byte %s of %d" % (name, fired, len(data)))
    print("first-screen detection on a start screen %s: %s" % (
        " and one ".join(n for n, _ in start_screens()),
        "fires at the last byte" if not faults else "WRONG (%s)" % "; ".join(faults)))


def time_to_screen(argv, bce):
    """Seconds from fork to the chunk that completes the start screen, on an
    emulator with or without bce."""
    term = Terminal(bce=bce, term=DEFAULT_TERM)
    s = Session(argv)
    try:
        end = time.time() + 10
        seen = 0
        while time.time() < end:
            s.pump(0.05)
            while seen < len(s.chunks):
                t, data = s.chunks[seen]
                seen += 1
                term.feed(data)
                if first_screen_done(term):
                    return t
            if not s.alive():
                s.pump(0.01)
                if seen == len(s.chunks):
                    return None
        return None
    finally:
        s.close()


def measure_startup(binary, runs, against=None):
    """Prints the median start-up of binary and the reference (and of the
    pick6 build against, where one is named) over runs alternated runs
    each, and their ratios."""
    print("== 3. Start-up to the first complete screen (median of %d, alternated) ==" % runs)
    detection_check()
    with tempfile.TemporaryDirectory() as tmp:
        link = pick6_tinfo(binary)
        try:
            ref, _ = compile_program("reference_screen", tmp, libs=reference_flags(link))
        except (subprocess.CalledProcessError, OSError) as e:
            print("cannot build the reference: %s\n" % e)
            return
        print("tinfo: " + describe(link, ref))
        bce = capabilities(DEFAULT_TERM).bce
        programs = [("pick6", [binary]), ("reference", [ref])] + ([("against", [against])] if against else [])
        times = {name: [] for name, _ in programs}
        for _ in range(2):  # warm the page cache for each
            for _, argv in programs:
                time_to_screen(argv, bce)
        for _ in range(runs):
            for name, argv in programs:
                t = time_to_screen(argv, bce)
                if t is not None:
                    times[name].append(t)
    for name in times:
        ts = times[name]
        if ts:
            print("%-10s median %7.3f ms  min %7.3f ms  max %7.3f ms  (%d runs)"
                  % (name, statistics.median(ts) * 1e3, min(ts) * 1e3, max(ts) * 1e3, len(ts)))
        else:
            print("%-10s never showed a complete start screen" % name)
    for a, b in (("pick6", "reference"), ("against", "reference")):
        if times.get(a) and times.get(b):
            print("ratio %s/%s (medians): %.2f" % (a, b, statistics.median(times[a]) / statistics.median(times[b])))
    print()
