"""Measure 1: bytes written per step of a scripted session, against the lower
bound from the screens; the screens checked against what the program must
show, and the emulator cross-checked with tmux."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from .bound import lower_bound, resent
from .bound_check import self_check
from .screen import (BLACK, BLUE, COLS, PROMPT_KEEP, PROMPT_UPPER, RANGE_LINE, ROWS,
                     SCREEN_FULL, SOFTWARE_LINE, TITLE, VERSION, WHITE, WINDOW_TITLE)
from .session import Session, child_env, proc_io, settle
from .terminal import BOLD, BG, FG, Terminal
from .terminfo import capabilities

TERMS = ("xterm-256color", "screen-256color")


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


def check_screen(label, term, problems, upper=49):
    """What the program's screen must show at this step, cell for cell where
    the texts are fixed; finds emulator faults and renderer faults alike."""
    def text_at(x, y, s):
        got = term.row_text(y - 1)[x - 1:x - 1 + len(s)]
        if got != s:
            problems.append("%s: (%d,%d) shows %r, expected %r" % (label, x, y, got, s))

    def colours(fg_ok, bg_ok):
        bad = 0
        for r in range(ROWS):
            for ch, pen in term.cells[r]:
                fg = pen[FG] if not pen[BOLD] or pen[FG] is None or pen[FG] >= 8 else pen[FG] + 8
                if pen[BG] not in bg_ok or (ch != " " and fg not in fg_ok):
                    bad += 1
        if bad:
            problems.append("%s: %d cells not in the expected colours" % (label, bad))

    def cursor(x, y):
        if (term.x + 1, term.y + 1) != (x, y):
            problems.append("%s: cursor at (%d,%d), expected (%d,%d)"
                            % (label, term.x + 1, term.y + 1, x, y))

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
        text_at(6, 2, TITLE)
        colours({WHITE, 7, None}, {BLACK, None})
    elif label.startswith(("range", "keep", "N", "message key")):
        text_at(24, 1, WINDOW_TITLE % upper)
        msg = label.endswith("(message)")
        text_at(7, 25, SCREEN_FULL if msg else PROMPT_KEEP)
        cursor(7 + len(SCREEN_FULL) if msg else 75, 25)
        colours({WHITE}, {BLUE})
        pat = re.compile(r"^ {14}([ \d]\d)(?:   -   ([ \d]\d)){5}")
        for r in range(3, 23):
            line = term.row_text(r - 1)
            if not line.strip():
                continue
            nums = [int(v) for v in re.findall(r"\d+", line)]
            if not pat.match(line) or line[61:].strip() or len(nums) != 6 \
                    or nums != sorted(set(nums)) or not all(1 <= v <= upper for v in nums):
                problems.append("%s: row %d is not a pick: %r" % (label, r, line.rstrip()))
        for r in (2, 23, 24):
            if term.row_text(r - 1).strip():
                problems.append("%s: row %d not blank" % (label, r))


def measure_output(binary, verbose):
    """Runs the scripted session and prints each step's bytes against its bounds,
    then the totals and what the checks found."""
    print("== 1. Bytes written per step, against the lower bound from the screens ==")
    self_check()
    caps = capabilities(TERMS[0])
    print(caps.describe())
    term = Terminal(bce=caps.bce)
    s = Session([binary])
    steps = script_session()
    rows = []
    problems = []
    stream_marks = []
    try:
        for label, key in steps:
            before = term.snapshot()
            io0 = proc_io(s.pid) if s.alive() else None
            mark = len(s.out)
            if key is not None:
                target = io0["rchar"] + len(key)
                s.send(key)
            else:
                target = 0
            ok = settle(s, s.pid, target) if label != "Q" else (s.wait(5.0) is not None)
            if label != "Q" and not ok:
                problems.append("%s: the program did not come back to a key read" % label)
            io1 = proc_io(s.pid) if s.alive() else None
            data = bytes(s.out[mark:])
            term.prints = []
            term.feed(data)
            for reply in term.replies:
                s.send(reply)
            term.replies = []
            after = term.snapshot()
            bound = lower_bound(before, after, caps)
            bound_ed = lower_bound(before, after, caps.glyphs_only())
            gaps, again, texts = resent(before, after, term.prints)
            calls = ("%d/%d" % (io1["syscr"] - io0["syscr"], io1["syscw"] - io0["syscw"])
                     if io0 and io1 else "-")
            rows.append(dict(label=label, written=len(data), bound=bound, bound_ed=bound_ed,
                             gaps=gaps, again=again, texts=texts, calls=calls))
            stream_marks.append(len(s.out))
            check_screen(label, term, problems)
            if not s.alive() and label != "Q":
                problems.append("%s: the program ended (status %s)" % (label, s.status))
                break
    finally:
        s.close()
    stream = bytes(s.out)

    def ratio(w, b):
        return "%.3f" % (w / b) if b else ("-" if not w else "inf")

    print("%-26s %7s %7s %6s  %9s %6s  %8s %7s  %s" % (
        "step", "written", "bound", "ratio", "blanks", "ratio", "gap-fill", "re-sent",
        "reads/writes"))
    for r in rows:
        print("%-26s %7d %7d %6s  %9d %6s  %8d %7d  %s" % (
            r["label"], r["written"], r["bound"], ratio(r["written"], r["bound"]),
            r["bound_ed"], ratio(r["written"], r["bound_ed"]), r["gaps"], r["again"], r["calls"]))

    def total(name, rs):
        w = sum(r["written"] for r in rs)
        b = sum(r["bound"] for r in rs)
        e = sum(r["bound_ed"] for r in rs)
        print("%-26s %7d %7d %6s  %9d %6s" % (name, w, b, ratio(w, b), e, ratio(w, e)))

    total("whole session", rows)
    later = rows[1:]
    total("after the first screen", later)
    print("re-sent after the first screen: %d bytes of text the terminal already showed "
          "(besides %d bytes of gap fill)" % (sum(r["again"] for r in later),
                                              sum(r["gaps"] for r in later)))
    shown = 0
    for r in later:
        if r["again"] and shown < 8:
            print("  %s: %s" % (r["label"], "; ".join(r["texts"][:3])))
            shown += 1
    print("exit status after Q: %s" % (
        os.waitstatus_to_exitcode(s.status) if isinstance(s.status, int) and s.status >= 0
        else s.status))
    if term.erases:
        print("erase sequences (ED/EL/ECH) used: %d" % term.erases)
    if term.unknown:
        print("sequences the emulator ignored: %s" % ", ".join(
            "%s x%d" % kv for kv in sorted(term.unknown.items())))
    cross = tmux_cross_check(stream, stream_marks)
    if cross:
        problems.extend(cross)
    print("emulator and screen checks: %s" % ("ok" if not problems else "%d problem(s)" % len(problems)))
    for p in problems[:20]:
        print("  " + p)
    if verbose:
        sys.stdout.write("raw stream (first 2000 bytes): %r\n" % stream[:2000])
    print()


def tmux_cross_check(stream, marks):
    """Replays the captured bytes into a tmux pane and compares the text and
    the cursor with the emulator's, before the Q and at the end."""
    if not shutil.which("tmux"):
        print("tmux not found: emulator cross-check skipped")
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
                print("tmux cross-check failed to run: %s" % e)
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
    print("tmux cross-check of the emulator (%s): %s" % (
        ", ".join(c[0] for c in checks), "same text and cursor" if not problems else "differs"))
    return problems
