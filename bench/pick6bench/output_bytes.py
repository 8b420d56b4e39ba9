"""Measure 1: bytes written per step of a scripted session, against the lower
bound from the screens, on a terminal with bce and on one without; beside
pick6, an ncurses program drawing the same screens for the same keys. The
screens are checked against what the program must show, the rows against
pick6's generator, and the emulator cross-checked with tmux."""

import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

from .bound import lower_bound, resent
from .bound_check import best_render, self_check
from .peer import MODES, build_peer
from .screen import (BLACK, BLUE, COLS, PROMPT_KEEP, PROMPT_UPPER, RANGE_LINE, ROWS,
                     SCREEN_FULL, SIGN_OFF, SOFTWARE_LINE, TITLE, UPPER, VERSION, WHITE,
                     WINDOW_TITLE,
                     pick_row_text, picks)
from .session import Session, child_env, proc_io, settle
from .terminal import Terminal
from .terminfo import TERMS, capabilities

# The steps at which the programs read the clock for a seed.
SEEDING = ("range wait key", "message key (new screen)")


def script_session():
    """(label, key) steps of the scripted session; None for the start."""
    steps = [("start screen", None), ("key 4", b"4"), ("key 9", b"9"),
             ("Enter (range line)", b"\r"), ("range wait key", b" ")]
    kept = 1  # the range wait key brings row 1 up
    reject_at = 10
    row = 1
    while kept <= 20:
        if row == reject_at:
            steps.append(("N rejects row %d" % row, b"n"))
            reject_at = None
            continue
        if kept == 20:
            steps.append(("keep row 20 (message)", b" "))
        else:
            steps.append(("keep row %d" % row, b" "))
        kept += 1
        row += 1
    steps.append(("message key (new screen)", b" "))
    steps.append(("Q", b"q"))
    return steps


def full_screen_step(label):
    return label in ("start screen", "message key (new screen)", "Q")


def check_screen(label, screen, term, problems, upper=UPPER, rows_coloured=ROWS):
    """What the program's screen must show at this step, cell for cell where
    the texts are fixed; finds emulator faults and renderer faults alike. A
    cell in the wrong background (an erase on a terminal without bce, say)
    is a fault. rows_coloured: the rows whose colours count."""
    def text_at(x, y, s):
        got = screen.row_text(y - 1)[x - 1:x - 1 + len(s)]
        if got != s:
            problems.append("%s: (%d,%d) shows %r, expected %r" % (label, x, y, got, s))

    def colours(fg_ok, bg_ok):
        bad = 0
        first = None
        for r in range(rows_coloured):
            for c, (ch, pen) in enumerate(screen.cells[r]):
                fg, bg = term.shown_colours(pen)
                if bg not in bg_ok or (ch != " " and fg not in fg_ok):
                    bad += 1
                    if first is None:
                        first = "(%d,%d) fg %s bg %s" % (c + 1, r + 1, fg, bg)
        if bad:
            problems.append("%s: %d cells not in the expected colours, the first %s"
                            % (label, bad, first))

    def cursor(x, y):
        if (screen.x + 1, screen.y + 1) != (x, y):
            problems.append("%s: cursor at (%d,%d), expected (%d,%d)"
                            % (label, screen.x + 1, screen.y + 1, x, y))

    if label == "start screen":
        text_at(23, 2, TITLE)
        text_at(29, 5, VERSION)
        text_at(20, 7, PROMPT_UPPER)
        cursor(59, 7)
        colours({WHITE}, {BLUE})
    elif label.startswith("Enter"):
        text_at(14, 7, SOFTWARE_LINE)
        text_at(8, 8, RANGE_LINE % upper)
        colours({WHITE}, {BLUE})
    elif label == "Q":
        text_at(6, 2, SIGN_OFF)
        colours({WHITE, 7, None}, {BLACK, None})
    elif label.startswith(("range", "keep", "N", "message key")):
        text_at(24, 1, WINDOW_TITLE % upper)
        msg = label.endswith("(message)")
        text_at(7, 25, SCREEN_FULL if msg else PROMPT_KEEP)
        cursor(7 + len(SCREEN_FULL) if msg else 75, 25)
        colours({WHITE}, {BLUE})
        pat = re.compile(r"^ {14}([ \d]\d)(?:   -   ([ \d]\d)){5}")
        for r in range(3, 23):
            line = screen.row_text(r - 1)
            if not line.strip():
                continue
            nums = [int(v) for v in re.findall(r"\d+", line)]
            if not pat.match(line) or line[61:].strip() or len(nums) != 6 \
                    or nums != sorted(set(nums)) or not all(1 <= v <= upper for v in nums):
                problems.append("%s: row %d is not a pick: %r" % (label, r, line.rstrip()))
        for r in (2, 23, 24):
            if screen.row_text(r - 1).strip():
                problems.append("%s: row %d not blank" % (label, r))


class PickTracker:
    """Which draw of the generator each pick row must show, and the seeds that
    give every row seen since the last seeding: the rows must be pick6's
    generator's, digit for digit."""

    def __init__(self):
        self.rows = {}       # screen row (0-based) -> draw number
        self.draws = 0
        self.row = None
        self.candidates = []
        self.seeds = []      # the seed found for each screen of picks
        self.failed = False

    def step(self, label, t_send, t_done, screen, problems, who):
        if label in SEEDING:
            if self.candidates:
                self.seeds.append(self.candidates[0])
            self.candidates = list(range(math.floor(t_send) - 1, math.floor(t_done) + 2))
            self.rows, self.row, self.draws = {2: 0}, 2, 1
        elif label.startswith("keep") and not label.endswith("(message)"):
            self.row += 1
            self.rows[self.row] = self.draws
            self.draws += 1
        elif label.startswith("N rejects"):
            self.rows[self.row] = self.draws
            self.draws += 1
        else:
            return
        if self.failed:
            return
        ok = []
        for seed in self.candidates:
            drawn = picks(seed, UPPER, self.draws)
            if all(screen.row_text(r).rstrip() == pick_row_text(drawn[d])
                   for r, d in self.rows.items()):
                ok.append(seed)
        self.candidates = ok
        if not ok:
            self.failed = True
            problems.append("%s, %s: the rows are not pick6's generator's for any seed read "
                            "in the step's seconds" % (who, label))

    def found(self):
        return self.seeds + self.candidates[:1]


@dataclass
class Program:
    """One program of the lockstep run, with its pty, emulator and records."""
    name: str
    column: str
    argv: list
    term: Terminal
    session: Session = None
    rows: list = field(default_factory=list)
    marks: list = field(default_factory=list)
    shown: list = field(default_factory=list)
    states: list = field(default_factory=list)  # (before, after) of each step
    problems: list = field(default_factory=list)
    tracker: PickTracker = field(default_factory=PickTracker)


def away_from_second_boundary():
    """Waits, if need be, so that the next clock reading of every program
    falls in the same second."""
    frac = time.time() % 1
    if frac > 0.85:
        time.sleep(1.02 - frac)


def run_lockstep(programs, term_name, caps, pick6_blanks_caps):
    """Runs the scripted session on every program at once, a key to each and
    then each settled, so that they read the clock in the same second."""
    steps = script_session()
    for p in programs:
        p.session = Session(p.argv, term=term_name)
    try:
        for label, key in steps:
            if label in SEEDING:
                away_from_second_boundary()
            ctx = []
            for p in programs:
                s = p.session
                # A process's counters start at 0: the first step counts from there.
                io0 = (proc_io(s.pid) if label != "start screen" else
                       dict(rchar=0, syscr=0, syscw=0)) if s.alive() else None
                ctx.append((p.term.snapshot(), io0, len(s.out)))
            t_send = time.time()
            if key is not None:
                for p in programs:
                    if p.session.alive():
                        p.session.send(key)
            for p, (_, io0, _) in zip(programs, ctx):
                s = p.session
                if label == "Q":
                    s.wait(5.0)
                    continue
                target = io0["rchar"] + len(key) if key is not None and io0 else 0
                if s.alive() and not settle(s, s.pid, target):
                    p.problems.append("%s: the program did not come back to a key read" % label)
            t_done = time.time()
            for p, (before, io0, mark) in zip(programs, ctx):
                s = p.session
                io1 = proc_io(s.pid) if s.alive() else None
                data = bytes(s.out[mark:])
                term = p.term
                term.prints = []
                term.left_alternate = None
                term.feed(data)
                for reply in term.replies:
                    if s.alive():
                        s.send(reply)
                term.replies = []
                # A program that leaves the alternate screen showed its last
                # picture there.
                screen = term.left_alternate or term.screen()
                after = screen.state()
                bound = lower_bound(before, after, caps)
                blanks = lower_bound(before, after, pick6_blanks_caps) if p is programs[0] \
                    else None
                gaps, again, texts = resent(before, after, term.prints)
                calls = ("%d/%d" % (io1["syscr"] - io0["syscr"], io1["syscw"] - io0["syscw"])
                         if io0 and io1 else "-")
                p.rows.append(dict(label=label, written=len(data), bound=bound, blanks=blanks,
                                   gaps=gaps, again=again, texts=texts, calls=calls))
                p.marks.append(len(s.out))
                p.shown.append(screen)
                p.states.append((before, after))
                # ncurses' endwin clears the last row in the default colours
                # before it leaves the alternate screen.
                endwin = label == "Q" and p is not programs[0]
                check_screen(label, screen, term, p.problems,
                             rows_coloured=ROWS - 1 if endwin else ROWS)
                p.tracker.step(label, t_send, t_done, screen, p.problems, p.name)
                if not s.alive() and label != "Q":
                    p.problems.append("%s: the program ended (status %s)" % (label, s.status))
            if not all(p.session.alive() for p in programs) and label != "Q":
                break
    finally:
        for p in programs:
            p.session.close()


def compare_screens(programs):
    """The peers must show pick6's screens: the same text in every row and
    the cursor in the same place, step by step."""
    ref = programs[0]
    for p in programs[1:]:
        for r0, s0, s1 in zip(ref.rows, ref.shown, p.shown):
            diff = [y for y in range(ROWS) if s0.row_text(y) != s1.row_text(y)]
            if diff:
                y = diff[0]
                p.problems.append("%s: row %d is %r, pick6's %r" % (
                    r0["label"], y + 1, s1.row_text(y).rstrip(), s0.row_text(y).rstrip()))
            elif (s0.x, s0.y) != (s1.x, s1.y) and r0["label"] != "Q":
                p.problems.append("%s: cursor at (%d,%d), pick6's at (%d,%d)" % (
                    r0["label"], s1.x + 1, s1.y + 1, s0.x + 1, s0.y + 1))


def ratio(w, b):
    return "%.3f" % (w / b) if b else ("-" if not w else "inf")


def print_term_table(programs):
    pick6 = programs[0]
    peers = programs[1:]
    head = "%-26s %7s %7s %6s  %7s %6s" % ("step", "pick6", "bound", "ratio", "blanks", "ratio")
    for p in peers:
        head += "  %8s" % p.column
    head += "  %8s %7s  %s" % ("gap-fill", "re-sent", "reads/writes")
    print(head)
    for i, r in enumerate(pick6.rows):
        line = "%-26s %7d %7d %6s  %7d %6s" % (
            r["label"], r["written"], r["bound"], ratio(r["written"], r["bound"]),
            r["blanks"], ratio(r["written"], r["blanks"]))
        for p in peers:
            line += "  %8s" % (p.rows[i]["written"] if i < len(p.rows) else "-")
        line += "  %8d %7d  %s" % (r["gaps"], r["again"], r["calls"])
        print(line)

    def total(name, sl):
        rs = pick6.rows[sl]
        w = sum(r["written"] for r in rs)
        b = sum(r["bound"] for r in rs)
        e = sum(r["blanks"] for r in rs)
        line = "%-26s %7d %7d %6s  %7d %6s" % (name, w, b, ratio(w, b), e, ratio(w, e))
        for p in peers:
            line += "  %8d" % sum(r["written"] for r in p.rows[sl])
        print(line)

    total("whole session", slice(None))
    total("after the first screen", slice(1, None))
    w = sum(r["written"] for r in pick6.rows)
    for p in peers:
        n = sum(r["written"] for r in p.rows)
        print("pick6 against %s over the session: %d / %d bytes = %s"
              % (p.name, w, n, ratio(w, n)))


def report_program(p, caps, is_pick6):
    rows = p.rows
    w = sum(r["written"] for r in rows)
    b = sum(r["bound"] for r in rows)
    below = [r["label"] for r in rows if r["written"] < r["bound"]]
    fulls = [r for r in rows if full_screen_step(r["label"])]
    print("%s: %d bytes, %s x the bound of its own screens (%d); full-screen steps %s"
          % (p.name, w, ratio(w, b), b,
             ", ".join("%s %d/%d" % (r["label"].split(" (")[0], r["written"], r["bound"])
                       for r in fulls)))
    if below:
        print("  BELOW THE BOUND (the bound is wrong) at: %s" % ", ".join(below))
    if is_pick6:
        greedy(p, caps)
        later = rows[1:]
        print("  re-sent after the first screen: %d bytes of text the terminal already showed "
              "(besides %d bytes of gap fill)" % (sum(r["again"] for r in later),
                                                  sum(r["gaps"] for r in later)))
        shown = 0
        for r in later:
            if r["again"] and shown < 8:
                print("    %s: %s" % (r["label"], "; ".join(r["texts"][:3])))
                shown += 1
    s = p.session
    status = (os.waitstatus_to_exitcode(s.status) if isinstance(s.status, int) and s.status >= 0
              else s.status)
    seeds = p.tracker.found()
    print("  exit status after Q: %s; erase sequences (ED/EL/ECH): %d; seeds of its rows: %s"
          % (status, p.term.erases, ", ".join(map(str, seeds)) or "none found"))
    if p.term.unknown:
        print("  sequences the emulator ignored: %s" % ", ".join(
            "%s x%d" % kv for kv in sorted(p.term.unknown.items())))


def greedy(p, caps):
    """The bench's own greedy renderer (bound_check.py) on the same screens:
    what a plain renderer with this terminal's erases would send."""
    total, fulls, faults, below = 0, [], 0, []
    for r, (before, after) in zip(p.rows, p.states):
        n, wrong = best_render(before, after, caps)
        faults += bool(wrong)
        if n is None:
            return
        total += n
        if n < r["bound"]:
            below.append(r["label"])
        if full_screen_step(r["label"]):
            fulls.append("%s %d" % (r["label"].split(" (")[0], n))
    b = sum(r["bound"] for r in p.rows)
    print("  the bench's greedy renderer on these screens: %d bytes, %s x the bound; "
          "full-screen steps %s%s" % (total, ratio(total, b), ", ".join(fulls),
                                      "; BELOW THE BOUND at %s" % ", ".join(below) if below
                                      else ""))


def measure_output(binary, verbose, terms=TERMS):
    """Runs the scripted session on each terminal type, pick6 and its peers
    side by side, and prints each step's bytes against the bound, the totals
    and what the checks found."""
    print("== 1. Bytes written per step, against the lower bound from the screens ==")
    self_check()
    with tempfile.TemporaryDirectory() as tmp:
        peer, why = build_peer(tmp)
        if not peer:
            print("the ncurses peer was skipped: %s" % why)
        for term_name in terms:
            caps = capabilities(term_name)
            print()
            print("-- TERM=%s --" % caps.describe())
            programs = [Program("pick6", "pick6", [binary], Terminal(bce=caps.bce))]
            if peer:
                for name, column, args, colours in MODES:
                    programs.append(Program(name, column, [peer] + args, Terminal(
                        bce=caps.bce, default_colours=colours)))
            run_lockstep(programs, term_name, caps, caps.glyphs_only())
            compare_screens(programs)
            print_term_table(programs)
            problems = []
            for i, p in enumerate(programs):
                report_program(p, caps, i == 0)
                stream = bytes(p.session.out)
                cross = tmux_cross_check(stream, p.marks, p.name)
                problems += ["%s: %s" % (p.name, x) for x in p.problems + cross]
            print("emulator and screen checks: %s" % (
                "ok" if not problems else "%d problem(s)" % len(problems)))
            for x in problems[:20]:
                print("  " + x)
            if verbose:
                for p in programs:
                    sys.stdout.write("%s raw stream (first 2000 bytes): %r\n"
                                     % (p.name, bytes(p.session.out)[:2000]))
    print()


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
            emu = Terminal()
            emu.feed(stream[:end])
            path = os.path.join(tmp, "stream")
            with open(path, "wb") as f:
                f.write(stream[:end])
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
            except (subprocess.SubprocessError, OSError) as e:
                print("  tmux cross-check failed to run: %s" % e)
                return []
            finally:
                subprocess.run(base + ["kill-server"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
            lines = cap.split("\n")[:ROWS]
            lines += [""] * (ROWS - len(lines))
            for y in range(ROWS):
                if lines[y].rstrip() != emu.row_text(y).rstrip():
                    problems.append("tmux %s row %d: tmux %r, emulator %r"
                                    % (name, y + 1, lines[y].rstrip(), emu.row_text(y).rstrip()))
            if pos and [int(v) for v in pos] != [emu.x, emu.y]:
                problems.append("tmux %s cursor: tmux %s, emulator %d %d"
                                % (name, pos, emu.x, emu.y))
    print("  tmux cross-check of the emulator (%s): %s" % (
        ", ".join(c[0] for c in checks), "same text and cursor" if not problems else "differs"))
    return problems
