"""A small terminal emulator: enough of xterm, GNU screen and the Linux
console to follow what a renderer emits, by hand or through terminfo, on
each of these terminals; and of the VT52 and the ADM-3A, which know no
ANSI sequence.

Each byte goes to the handler of the parser's state (STATE_HANDLERS); the
byte after an ESC to ESC_HANDLERS; a control sequence, by its private
marker and final byte, to CSI_HANDLERS; an SGR's parameters to sgr.py.
What no table knows is counted in unknown."""

import re

from .cells import BG, BLANK, BLINK, BOLD, DEFAULT_PEN, FG, REVERSE, Screen
from .screen import COLS, ROWS
from .sgr import apply_sgr

# Sequences that change nothing the bench looks at: keypad and cursor-key
# modes, cursor blink and GNU screen's "very visible" cursor, the meta key,
# mouse and paste modes, the visual bell, window title stacks.
IGNORED_PRIVATE_MODES = {1, 3, 4, 5, 8, 12, 40, 45, 1000, 1001, 1002, 1003, 1004, 1005,
                         1006, 1015, 1034, 1036, 1039, 2004}
IGNORED_MODES = {2, 12, 34}

PARAMETER_CHARS = frozenset("0123456789;:")
# Finals after which a wrap stays pending: modes, SGR, window operations and
# REP (whose glyphs take the wrap as any glyph does).
KEEPS_WRAP = frozenset("hlmtb")
ALTERNATE_SCREENS = (47, 1047, 1049)

# What one terminal does beyond the common set: the Linux console's cursor
# shape (ESC [ ? n c, in its civis and cnorm), and its bright backgrounds;
# the VT52's own ESC sequences and no autowrap; the ADM-3A's controls and
# ESC = address, wrapping as soon as its last column is written.
TYPE_FEATURES = {"linux": frozenset({"cursor shape", "blink brightens"}),
                 "vt52": frozenset({"vt52", "no autowrap"}),
                 "adm3a": frozenset({"adm3a", "wraps at once"})}


def csi_marker(body):
    """Splits what lies between ESC [ and the final byte into the marker the
    handlers are keyed by and the parameters: a private marker (?, >, = or
    <) first, or DECSTR's "!" alone; "" for neither."""
    if body == "!":
        return "!", ""
    if body and body[0] in "?>=<":
        return body[0], body[1:]
    return "", body


def parse_params(body):
    """The numbers of a parameter string, None for each one left out, so
    that each handler can apply its own default. Sub-parameters (ITU T.416's
    colons) are flattened into the list, but for the colour space of a
    direct colour, 38:2:id:r:g:b, which the ECMA-48 form 38;2;r;g;b lacks."""
    if not body:
        return []
    params = []
    for group in body.split(";"):
        subs = [int(p) if p else None for p in group.split(":")]
        if len(subs) == 6 and subs[0] in (38, 48) and subs[1] == 2:
            del subs[2]
        params += subs
    return params


def arg(params, i, default=1):
    """Parameter i, or default where it is left out; where the default is 1
    (counts and positions) a 0 means 1 as well, as terminals read it."""
    v = params[i] if i < len(params) else None
    return default if v is None or (v == 0 and default == 1) else v


class Terminal:
    """Cells, cursor and pen after the bytes fed so far; answers DSR/DA queries
    through replies and records every glyph drawn in prints.

    bce: erased and scrolled-in cells take the current background (xterm);
    without it they take the default colours (GNU screen with bce off, and
    tmux's own entries). default_colours: the (fg, bg) the terminal shows for
    "default", None where the bench does not care. term: the terminal type,
    for what one terminal does beyond the common set (TYPE_FEATURES)."""

    def __init__(self, cols=COLS, rows=ROWS, bce=True, default_colours=(None, None), term=None):
        self.cols, self.rows = cols, rows
        self.bce = bce
        self.features = TYPE_FEATURES.get(term, frozenset())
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
        self.autowrap = "no autowrap" not in self.features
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
        """A copy of the screen as the bound takes it, safe from later bytes."""
        return ([row[:] for row in self.cells], (self.x, self.y), self.pen,
                self.cursor_visible)

    def screen(self):
        """A copy of the screen for the checks, safe from later bytes."""
        return Screen([row[:] for row in self.cells], self.x, self.y, self.pen,
                      self.cursor_visible)

    def row_text(self, r):
        """The glyphs of row r, for comparing texts whatever their colours."""
        return "".join(ch for ch, _ in self.cells[r])

    def in_ground(self):
        """No sequence or UTF-8 glyph half-way: what the screen shows is final."""
        return self.state == "ground" and not self.utf8_need

    def shown_colours(self, pen):
        """(fg, bg) as the eye sees a cell drawn with pen: default colours
        resolved, reverse applied, bold brightening colours 0-7 (and blink
        the background where the terminal shows it so)."""
        fg = pen[FG] if pen[FG] is not None else self.default_colours[0]
        bg = pen[BG] if pen[BG] is not None else self.default_colours[1]
        if pen[BOLD] and isinstance(fg, int) and fg < 8:
            fg += 8
        if pen[BLINK] and isinstance(bg, int) and bg < 8 and "blink brightens" in self.features:
            bg += 8
        if pen[REVERSE]:
            fg, bg = bg, fg
        return fg, bg

    # -- input: the parser's states --
    def feed(self, data):
        """Takes bytes as the terminal receives them, in any pieces."""
        for b in data:
            STATE_HANDLERS[self.state](self, b)

    def ground_byte(self, b):
        """A byte outside any sequence: a glyph (UTF-8 gathered first), a
        control character, or the ESC that starts a sequence."""
        if self.utf8_need:
            if 0x80 <= b < 0xC0:
                self.utf8.append(b)
                self.utf8_need -= 1
                if not self.utf8_need:
                    self.put(self.utf8.decode("utf-8", "replace"), len(self.utf8))
                return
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

    def esc_byte(self, b):
        """The byte after an ESC, through ESC_HANDLERS; back to ground unless
        the handler starts a longer sequence."""
        self.state = "ground"
        table = (VT52_ESC_HANDLERS if "vt52" in self.features
                 else ADM3A_ESC_HANDLERS if "adm3a" in self.features else ESC_HANDLERS)
        handler = table.get(b)
        if handler is None:
            self.note("ESC " + chr(b))
        else:
            handler(self)

    def csi_byte(self, b):
        """A byte of a control sequence: gathered up to the final byte."""
        self.seq.append(b)
        if 0x40 <= b <= 0x7E:
            self.csi(bytes(self.seq))
            self.state = "ground"

    def string_byte(self, b):
        """A byte of an OSC, DCS, APC or PM string, which ends at BEL or ST."""
        if b == 0x07:
            self.state = "ground"
        elif b == 0x1B:
            self.state = "string_esc"

    def string_esc_byte(self, b):
        """The byte after an ESC inside a string: a backslash ends it (ST)."""
        self.state = "ground" if b == ord("\\") else "string"

    def charset_byte(self, b):
        """The byte that ends a designation or a DEC line mode: no effect."""
        self.state = "ground"

    def address_byte(self, b):
        """A byte of the VT52's or ADM-3A's cursor address: the row, then
        the column, each counted from the space."""
        self.seq.append(b)
        if len(self.seq) == 2:
            self.state = "ground"
            self.cursor_position([max(1, self.seq[0] - 31), max(1, self.seq[1] - 31)])

    def note(self, what):
        """Counts a sequence the emulator does not act on, for the report."""
        self.unknown[what] = self.unknown.get(what, 0) + 1

    def control(self, b):
        """A C0 control character."""
        if "adm3a" in self.features and b in ADM3A_CONTROLS:
            ADM3A_CONTROLS[b](self)
        elif b == 0x0D:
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

    # -- what the sequences do --
    def tab_forward(self, n):
        """n tab stops on, the last column at most."""
        for _ in range(n):
            self.x = min([t for t in self.tabs if t > self.x] + [self.cols - 1])
        self.wrap_pending = False

    def tab_back(self, n):
        """n tab stops back, the first column at most."""
        for _ in range(n):
            self.x = max([t for t in self.tabs if t < self.x] + [0])
        self.wrap_pending = False

    def put(self, ch, nbytes):
        """Draws a glyph of nbytes bytes at the cursor, wrapping first if a
        wrap is pending, and records it in prints for the re-sent count."""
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
            if self.autowrap and "wraps at once" in self.features:
                self.x = 0
                self.linefeed()
            elif self.autowrap:
                self.wrap_pending = True
        else:
            self.x += 1

    def blank(self):
        """What an erase, an insertion or a scroll leaves in a cell."""
        if self.bce:
            return (" ", (self.pen[FG], self.pen[BG]) + DEFAULT_PEN[2:])
        return BLANK

    def linefeed(self):
        """Down a row, scrolling the region at its bottom margin."""
        self.wrap_pending = False
        if self.y == self.bottom:
            self.scroll_up(1)
        elif self.y < self.rows - 1:
            self.y += 1

    def next_line(self):
        """NEL: the first column of the next row."""
        self.x = 0
        self.linefeed()

    def reverse_index(self):
        """RI: up a row, scrolling the region down at its top margin."""
        self.wrap_pending = False
        if self.y == self.top:
            self.scroll_down(1)
        elif self.y > 0:
            self.y -= 1

    def scroll_up(self, n):
        """The region's rows up by n, blanks coming in at the bottom."""
        for _ in range(n):
            del self.cells[self.top]
            self.cells.insert(self.bottom, [self.blank()] * self.cols)

    def scroll_down(self, n):
        """The region's rows down by n, blanks coming in at the top."""
        for _ in range(n):
            del self.cells[self.bottom]
            self.cells.insert(self.top, [self.blank()] * self.cols)

    def save_cursor(self):
        """DECSC: the cursor and pen, for a later restore."""
        self.saved = (self.x, self.y, self.pen)

    def restore_cursor(self):
        """DECRC: the cursor and pen saved last (a pending wrap stays)."""
        self.x, self.y, self.pen = self.saved

    def switch_screen(self, mode, on):
        """The alternate screen (47, 1047, 1049; 1049 also saves the cursor)."""
        if on and self.main_cells is None:
            if mode == 1049:
                self.save_cursor()
            self.main_cells = self.cells
            self.cells = [[self.blank()] * self.cols for _ in range(self.rows)]
        elif not on and self.main_cells is not None:
            self.left_alternate = self.screen()
            self.cells = self.main_cells
            self.main_cells = None
            if mode == 1049:
                self.restore_cursor()
        self.wrap_pending = False

    def soft_reset(self):
        """DECSTR: modes and pen back to their defaults; the cells stay."""
        self.pen = DEFAULT_PEN
        self.autowrap = "no autowrap" not in self.features
        self.insert = False
        self.cursor_visible = True
        self.top, self.bottom = 0, self.rows - 1
        self.saved = (0, 0, DEFAULT_PEN)
        self.wrap_pending = False

    def erase_line(self, r, c0, c1):
        """Cells c0..c1-1 of row r blanked as an erase leaves them."""
        b = self.blank()
        for c in range(max(0, c0), min(self.cols, c1)):
            self.cells[r][c] = b

    # -- control sequences --
    def csi(self, seq):
        """One control sequence, seq the bytes after ESC [ up to the final
        byte, through CSI_HANDLERS; what no handler acts on is noted."""
        final = chr(seq[-1])
        marker, body = csi_marker(seq[:-1].decode("latin-1"))
        if any(c not in PARAMETER_CHARS for c in body):
            self.note("CSI " + seq.decode("latin-1"))
            return
        # Most sequences end a pending wrap; one with an intermediate byte
        # (DECSTR) only through its handler.
        if marker != "!" and final not in KEEPS_WRAP:
            self.wrap_pending = False
        handler = CSI_HANDLERS.get((marker, final))
        if handler is None or handler(self, parse_params(body)) is False:
            self.note("CSI " + seq.decode("latin-1"))

    def set_modes(self, params, on):
        """SM/RM: insert mode; the modes that change nothing compared pass."""
        for mode in params:
            if mode == 4:
                self.insert = on
            elif mode not in IGNORED_MODES:
                self.note("CSI %s%s" % (mode, "h" if on else "l"))

    def set_private_modes(self, params, on):
        """DECSET/DECRST: autowrap, the cursor's visibility, the alternate
        screen, the saved cursor; the modes that change nothing compared pass."""
        for mode in params:
            if mode == 7:
                self.autowrap = on
            elif mode == 25:
                self.cursor_visible = on
            elif mode in ALTERNATE_SCREENS:
                self.switch_screen(mode, on)
            elif mode == 1048:
                if on:
                    self.save_cursor()
                else:
                    self.restore_cursor()
            elif mode not in IGNORED_PRIVATE_MODES:
                self.note("CSI ?%s%s" % (mode, "h" if on else "l"))

    def cursor_position(self, params):
        """CUP/HVP: row and column, 1-based, kept on the screen."""
        self.y = min(self.rows, arg(params, 0)) - 1
        self.x = min(self.cols, arg(params, 1)) - 1

    def cursor_up(self, params):
        """CUU: up n rows, the top row at most."""
        self.y = max(0, self.y - arg(params, 0))

    def cursor_down(self, params):
        """CUD/VPR: down n rows, the bottom row at most."""
        self.y = min(self.rows - 1, self.y + arg(params, 0))

    def cursor_forward(self, params):
        """CUF/HPR: right n columns, the last column at most."""
        self.x = min(self.cols - 1, self.x + arg(params, 0))

    def cursor_back(self, params):
        """CUB: left n columns, the first column at most."""
        self.x = max(0, self.x - arg(params, 0))

    def next_lines(self, params):
        """CNL: the first column, n rows down."""
        self.y, self.x = min(self.rows - 1, self.y + arg(params, 0)), 0

    def previous_lines(self, params):
        """CPL: the first column, n rows up."""
        self.y, self.x = max(0, self.y - arg(params, 0)), 0

    def column(self, params):
        """CHA/HPA: column n of the row."""
        self.x = min(self.cols, arg(params, 0)) - 1

    def row(self, params):
        """VPA: row n, the column kept."""
        self.y = min(self.rows, arg(params, 0)) - 1

    def clear_tabs(self, params):
        """TBC: the stop at the cursor (0) or every stop (3)."""
        if arg(params, 0, 0) == 0:
            self.tabs.discard(self.x)
        elif arg(params, 0, 0) == 3:
            self.tabs.clear()

    def repeat(self, params):
        """REP: the last glyph drawn n more times."""
        if self.last_glyph is not None:
            for _ in range(arg(params, 0)):
                self.put(self.last_glyph, 0)

    def erase_display(self, params):
        """ED: to the end of the screen (0), from its start (1), all (2, 3)."""
        self.erases += 1
        mode = arg(params, 0, 0)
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

    def erase_in_line(self, params):
        """EL: to the end of the row (0), from its start (1), all of it (2)."""
        self.erases += 1
        mode = arg(params, 0, 0)
        if mode == 0:
            self.erase_line(self.y, self.x, self.cols)
        elif mode == 1:
            self.erase_line(self.y, 0, self.x + 1)
        else:
            self.erase_line(self.y, 0, self.cols)

    def erase_chars(self, params):
        """ECH: n cells from the cursor, the cursor kept."""
        self.erases += 1
        self.erase_line(self.y, self.x, min(self.cols, self.x + arg(params, 0)))

    def set_margins(self, params):
        """DECSTBM: the scrolling region; the cursor goes home."""
        self.top = arg(params, 0) - 1
        self.bottom = min(self.rows, arg(params, 1, self.rows) or self.rows) - 1
        self.x = self.y = 0

    def insert_lines(self, params):
        """IL: n blank rows at the cursor's, those below pushed down."""
        for _ in range(arg(params, 0)):
            del self.cells[self.bottom]
            self.cells.insert(self.y, [self.blank()] * self.cols)

    def delete_lines(self, params):
        """DL: n rows from the cursor's removed, blanks coming in below."""
        for _ in range(arg(params, 0)):
            del self.cells[self.y]
            self.cells.insert(self.bottom, [self.blank()] * self.cols)

    def insert_chars(self, params):
        """ICH: n blanks at the cursor, the rest of the row pushed right."""
        row = self.cells[self.y]
        n = arg(params, 0)
        self.cells[self.y] = (row[:self.x] + [self.blank()] * n + row[self.x:])[:self.cols]

    def delete_chars(self, params):
        """DCH: n cells at the cursor removed, blanks coming in at the end."""
        row = self.cells[self.y]
        n = arg(params, 0)
        self.cells[self.y] = row[:self.x] + row[self.x + n:] + [self.blank()] * n

    def device_status(self, params):
        """DSR: the cursor's position (6) or "ready" (5), answered through
        replies; False for a report the emulator does not give."""
        if arg(params, 0, 0) == 6:
            self.replies.append(b"\x1b[%d;%dR" % (self.y + 1, self.x + 1))
        elif arg(params, 0, 0) == 5:
            self.replies.append(b"\x1b[0n")
        else:
            return False
        return None

    def device_attributes(self, params):
        """DA: a VT100 with advanced video, as a program querying expects."""
        self.replies.append(b"\x1b[?1;2c")

    def cursor_shape(self, params):
        """The Linux console's cursor shape: nothing compared; else noted."""
        return None if "cursor shape" in self.features else False

    def sgr(self, params):
        """SGR: the pen's attributes and colours (sgr.py); what it does not
        know is noted."""
        self.pen, unknown = apply_sgr(self.pen, params)
        for v in unknown:
            self.note("SGR %s" % v)


def by_byte(entries):
    """{byte: handler} from {bytes: handler}: one entry for each byte."""
    return {b: h for keys, h in entries.items() for b in keys.encode("latin-1")}


def by_final(marker, entries):
    """{(marker, final): handler} from {finals: handler}."""
    return {(marker, f): h for finals, h in entries.items() for f in finals}


def to_state(state):
    """A handler that only enters state (a longer sequence follows)."""
    def enter(t):
        t.state = state
        t.seq = bytearray()
    return enter


def restore_after_esc(t):
    """ESC 8: the saved cursor and pen; a pending wrap ends."""
    t.restore_cursor()
    t.wrap_pending = False


STATE_HANDLERS = {
    "ground": Terminal.ground_byte,
    "esc": Terminal.esc_byte,
    "csi": Terminal.csi_byte,
    "string": Terminal.string_byte,
    "string_esc": Terminal.string_esc_byte,
    "charset": Terminal.charset_byte,
    "address": Terminal.address_byte,
}

ESC_HANDLERS = by_byte({
    "[": to_state("csi"),
    "]P_^": to_state("string"),        # OSC, DCS, APC, PM: up to ST or BEL
    "()*+-./#%": to_state("charset"),  # designations and DEC line modes
    "7": Terminal.save_cursor,
    "8": restore_after_esc,
    "c": Terminal.reset,
    "M": Terminal.reverse_index,
    "D": Terminal.linefeed,
    "E": Terminal.next_line,
    "H": lambda t: t.tabs.add(t.x),    # HTS
    "=>g\\": lambda t: None,           # keypad modes, screen's bell, a stray ST
})

def home(t):
    t.x = t.y = 0
    t.wrap_pending = False


VT52_ESC_HANDLERS = by_byte({
    "A": lambda t: t.cursor_up([]),
    "B": lambda t: t.cursor_down([]),
    "C": lambda t: t.cursor_forward([]),
    "D": lambda t: t.cursor_back([]),
    "H": home,
    "I": Terminal.reverse_index,
    "J": lambda t: t.erase_display([0]),
    "K": lambda t: t.erase_in_line([0]),
    "Y": to_state("address"),
    "FG=>": lambda t: None,  # graphics and keypad modes
})

ADM3A_ESC_HANDLERS = by_byte({"=": to_state("address")})

ADM3A_CONTROLS = {
    0x1A: lambda t: (t.erase_display([2]), home(t)),
    0x0B: lambda t: t.cursor_up([]),
    0x0C: lambda t: t.cursor_forward([]),
    0x1E: home,
}

CSI_HANDLERS = {
    **by_final("", {
        "h": lambda t, ps: t.set_modes(ps, True),
        "l": lambda t, ps: t.set_modes(ps, False),
        "Hf": Terminal.cursor_position,
        "A": Terminal.cursor_up,
        "Be": Terminal.cursor_down,
        "Ca": Terminal.cursor_forward,
        "D": Terminal.cursor_back,
        "E": Terminal.next_lines,
        "F": Terminal.previous_lines,
        "G`": Terminal.column,
        "d": Terminal.row,
        "I": lambda t, ps: t.tab_forward(arg(ps, 0)),
        "Z": lambda t, ps: t.tab_back(arg(ps, 0)),
        "g": Terminal.clear_tabs,
        "b": Terminal.repeat,
        "J": Terminal.erase_display,
        "K": Terminal.erase_in_line,
        "X": Terminal.erase_chars,
        "m": Terminal.sgr,
        "r": Terminal.set_margins,
        "S": lambda t, ps: t.scroll_up(arg(ps, 0)),
        "T": lambda t, ps: t.scroll_down(arg(ps, 0)),
        "L": Terminal.insert_lines,
        "M": Terminal.delete_lines,
        "@": Terminal.insert_chars,
        "P": Terminal.delete_chars,
        "s": lambda t, ps: t.save_cursor(),
        "u": lambda t, ps: t.restore_cursor(),
        "n": Terminal.device_status,
        "c": Terminal.device_attributes,
        "t": lambda t, ps: None,       # window operations: title stacks, sizes
    }),
    **by_final("?", {
        "h": lambda t, ps: t.set_private_modes(ps, True),
        "l": lambda t, ps: t.set_private_modes(ps, False),
        "c": Terminal.cursor_shape,
        # xterm's save and restore of private modes (XTSAVE, XTRESTORE): of
        # the modes that change nothing compared, nothing to follow.
        "s": lambda t, ps: all(mode in IGNORED_PRIVATE_MODES for mode in ps) or False,
        "r": lambda t, ps: all(mode in IGNORED_PRIVATE_MODES for mode in ps) or False,
    }),
    **by_final("!", {"p": lambda t, ps: t.soft_reset()}),
}
