#!/usr/bin/env python3
"""pick6 bench: output cost, system calls per key and start-up time.

Runs the real binary on a pseudo-terminal of 80 x 25 and prints figures.
It asserts nothing and always exits 0; see bench/README.md.

    python3 bench/run_bench.py [path/to/pick6] [--runs N] [--only 1,2,3]
"""

import argparse
import fcntl
import os
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

COLS, ROWS = 80, 25
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

TITLE = "Pick 6 TAVEK Random Number Generator"
VERSION = "Version 3.0 - 12/05/93"
PROMPT_UPPER = "Enter the Upper Number of your TAVEK > "
SOFTWARE_LINE = "This OS/2 Software will provide Pick-6 TAVEK numbers"
RANGE_LINE = "in the range of 1 to %d for any TAVEK that meets this criteria."
WINDOW_TITLE = "Pick 6 1-%d Tavek Picks Window"
PROMPT_KEEP = "Keep this pick? Press N = Reject, Q = Quit, any other to continue.. "
SCREEN_FULL = "         All Picks Made for This Screen.. Press any key....           "

BLUE, BLACK, WHITE = 4, 0, 15  # ANSI colour numbers as the emulator stores them


# --------------------------------------------------------------------------
# A small terminal emulator: enough of xterm to follow what a renderer emits.

# Pen: (fg, bg, bold, dim, italic, underline, blink, reverse, hidden);
# fg/bg None for the default colour, 0-255 for indexed, ('rgb', r, g, b).
DEFAULT_PEN = (None, None, False, False, False, False, False, False, False)
FG, BG, BOLD, DIM, ITALIC, UNDERLINE, BLINK, REVERSE, HIDDEN = range(9)


def cell_key(cell):
    """What the eye sees of a cell: a blank shows only its background."""
    ch, pen = cell
    if ch == " " and not pen[UNDERLINE]:
        return (" ", pen[FG] if pen[REVERSE] else pen[BG], pen[REVERSE])
    return cell


class Terminal:
    def __init__(self, cols=COLS, rows=ROWS):
        self.cols, self.rows = cols, rows
        self.cells = [[(" ", DEFAULT_PEN)] * cols for _ in range(rows)]
        self.x = self.y = 0
        self.pen = DEFAULT_PEN
        self.autowrap = True
        self.wrap_pending = False
        self.cursor_visible = True
        self.top, self.bottom = 0, rows - 1
        self.saved = (0, 0, DEFAULT_PEN)
        self.state = "ground"
        self.seq = bytearray()
        self.utf8 = bytearray()
        self.utf8_need = 0
        self.bells = 0
        self.unknown = {}    # sequences the emulator does not act on
        self.erases = 0      # ED/EL/ECH seen
        self.replies = []    # answers to DSR/DA queries, for the caller to send
        self.prints = []     # (row, col, bytes) of every glyph drawn

    # -- state the bench compares --
    def snapshot(self):
        return ([row[:] for row in self.cells], (self.x, self.y), self.pen,
                self.cursor_visible)

    def row_text(self, r):
        return "".join(ch for ch, _ in self.cells[r])

    def in_ground(self):
        return self.state == "ground" and not self.utf8_need

    # -- input --
    def feed(self, data):
        for b in data:
            st = self.state
            if st == "ground":
                if self.utf8_need:
                    if 0x80 <= b < 0xC0:
                        self.utf8.append(b)
                        self.utf8_need -= 1
                        if not self.utf8_need:
                            self.put(self.utf8.decode("utf-8", "replace"), len(self.utf8))
                        continue
                    self.put("\ufffd", len(self.utf8))
                    self.utf8_need = 0
                if b == 0x1B:
                    self.state = "esc"
                    self.seq = bytearray()
                elif b < 0x20 or b == 0x7F:
                    self.control(b)
                elif b < 0x80:
                    self.put(chr(b), 1)
                elif 0xC2 <= b < 0xF5:
                    self.utf8 = bytearray([b])
                    self.utf8_need = 1 if b < 0xE0 else 2 if b < 0xF0 else 3
                else:
                    self.put("\ufffd", 1)
            elif st == "esc":
                if b == ord("["):
                    self.state = "csi"
                    self.seq = bytearray()
                elif b == ord("]"):
                    self.state = "osc"
                elif b in b"()*+":
                    self.state = "charset"
                elif b == ord("7"):
                    self.saved = (self.x, self.y, self.pen)
                    self.state = "ground"
                elif b == ord("8"):
                    self.x, self.y, self.pen = self.saved
                    self.wrap_pending = False
                    self.state = "ground"
                elif b == ord("c"):
                    self.__init__(self.cols, self.rows)
                elif b == ord("M"):
                    if self.y == self.top:
                        self.scroll_down(1)
                    elif self.y > 0:
                        self.y -= 1
                    self.state = "ground"
                elif b in b"D":
                    self.linefeed()
                    self.state = "ground"
                elif b in b"E":
                    self.x = 0
                    self.linefeed()
                    self.state = "ground"
                else:
                    self.note("ESC " + chr(b))
                    self.state = "ground"
            elif st == "csi":
                self.seq.append(b)
                if 0x40 <= b <= 0x7E:
                    self.csi(bytes(self.seq))
                    self.state = "ground"
            elif st == "osc":
                if b == 0x07:
                    self.state = "ground"
                elif b == 0x1B:
                    self.state = "osc_esc"
            elif st == "osc_esc":
                self.state = "ground" if b == ord("\\") else "osc"
            elif st == "charset":
                self.state = "ground"

    def note(self, what):
        self.unknown[what] = self.unknown.get(what, 0) + 1

    def control(self, b):
        if b == 0x0D:
            self.x = 0
            self.wrap_pending = False
        elif b in (0x0A, 0x0B, 0x0C):
            self.linefeed()
        elif b == 0x08:
            if self.x > 0:
                self.x -= 1
            self.wrap_pending = False
        elif b == 0x09:
            self.x = min(self.cols - 1, (self.x // 8 + 1) * 8)
        elif b == 0x07:
            self.bells += 1
        elif b in (0x0E, 0x0F, 0x00, 0x7F):
            pass
        else:
            self.note("C0 %02x" % b)

    def put(self, ch, nbytes):
        if self.wrap_pending and self.autowrap:
            self.x = 0
            self.linefeed()
        self.wrap_pending = False
        self.cells[self.y][self.x] = (ch, self.pen)
        self.prints.append((self.y, self.x, nbytes))
        if self.x == self.cols - 1:
            if self.autowrap:
                self.wrap_pending = True
        else:
            self.x += 1

    def blank(self):
        # Erased cells take the current background (xterm's bce).
        return (" ", (self.pen[FG], self.pen[BG]) + DEFAULT_PEN[2:])

    def linefeed(self):
        self.wrap_pending = False
        if self.y == self.bottom:
            self.scroll_up(1)
        elif self.y < self.rows - 1:
            self.y += 1

    def scroll_up(self, n):
        for _ in range(n):
            del self.cells[self.top]
            self.cells.insert(self.bottom, [self.blank()] * self.cols)

    def scroll_down(self, n):
        for _ in range(n):
            del self.cells[self.bottom]
            self.cells.insert(self.top, [self.blank()] * self.cols)

    def csi(self, seq):
        final = chr(seq[-1])
        body = seq[:-1].decode("latin-1")
        private = ""
        if body and body[0] in "?>=<":
            private, body = body[0], body[1:]
        if any(c not in "0123456789;:" for c in body):
            self.note("CSI " + seq.decode("latin-1"))
            return
        params = [int(p) if p else None for p in re.split("[;:]", body)] if body else []

        def p(i, default=1):
            v = params[i] if i < len(params) else None
            return default if v is None or (v == 0 and default == 1) else v

        self.wrap_pending = False if final not in "mhl" else self.wrap_pending
        if private:
            if final in "hl" and private == "?":
                on = final == "h"
                for mode in params:
                    if mode == 7:
                        self.autowrap = on
                    elif mode == 25:
                        self.cursor_visible = on
                    elif mode in (47, 1047, 1049):
                        if on:
                            self.cells = [[(" ", DEFAULT_PEN)] * self.cols for _ in range(self.rows)]
                    else:
                        self.note("CSI ?%s%s" % (mode, final))
            else:
                self.note("CSI " + seq.decode("latin-1"))
            return
        if final in "Hf":
            self.y = min(self.rows, p(0)) - 1
            self.x = min(self.cols, p(1)) - 1
        elif final == "A":
            self.y = max(0, self.y - p(0))
        elif final in "Be":
            self.y = min(self.rows - 1, self.y + p(0))
        elif final in "Ca":
            self.x = min(self.cols - 1, self.x + p(0))
        elif final == "D":
            self.x = max(0, self.x - p(0))
        elif final == "E":
            self.y, self.x = min(self.rows - 1, self.y + p(0)), 0
        elif final == "F":
            self.y, self.x = max(0, self.y - p(0)), 0
        elif final in "G`":
            self.x = min(self.cols, p(0)) - 1
        elif final == "d":
            self.y = min(self.rows, p(0)) - 1
        elif final == "J":
            self.erases += 1
            mode = p(0, 0)
            if mode == 0:
                self.erase_line(self.y, self.x, self.cols)
                for r in range(self.y + 1, self.rows):
                    self.erase_line(r, 0, self.cols)
            elif mode == 1:
                for r in range(self.y):
                    self.erase_line(r, 0, self.cols)
                self.erase_line(self.y, 0, self.x + 1)
            elif mode in (2, 3):
                for r in range(self.rows):
                    self.erase_line(r, 0, self.cols)
        elif final == "K":
            self.erases += 1
            mode = p(0, 0)
            if mode == 0:
                self.erase_line(self.y, self.x, self.cols)
            elif mode == 1:
                self.erase_line(self.y, 0, self.x + 1)
            else:
                self.erase_line(self.y, 0, self.cols)
        elif final == "X":
            self.erases += 1
            self.erase_line(self.y, self.x, min(self.cols, self.x + p(0)))
        elif final == "m":
            self.sgr(params)
        elif final == "r":
            self.top = p(0) - 1
            self.bottom = min(self.rows, p(1, self.rows) or self.rows) - 1
            self.x = self.y = 0
        elif final == "S":
            self.scroll_up(p(0))
        elif final == "T":
            self.scroll_down(p(0))
        elif final == "L":
            for _ in range(p(0)):
                del self.cells[self.bottom]
                self.cells.insert(self.y, [self.blank()] * self.cols)
        elif final == "M":
            for _ in range(p(0)):
                del self.cells[self.y]
                self.cells.insert(self.bottom, [self.blank()] * self.cols)
        elif final == "@":
            row = self.cells[self.y]
            n = p(0)
            self.cells[self.y] = (row[:self.x] + [self.blank()] * n + row[self.x:])[:self.cols]
        elif final == "P":
            row = self.cells[self.y]
            n = p(0)
            self.cells[self.y] = row[:self.x] + row[self.x + n:] + [self.blank()] * n
        elif final == "s":
            self.saved = (self.x, self.y, self.pen)
        elif final == "u":
            self.x, self.y, self.pen = self.saved
        elif final == "n" and p(0, 0) == 6:
            self.replies.append(b"\x1b[%d;%dR" % (self.y + 1, self.x + 1))
        elif final == "n" and p(0, 0) == 5:
            self.replies.append(b"\x1b[0n")
        elif final == "c":
            self.replies.append(b"\x1b[?1;2c")
        else:
            self.note("CSI " + seq.decode("latin-1"))

    def erase_line(self, r, c0, c1):
        b = self.blank()
        for c in range(max(0, c0), min(self.cols, c1)):
            self.cells[r][c] = b

    def sgr(self, params):
        pen = list(self.pen)
        if not params:
            params = [0]
        i = 0
        while i < len(params):
            v = params[i] or 0
            if v == 0:
                pen = list(DEFAULT_PEN)
            elif v == 1:
                pen[BOLD] = True
            elif v == 2:
                pen[DIM] = True
            elif v == 3:
                pen[ITALIC] = True
            elif v == 4:
                pen[UNDERLINE] = True
            elif v in (5, 6):
                pen[BLINK] = True
            elif v == 7:
                pen[REVERSE] = True
            elif v == 8:
                pen[HIDDEN] = True
            elif v == 22:
                pen[BOLD] = pen[DIM] = False
            elif v == 23:
                pen[ITALIC] = False
            elif v == 24:
                pen[UNDERLINE] = False
            elif v == 25:
                pen[BLINK] = False
            elif v == 27:
                pen[REVERSE] = False
            elif v == 28:
                pen[HIDDEN] = False
            elif 30 <= v <= 37:
                pen[FG] = v - 30
            elif 40 <= v <= 47:
                pen[BG] = v - 40
            elif 90 <= v <= 97:
                pen[FG] = v - 90 + 8
            elif 100 <= v <= 107:
                pen[BG] = v - 100 + 8
            elif v == 39:
                pen[FG] = None
            elif v == 49:
                pen[BG] = None
            elif v in (38, 48):
                slot = FG if v == 38 else BG
                mode = params[i + 1] if i + 1 < len(params) else None
                if mode == 5 and i + 2 < len(params):
                    pen[slot] = params[i + 2]
                    i += 2
                elif mode == 2 and i + 4 < len(params):
                    pen[slot] = ("rgb",) + tuple(params[i + 2:i + 5])
                    i += 4
                else:
                    self.note("SGR %s" % v)
            else:
                self.note("SGR %s" % v)
            i += 1
        self.pen = tuple(pen)


# --------------------------------------------------------------------------
# The lower bound: what any renderer must send to turn one screen into the
# next, counted from the two screens alone.

def dec(n):
    return len(str(n))


def move_cost(frm, to):
    """Cheapest bytes that take the cursor from frm to to, both (x, y) 0-based."""
    (x0, y0), (x1, y1) = frm, to
    if (x0, y0) == (x1, y1):
        return 0
    # CUP, with the parameters a terminal lets one leave out.
    if x1 == 0 and y1 == 0:
        cup = 3
    elif x1 == 0:
        cup = 3 + dec(y1 + 1)
    elif y1 == 0:
        cup = 4 + dec(x1 + 1)
    else:
        cup = 4 + dec(y1 + 1) + dec(x1 + 1)
    # Or a vertical and a horizontal step, each the cheapest of its kind.
    dy = y1 - y0
    if dy == 0:
        v = 0
    else:
        rel = 3 if abs(dy) == 1 else 3 + dec(abs(dy))
        v = min(rel, 3 + dec(y1 + 1) if y1 else 3)          # ESC[nA/B, VPA
        if dy > 0:
            v = min(v, dy)                                    # LF
    dx = x1 - x0
    if dx == 0:
        h = 0
    else:
        h = 3 if x1 == 0 else 3 + dec(x1 + 1)                # CHA
        h = min(h, 3 if abs(dx) == 1 else 3 + dec(abs(dx)))   # ESC[nC/D
        if dx < 0:
            h = min(h, -dx)                                   # BS
        if x1 == 0:
            h = min(h, 1)                                     # CR
        else:
            h = min(h, 1 + (3 if x1 == 1 else 3 + dec(x1)))   # CR, ESC[nC
    return min(cup, v + h)


def colour_code(c, base_lo, base_hi, default):
    if c is None:
        return default
    if isinstance(c, tuple):
        return "%d;2;%d;%d;%d" % ((base_lo + 8,) + c[1:])
    if c < 8:
        return str(base_lo + c)
    if c < 16:
        return str(base_hi + c - 8)
    return "%d;5;%d" % (base_lo + 8, c)


def sgr_codes(frm, to, fields):
    codes = []
    for f in fields:
        if frm[f] == to[f]:
            continue
        if f == FG:
            codes.append(colour_code(to[f], 30, 90, "39"))
        elif f == BG:
            codes.append(colour_code(to[f], 40, 100, "49"))
        else:
            on = {BOLD: "1", DIM: "2", ITALIC: "3", UNDERLINE: "4", BLINK: "5",
                  REVERSE: "7", HIDDEN: "8"}[f]
            off = {BOLD: "22", DIM: "22", ITALIC: "23", UNDERLINE: "24", BLINK: "25",
                   REVERSE: "27", HIDDEN: "28"}[f]
            codes.append(on if to[f] else off)
    return codes


def sgr_cost(pen, cell):
    """Cheapest SGR that makes pen fit to draw cell; returns (bytes, new pen).
    A blank needs only its background (and reverse), so a blank keeps the
    foreground the pen has."""
    ch, want = cell
    if ch == " " and not want[UNDERLINE]:
        fields = (BG, REVERSE) if not want[REVERSE] else (FG, REVERSE)
    else:
        fields = range(9)
    target = list(pen)
    for f in fields:
        target[f] = want[f]
    target = tuple(target)
    if target == pen:
        return 0, pen
    codes = sgr_codes(pen, target, fields)
    cost = 3 + sum(map(len, codes)) + len(codes) - 1
    # Or a reset first: ESC[;...m, or ESC[m alone.
    reset_pen = tuple(want[f] if f in fields else DEFAULT_PEN[f] for f in range(9))
    reset = sgr_codes(DEFAULT_PEN, reset_pen, fields)
    rcost = 3 if not reset else 4 + sum(map(len, reset)) + len(reset) - 1
    if rcost < cost:
        return rcost, reset_pen
    return cost, target


def place(cur, pen, to, cells):
    """Cheapest way to bring the cursor from cur to to: a move, or, on the
    same row and to the right, drawing again the cells in between as they
    stand (cheaper than a move for a gap of a few cells). Returns (bytes, pen)."""
    cost = move_cost(cur, to)
    (x0, y0), (x1, y1) = cur, to
    if y0 == y1 and x0 < x1 and x1 - x0 <= cost:
        fill, p = 0, pen
        for x in range(x0, x1):
            c, p = sgr_cost(p, cells[y0][x])
            fill += c + len(cells[y0][x][0].encode("utf-8"))
        if fill < cost:
            return fill, p
    return cost, pen


def changed_runs(cells0, cells1):
    for y in range(len(cells0)):
        x, cols = 0, len(cells0[0])
        while x < cols:
            if cell_key(cells0[y][x]) == cell_key(cells1[y][x]):
                x += 1
                continue
            start = x
            while x < cols and cell_key(cells0[y][x]) != cell_key(cells1[y][x]):
                x += 1
            yield y, start, x


def lower_bound(before, after):
    """Bytes a renderer needs, at least, to go from screen before to after:
    per maximal run of changed cells on a row, the cheapest placement at its
    start, the SGR where the colour must change and the glyphs' UTF-8 bytes;
    then the cheapest placement of the final cursor, and a cursor show/hide
    if that changed. Blanks count as written: see lower_bound_erase."""
    cells0, cur0, pen, vis0 = before
    cells1, cur1, _, vis1 = after
    cost = 0
    cur = cur0
    cols = len(cells0[0])
    for y, x0, x1 in changed_runs(cells0, cells1):
        c, pen = place(cur, pen, (x0, y), cells1)
        cost += c
        for x in range(x0, x1):
            c, pen = sgr_cost(pen, cells1[y][x])
            cost += c + len(cells1[y][x][0].encode("utf-8"))
        cur = (min(x1, cols - 1), y)
    cost += place(cur, pen, cur1, cells1)[0]
    if vis0 != vis1:
        cost += 6
    return cost


def lower_bound_erase(before, after):
    """The bound again, where the renderer may also start with a whole-screen
    erase (ESC[2J in the background that most cells of after have)."""
    plain = lower_bound(before, after)
    cells0, cur0, pen, vis0 = before
    cells1 = after[0]
    counts = {}
    for row in cells1:
        for ch, p in row:
            counts[p[BG]] = counts.get(p[BG], 0) + 1
    bg = max(counts, key=counts.get)
    c, pen2 = sgr_cost(pen, (" ", (None, bg) + DEFAULT_PEN[2:]))
    blank = (" ", (pen2[FG], bg) + DEFAULT_PEN[2:])
    cleared = ([[blank] * len(cells1[0]) for _ in cells1], cur0, pen2, vis0)
    return min(plain, c + 4 + lower_bound(cleared, after))


def resent(before, after, prints):
    """Bytes of glyphs drawn on cells that the step left as they were, split
    into gap fills (a few cells between changed ones, drawn again because
    that is no dearer than a cursor move across them) and text re-sent;
    and the stretches of re-sent text."""
    cells0, cells1 = before[0], after[0]
    cols = len(cells0[0])
    per_cell = {}
    for y, x, n in prints:
        if cell_key(cells0[y][x]) == cell_key(cells1[y][x]):
            per_cell[(y, x)] = per_cell.get((y, x), 0) + n

    def changed(y, x):
        return 0 <= x < cols and cell_key(cells0[y][x]) != cell_key(cells1[y][x])

    gaps = text = 0
    texts = []
    for y in sorted({y for y, _ in per_cell}):
        xs = sorted(x for yy, x in per_cell if yy == y)
        spans, start, prev = [], xs[0], xs[0]
        for x in xs[1:]:
            if x != prev + 1:
                spans.append((start, prev))
                start = x
            prev = x
        spans.append((start, prev))
        for a, b in spans:
            n = sum(per_cell[(y, x)] for x in range(a, b + 1))
            if changed(y, a - 1) and changed(y, b + 1) and n <= move_cost((a, y), (b + 1, y)):
                gaps += n
                continue
            text += n
            s = "".join(cells1[y][i][0] for i in range(a, b + 1))
            texts.append("(%d,%d) %r" % (a + 1, y + 1, s.strip() or "%d blanks" % len(s)))
    return gaps, text, texts


# --------------------------------------------------------------------------
# Running the program on a pseudo-terminal.

READ_LIKE = {
    "x86_64": {0: "read", 19: "readv", 7: "poll", 23: "select", 270: "pselect6",
               271: "ppoll", 232: "epoll_wait", 281: "epoll_pwait", 441: "epoll_pwait2"},
    "aarch64": {63: "read", 65: "readv", 72: "pselect6", 73: "ppoll", 22: "epoll_pwait",
                441: "epoll_pwait2"},
}.get(os.uname().machine, {0: "read"})


def child_env():
    env = dict(os.environ)
    env.pop("LC_ALL", None)
    env.pop("LC_CTYPE", None)
    env.update(TERM="xterm-256color", LANG="C.UTF-8", COLUMNS=str(COLS), LINES=str(ROWS))
    return env


class Session:
    """One child on its own pty, as its controlling terminal."""

    def __init__(self, argv, cols=COLS, rows=ROWS):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        env = child_env()
        # posix_spawn rather than fork: a fork of this interpreter costs a few
        # milliseconds, which would blur the start-up figures. After setsid,
        # opening the slave by name makes it the controlling terminal.
        actions = [(os.POSIX_SPAWN_OPEN, 0, os.ttyname(slave), os.O_RDWR, 0),
                   (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)]
        self.t0 = time.perf_counter()
        pid = os.posix_spawnp(argv[0], argv, env, file_actions=actions, setsid=True)
        os.close(slave)
        self.pid = pid
        self.status = None
        os.set_blocking(self.master, False)
        self.out = bytearray()
        self.chunks = []  # (time since spawn, bytes)

    def pump(self, timeout):
        """Read what the pty has; wait up to timeout for the first byte."""
        got = 0
        try:
            r, _, _ = select.select([self.master], [], [], timeout)
        except InterruptedError:
            r = []
        while r:
            try:
                data = os.read(self.master, 65536)
            except BlockingIOError:
                break
            except OSError:   # EIO: the child has gone and the slave is closed
                break
            if not data:
                break
            self.chunks.append((time.perf_counter() - self.t0, data))
            self.out += data
            got += len(data)
        return got

    def send(self, data):
        os.write(self.master, data)

    def alive(self):
        if self.status is None:
            pid, st = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = st
        return self.status is None

    def wait(self, timeout=5.0):
        end = time.time() + timeout
        while self.alive() and time.time() < end:
            self.pump(0.01)
        if self.alive():
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
            self.status = -9
        self.pump(0)
        return self.status

    def close(self):
        if self.alive():
            os.kill(self.pid, signal.SIGTERM)
            self.wait(2.0)
        os.close(self.master)


def proc_io(pid):
    io = {}
    with open("/proc/%d/io" % pid) as f:
        for line in f:
            k, v = line.split(":")
            io[k] = int(v)
    return io


def blocked_in_read(pid):
    """True when pid sleeps in a read-like call on its input with no timeout."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        if state != "S":
            return False
        with open("/proc/%d/syscall" % pid) as f:
            fields = f.read().split()
    except (OSError, IndexError):
        return False
    if not fields or fields[0] == "running":
        return False
    nr = int(fields[0])
    name = READ_LIKE.get(nr)
    args = [int(a, 16) for a in fields[1:7]]
    if name in ("read", "readv"):
        return args[0] == 0
    if name == "poll":
        return args[2] == 0xFFFFFFFF or args[2] >= 1 << 31     # timeout -1
    if name in ("select", "pselect6"):
        return args[4] == 0                                    # no timeout
    if name == "ppoll":
        return args[2] == 0
    if name in ("epoll_wait", "epoll_pwait"):
        return args[3] == 0xFFFFFFFF or args[3] >= 1 << 31
    if name == "epoll_pwait2":
        return args[3] == 0
    return False


def settle(s, pid, read_target, timeout=10.0):
    """Wait until pid has read read_target bytes in all, sleeps in a blocking
    key read and everything it wrote has come out of the pty."""
    end = time.time() + timeout
    while time.time() < end:
        s.pump(0.0005)
        if not s.alive():
            s.pump(0.02)
            return False
        try:
            io = proc_io(pid)
        except OSError:
            continue
        if io["rchar"] >= read_target and blocked_in_read(pid):
            # The pty hands written bytes over a little later: wait for all
            # of them (bytes out >= bytes written, as CR LF may add some).
            late = time.time() + 0.3
            while len(s.out) < io["wchar"] and time.time() < late:
                s.pump(0.002)
            s.pump(0.005)
            if blocked_in_read(pid):
                return True
    return False


# --------------------------------------------------------------------------
# 1. Bytes per step against the bound.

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
    print("== 1. Bytes written per step, against the lower bound from the screens ==")
    term = Terminal()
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
            bound = lower_bound(before, after)
            bound_ed = lower_bound_erase(before, after)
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
        "step", "written", "bound", "ratio", "bound(ED)", "ratio", "gap-fill", "re-sent",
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
        return w, b

    tot_w, tot_b = total("whole session", rows)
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
        print("erase sequences (ED/EL/ECH) used: %d (the bound counts blanks as written)"
              % term.erases)
    if term.unknown:
        print("sequences the emulator ignored: %s" % ", ".join(
            "%s x%d" % kv for kv in sorted(term.unknown.items())))
    cross = tmux_cross_check(stream, stream_marks, term, rows)
    if cross:
        problems.extend(cross)
    print("emulator and screen checks: %s" % ("ok" if not problems else "%d problem(s)" % len(problems)))
    for p in problems[:20]:
        print("  " + p)
    if verbose:
        sys.stdout.write("raw stream (first 2000 bytes): %r\n" % stream[:2000])
    print()
    return tot_w, tot_b


def tmux_cross_check(stream, marks, term, rows):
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


# --------------------------------------------------------------------------
# 2. System calls per key in steady state.

def strace_run(binary, keys, tmp):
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


# --------------------------------------------------------------------------
# 3. Start-up to the first complete screen.

def first_screen_done(term):
    if not term.in_ground() or not term.cursor_visible:
        return False
    if (term.x, term.y) != (58, 6):
        return False
    if term.row_text(6)[19:58] != PROMPT_UPPER or term.row_text(1)[22:58] != TITLE \
            or term.row_text(4)[28:50] != VERSION:
        return False
    return all(pen[BG] == BLUE for row in term.cells for _, pen in row)


def time_to_screen(argv):
    """Seconds from fork to the chunk that completes the start screen."""
    s = Session(argv)
    try:
        end = time.time() + 10
        term = Terminal()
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


def build_reference(tmp):
    src = os.path.join(HERE, "reference_screen.c")
    exe = os.path.join(tmp, "reference_screen")
    cc = os.environ.get("CC", "cc")
    subprocess.run([cc, "-O2", "-o", exe, src], check=True)
    return exe


def measure_startup(binary, runs):
    print("== 3. Start-up to the first complete screen (median of %d, alternated) ==" % runs)
    with tempfile.TemporaryDirectory() as tmp:
        try:
            ref = build_reference(tmp)
        except (subprocess.CalledProcessError, OSError) as e:
            print("cannot build the reference: %s\n" % e)
            return
        times = {"pick6": [], "reference": []}
        for _ in range(2):  # warm the page cache for both
            time_to_screen([binary])
            time_to_screen([ref])
        for _ in range(runs):
            for name, argv in (("pick6", [binary]), ("reference", [ref])):
                t = time_to_screen(argv)
                if t is not None:
                    times[name].append(t)
    for name in ("pick6", "reference"):
        ts = times[name]
        if ts:
            print("%-10s median %7.3f ms  min %7.3f ms  max %7.3f ms  (%d runs)"
                  % (name, statistics.median(ts) * 1e3, min(ts) * 1e3, max(ts) * 1e3, len(ts)))
        else:
            print("%-10s never showed a complete start screen" % name)
    if times["pick6"] and times["reference"]:
        print("ratio pick6/reference (medians): %.2f"
              % (statistics.median(times["pick6"]) / statistics.median(times["reference"])))
    print()


def default_binary():
    for d in ("build-bench", "build"):
        p = os.path.join(ROOT, d, "pick6")
        if os.access(p, os.X_OK):
            return p
    return os.path.join(ROOT, "build", "pick6")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("binary", nargs="?", default=default_binary())
    ap.add_argument("--runs", type=int, default=30, help="start-up repetitions")
    ap.add_argument("--only", default="1,2,3", help="which measures, e.g. 1,3")
    ap.add_argument("--verbose", action="store_true")
    args = ap.parse_args()
    binary = os.path.abspath(args.binary)
    if not os.access(binary, os.X_OK):
        print("no program at %s: build it first (make build)" % binary)
        return 0
    print("pick6 bench: %s on a %dx%d pty, TERM=xterm-256color LANG=C.UTF-8, nproc %d, %s"
          % (binary, COLS, ROWS, os.cpu_count(), time.strftime("%Y-%m-%d %H:%M")))
    print()
    only = set(args.only.split(","))
    try:
        if "1" in only:
            measure_output(binary, args.verbose)
        if "2" in only:
            measure_syscalls(binary)
        if "3" in only:
            measure_startup(binary, args.runs)
    except Exception as e:  # a bench prints what it found; it never fails a build
        import traceback
        traceback.print_exc()
        print("bench stopped early: %s" % e)
    return 0


if __name__ == "__main__":
    sys.exit(main())
