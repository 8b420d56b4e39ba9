"""Measure 1: bytes written per step of a scripted session, against the lower
bound from the screens, on a terminal with bce and on one without; beside
pick6, an ncurses program drawing the same screens for the same keys, run
in lockstep. The screens are checked (checks.py) and the emulator
cross-checked with tmux (tmux_check.py)."""

import os
import sys
import tempfile
import time
from dataclasses import dataclass, field

from .bound import lower_bound
from .bound_check import best_render, self_check
from .checks import PickTracker, check_screen, compare_screens
from .peer import MODES, build_peer
from .resent import resent
from .screen import ROWS
from .script import SEEDING, full_screen_step, script_session
from .session import Session, proc_io, settle
from .terminal import Terminal
from .terminfo import TERMS, capabilities
from .tmux_check import tmux_cross_check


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
    for p in programs:
        p.session = Session(p.argv, term=term_name)
    try:
        for label, key in script_session():
            if label in SEEDING:
                away_from_second_boundary()
            starts = [step_start(p, label) for p in programs]
            t_send = time.time()
            if key is not None:
                for p in programs:
                    if p.session.alive():
                        p.session.send(key)
            for p, (_, io0, _) in zip(programs, starts):
                settle_step(p, label, key, io0)
            t_done = time.time()
            for p, start in zip(programs, starts):
                record_step(p, p is programs[0], label, start, (t_send, t_done),
                            caps, pick6_blanks_caps)
            if not all(p.session.alive() for p in programs) and label != "Q":
                break
    finally:
        for p in programs:
            p.session.close()


def step_start(p, label):
    """What a step is measured from: the screen before it, the process's
    I/O counters and how much of its output came before."""
    s = p.session
    # A process's counters start at 0: the first step counts from there.
    io0 = (proc_io(s.pid) if label != "start screen" else
           dict(rchar=0, syscr=0, syscw=0)) if s.alive() else None
    return p.term.snapshot(), io0, len(s.out)


def settle_step(p, label, key, io0):
    """Waits until the program has read the key and sleeps in its next key
    read with all its output out; at Q, until it has ended."""
    s = p.session
    if label == "Q":
        s.wait(5.0)
        return
    target = io0["rchar"] + len(key) if key is not None and io0 else 0
    if s.alive() and not settle(s, s.pid, target):
        p.problems.append("%s: the program did not come back to a key read" % label)


def shown_after(p, data):
    """Feeds a step's bytes to the program's emulator, answers its queries,
    and returns the screen the step showed: for a program that leaves the
    alternate screen, its last picture there."""
    s, term = p.session, p.term
    term.prints = []
    term.left_alternate = None
    term.feed(data)
    for reply in term.replies:
        if s.alive():
            s.send(reply)
    term.replies = []
    return term.left_alternate or term.screen()


# xterm's save, set and restore of Alt as Escape (private mode 1036), which
# pick6 sends where the entry takes xterm's private modes: they change
# nothing shown, so the bound of the screens has no room for them, and they
# are counted apart.
KEYBOARD_MODES = (b"\x1b[?1036s", b"\x1b[?1036h", b"\x1b[?1036r")


def record_step(p, is_pick6, label, start, times, caps, pick6_blanks_caps):
    """A step's row of the table (bytes, bound, re-sent, system calls) and
    the checks of the screen it left."""
    before, io0, mark = start
    s = p.session
    io1 = proc_io(s.pid) if s.alive() else None
    data = bytes(s.out[mark:])
    screen = shown_after(p, data)
    after = screen.state()
    bound = lower_bound(before, after, caps)
    blanks = lower_bound(before, after, pick6_blanks_caps) if is_pick6 else None
    gaps, again, texts = resent(before, after, p.term.prints, caps.forms)
    calls = ("%d/%d" % (io1["syscr"] - io0["syscr"], io1["syscw"] - io0["syscw"])
             if io0 and io1 else "-")
    p.rows.append(dict(label=label, written=len(data), bound=bound, blanks=blanks,
                       gaps=gaps, again=again, texts=texts, calls=calls,
                       keyboard=sum(len(m) * data.count(m) for m in KEYBOARD_MODES)))
    p.marks.append(len(s.out))
    p.shown.append(screen)
    p.states.append((before, after))
    # ncurses' endwin clears the last row in the default colours before it
    # leaves the alternate screen; a type without colours shows none.
    endwin = label == "Q" and not is_pick6
    coloured = getattr(caps.forms, "colours", True)
    check_screen(label, screen, p.term, p.problems,
                 rows_coloured=0 if not coloured else ROWS - 1 if endwin else ROWS)
    p.tracker.step(label, *times, screen, p.problems, p.name)
    if not s.alive() and label != "Q":
        p.problems.append("%s: the program ended (status %s)" % (label, s.status))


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
    keyboard = sum(r.get("keyboard", 0) for r in rows)
    if keyboard:
        print("  of which %d bytes ask for Alt as Escape and give the terminal's own setting back (mode 1036), "
              "which change nothing shown: the picture's %d bytes are %s x the bound"
              % (keyboard, w - keyboard, ratio(w - keyboard, b)))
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
            print("  the bench's greedy renderer: no choice of it left the screen of %s"
                  % r["label"])
            return
        total += n
        if n < r["bound"]:
            below.append(r["label"])
        if full_screen_step(r["label"]):
            fulls.append("%s %d" % (r["label"].split(" (")[0], n))
    b = sum(r["bound"] for r in p.rows)
    print("  the bench's greedy renderer on these screens: %d bytes, %s x the bound; "
          "full-screen steps %s%s%s" % (
              total, ratio(total, b), ", ".join(fulls),
              "; BELOW THE BOUND at %s" % ", ".join(below) if below else "",
              "; at %d step(s) one of its choices LEFT ANOTHER SCREEN on the emulator"
              % faults if faults else ""))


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
            programs = [Program("pick6", "pick6", [binary],
                                Terminal(bce=caps.bce, term=term_name))]
            if peer:
                for name, column, args, colours in MODES:
                    programs.append(Program(name, column, [peer] + args, Terminal(
                        bce=caps.bce, default_colours=colours, term=term_name)))
            run_lockstep(programs, term_name, caps, caps.glyphs_only())
            compare_screens(programs)
            print_term_table(programs)
            problems = []
            for i, p in enumerate(programs):
                report_program(p, caps, i == 0)
                stream = bytes(p.session.out)
                # tmux speaks ANSI: the VT52's and the ADM-3A's codes are not its own.
                ansi = not {"vt52", "adm3a"} & p.term.features
                cross = tmux_cross_check(stream, p.marks, p.name) if ansi else []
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
