"""A small terminal emulator: enough of xterm and GNU screen to follow what a
renderer emits, by hand or through terminfo, on either kind of terminal."""

import re

from .screen import COLS, ROWS

# Pen: (fg, bg, bold, dim, italic, underline, blink, reverse, hidden);
# fg/bg None for the default colour, 0-255 for indexed, ('rgb', r, g, b).
DEFAULT_PEN = (None, None, False, False, False, False, False, False, False)
FG, BG, BOLD, DIM, ITALIC, UNDERLINE, BLINK, REVERSE, HIDDEN = range(9)
BLANK = (" ", DEFAULT_PEN)

# Sequences that change nothing the bench looks at: keypad and cursor-key
# modes, cursor blink and GNU screen's "very visible" cursor, the meta key,
# mouse and paste modes, the visual bell, window title stacks.
IGNORED_PRIVATE_MODES = {1, 3, 4, 5, 8, 12, 40, 45, 1000, 1001, 1002, 1003, 1004, 1005,
                         1006, 1015, 1034, 1036, 1039, 2004}
IGNORED_MODES = {2, 12, 34}


def cell_key(cell):
    """What the eye sees of a cell: a blank shows only its background."""
    ch, pen = cell
    if ch == " " and not pen[UNDERLINE]:
        return (" ", pen[FG] if pen[REVERSE] else pen[BG], pen[REVERSE])
    return cell


def erased_key(bg):
    """The look of a cell erased while the pen's background is bg."""
    return (" ", bg, False)


class Screen:
    """A screen as the bench compares it: cells, cursor, pen, visibility."""

    def __init__(self, cells, x, y, pen, cursor_visible):
        self.cells, self.x, self.y = cells, x, y
        self.pen, self.cursor_visible = pen, cursor_visible

    def row_text(self, r):
        return "".join(ch for ch, _ in self.cells[r])

    def state(self):
        """(cells, (x, y), pen, visible), the form the bound takes."""
        return (self.cells, (self.x, self.y), self.pen, self.cursor_visible)


class Terminal:
    """Cells, cursor and pen after the bytes fed so far; answers DSR/DA queries
    through replies and records every glyph drawn in prints.

    bce: erased and scrolled-in cells take the current background (xterm);
    without it they take the default colours (GNU screen with bce off, and
    tmux's own entries). default_colours: the (fg, bg) the terminal shows for
    "default", None where the bench does not care."""

    def __init__(self, cols=COLS, rows=ROWS, bce=True, default_colours=(None, None)):
        self.cols, self.rows = cols, rows
        self.bce = bce
        self.default_colours = default_colours
        self.unknown = {}    # sequences the emulator does not act on
        self.erases = 0      # ED/EL/ECH seen
        self.replies = []    # answers to DSR/DA queries, for the caller to send
        self.prints = []     # (row, col, bytes) of every glyph drawn
        self.left_alternate = None  # the alternate screen as it was when left
        self.reset()

    def reset(self):
        """The power-on state (RIS); the counters stay."""
        cols, rows = self.cols, self.rows
        self.cells = [[BLANK] * cols for _ in range(rows)]
        self.main_cells = None  # the normal screen while the alternate one shows
        self.x = self.y = 0
        self.pen = DEFAULT_PEN
        self.autowrap = True
        self.insert = False
        self.wrap_pending = False
        self.cursor_visible = True
        self.top, self.bottom = 0, rows - 1
        self.tabs = set(range(8, cols, 8))
        self.saved = (0, 0, DEFAULT_PEN)
        self.last_glyph = None  # what REP repeats
        self.state = "ground"
        self.seq = bytearray()
        self.utf8 = bytearray()
        self.utf8_need = 0

    # -- state the bench compares --
    def snapshot(self):
        return ([row[:] for row in self.cells], (self.x, self.y), self.pen,
                self.cursor_visible)

    def screen(self):
        return Screen([row[:] for row in self.cells], self.x, self.y, self.pen,
                      self.cursor_visible)

    def row_text(self, r):
        return "".join(ch for ch, _ in self.cells[r])

    def in_ground(self):
        return self.state == "ground" and not self.utf8_need

    def shown_colours(self, pen):
        """(fg, bg) as the eye sees a cell drawn with pen: default colours
        resolved, reverse applied, bold brightening colours 0-7."""
        fg = pen[FG] if pen[FG] is not None else self.default_colours[0]
        bg = pen[BG] if pen[BG] is not None else self.default_colours[1]
        if pen[BOLD] and isinstance(fg, int) and fg < 8:
            fg += 8
        if pen[REVERSE]:
            fg, bg = bg, fg
        return fg, bg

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
                self.state = "ground"
                if b == ord("["):
                    self.state = "csi"
                    self.seq = bytearray()
                elif b in b"]P_^":
                    self.state = "osc"          # OSC, DCS, APC, PM: up to ST or BEL
                elif b in b"()*+-./#%":
                    self.state = "charset"      # designations and DEC line modes
                elif b == ord("7"):
                    self.saved = (self.x, self.y, self.pen)
                elif b == ord("8"):
                    self.x, self.y, self.pen = self.saved
                    self.wrap_pending = False
                elif b == ord("c"):
                    self.reset()
                elif b == ord("M"):
                    self.wrap_pending = False
                    if self.y == self.top:
                        self.scroll_down(1)
                    elif self.y > 0:
                        self.y -= 1
                elif b == ord("D"):
                    self.linefeed()
                elif b == ord("E"):
                    self.x = 0
                    self.linefeed()
                elif b == ord("H"):
                    self.tabs.add(self.x)
                elif b in b"=>g\\":
                    pass                        # keypad modes, screen's bell, a stray ST
                else:
                    self.note("ESC " + chr(b))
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
            self.tab_forward(1)
        elif b in (0x07, 0x0E, 0x0F, 0x00, 0x7F):
            pass
        else:
            self.note("C0 %02x" % b)

    def tab_forward(self, n):
        for _ in range(n):
            self.x = min([t for t in self.tabs if t > self.x] + [self.cols - 1])
        self.wrap_pending = False

    def tab_back(self, n):
        for _ in range(n):
            self.x = max([t for t in self.tabs if t < self.x] + [0])
        self.wrap_pending = False

    def put(self, ch, nbytes):
        if self.wrap_pending and self.autowrap:
            self.x = 0
            self.linefeed()
        self.wrap_pending = False
        row = self.cells[self.y]
        if self.insert:
            row.insert(self.x, BLANK)
            del row[self.cols]
        row[self.x] = (ch, self.pen)
        self.last_glyph = ch
        self.prints.append((self.y, self.x, nbytes))
        if self.x == self.cols - 1:
            if self.autowrap:
                self.wrap_pending = True
        else:
            self.x += 1

    def blank(self):
        """What an erase, an insertion or a scroll leaves in a cell."""
        if self.bce:
            return (" ", (self.pen[FG], self.pen[BG]) + DEFAULT_PEN[2:])
        return BLANK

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

    def switch_screen(self, mode, on):
        """The alternate screen (47, 1047, 1049; 1049 also saves the cursor)."""
        if on and self.main_cells is None:
            if mode == 1049:
                self.saved = (self.x, self.y, self.pen)
            self.main_cells = self.cells
            self.cells = [[self.blank()] * self.cols for _ in range(self.rows)]
        elif not on and self.main_cells is not None:
            self.left_alternate = self.screen()
            self.cells = self.main_cells
            self.main_cells = None
            if mode == 1049:
                self.x, self.y, self.pen = self.saved
        self.wrap_pending = False

    def soft_reset(self):
        """DECSTR: modes and pen back to their defaults; the cells stay."""
        self.pen = DEFAULT_PEN
        self.autowrap = True
        self.insert = False
        self.cursor_visible = True
        self.top, self.bottom = 0, self.rows - 1
        self.saved = (0, 0, DEFAULT_PEN)
        self.wrap_pending = False

    def csi(self, seq):
        final = chr(seq[-1])
        body = seq[:-1].decode("latin-1")
        if body == "!" and final == "p":
            self.soft_reset()
            return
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

        if final not in "hlmtb":
            self.wrap_pending = False
        if private:
            if final in "hl" and private == "?":
                on = final == "h"
                for mode in params:
                    if mode == 7:
                        self.autowrap = on
                    elif mode == 25:
                        self.cursor_visible = on
                    elif mode in (47, 1047, 1049):
                        self.switch_screen(mode, on)
                    elif mode == 1048:
                        if on:
                            self.saved = (self.x, self.y, self.pen)
                        else:
                            self.x, self.y, self.pen = self.saved
                    elif mode not in IGNORED_PRIVATE_MODES:
                        self.note("CSI ?%s%s" % (mode, final))
            else:
                self.note("CSI " + seq.decode("latin-1"))
            return
        if final in "hl":
            for mode in params:
                if mode == 4:
                    self.insert = final == "h"
                elif mode not in IGNORED_MODES:
                    self.note("CSI %s%s" % (mode, final))
        elif final in "Hf":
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
        elif final == "I":
            self.tab_forward(p(0))
        elif final == "Z":
            self.tab_back(p(0))
        elif final == "g":
            if p(0, 0) == 0:
                self.tabs.discard(self.x)
            elif p(0, 0) == 3:
                self.tabs.clear()
        elif final == "b":
            if self.last_glyph is not None:
                for _ in range(p(0)):
                    self.put(self.last_glyph, 0)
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
        elif final == "t":
            pass  # window operations: title stacks, sizes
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
