"""What measure 1 checks on each program's screens: the texts, the cursor
and the colours of each step, the pick rows against pick6's generator, and
the peers' screens against pick6's."""

import math
import re

from .screen import (BLACK, BLACK_RGB, BLUE, BLUE_RGB, GREY_RGB, PROMPT_KEEP, PROMPT_UPPER, RANGE_LINE, ROWS, SCREEN_FULL,
                     SIGN_OFF, SOFTWARE_LINE, TITLE, UPPER, VERSION, WHITE, WHITE_RGB, WINDOW_TITLE,
                     pick_row_text, picks)
from .script import SEEDING


def check_screen(label, screen, term, problems, upper=UPPER, rows_coloured=ROWS):
    """What the program's screen must show at this step, cell for cell where
    the texts are fixed; finds emulator faults and renderer faults alike. A
    cell in the wrong background (an erase on a terminal without bce, say)
    is a fault. rows_coloured: the rows whose colours count. A colour may be
    its ANSI number or, under direct colour, the PC palette's RGB value."""
    white, blue = {WHITE, WHITE_RGB}, {BLUE, BLUE_RGB}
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
        colours(white, blue)
    elif label.startswith("Enter"):
        text_at(14, 7, SOFTWARE_LINE)
        text_at(8, 8, RANGE_LINE % upper)
        colours(white, blue)
    elif label == "Q":
        text_at(6, 2, SIGN_OFF)
        colours(white | {7, GREY_RGB, None}, {BLACK, BLACK_RGB, None})
    elif label.startswith(("range", "keep", "N", "message key")):
        text_at(24, 1, WINDOW_TITLE % upper)
        msg = label.endswith("(message)")
        text_at(7, 25, SCREEN_FULL if msg else PROMPT_KEEP)
        cursor(7 + len(SCREEN_FULL) if msg else 75, 25)
        colours(white, blue)
        check_pick_rows(label, screen, upper, problems)


PICK_ROW = re.compile(r"^ {14}([ \d]\d)(?:   -   ([ \d]\d)){5}")


def check_pick_rows(label, screen, upper, problems):
    """The picks window's rows 3-22: blank, or six distinct ascending numbers
    in 1-upper in columns 15-61; rows 2, 23 and 24 blank. The generator's
    own rows are PickTracker's to check."""
    for r in range(3, 23):
        line = screen.row_text(r - 1)
        if not line.strip():
            continue
        nums = [int(v) for v in re.findall(r"\d+", line)]
        if not PICK_ROW.match(line) or line[61:].strip() or len(nums) != 6 \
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
        """Follows a step: a seeding step starts a screen of draws, with the
        seconds around the key as candidate seeds; a keep or a reject adds a
        draw; then only the seeds that give every row shown so far stay."""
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
        """The seed of each screen of picks, for the report."""
        return self.seeds + self.candidates[:1]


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
