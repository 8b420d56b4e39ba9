"""The bench's own ANSI forms, for a type whose entry cannot be read (no
curses module, no entry): each move, SGR and erase in its shortest ANSI
spelling, whether or not the type's entry defines it. CUP with omissible
parameters left out, ESC[nA/B/C/D with n left out where it is 1, CHA, VPA,
CR, LF, BS, RI; SGR counting only the components that change, or a reset
first; ECH, EL (to the end, the start, the whole row), ED, REP."""

from functools import lru_cache

from .cells import BG, BLINK, BOLD, DEFAULT_PEN, DIM, FG, HIDDEN, ITALIC, REVERSE, UNDERLINE
from .screen import COLS


def csi_n(n, final):
    """ESC [ n final, n left out where it is 1 (the default)."""
    return "\x1b[" + (str(n) if n != 1 else "") + final


@lru_cache(maxsize=None)
def horizontal(x0, x1, cols=COLS):
    """Cheapest bytes that take the cursor from column x0 to x1 on its row."""
    if x0 == x1:
        return ""
    dx = x1 - x0
    options = ["\x1b[" + (str(x1 + 1) if x1 else "") + "G",       # CHA
               csi_n(abs(dx), "C" if dx > 0 else "D")]             # CUF, CUB
    if dx < 0:
        options.append("\b" * -dx)                                 # BS
    if x1 == 0:
        options.append("\r")
    else:
        options.append("\r" + csi_n(x1, "C"))
    return min(options, key=len)


@lru_cache(maxsize=None)
def vertical(y0, y1):
    """Cheapest bytes that take the cursor from row y0 to y1, column kept."""
    if y0 == y1:
        return ""
    dy = y1 - y0
    options = ["\x1b[" + (str(y1 + 1) if y1 else "") + "d",       # VPA
               csi_n(abs(dy), "B" if dy > 0 else "A")]
    if dy > 0:
        options.append("\n" * dy)
    else:
        options.append("\x1bM" * -dy)                             # RI, never at the top margin
    return min(options, key=len)


@lru_cache(maxsize=None)
def move_bytes(frm, to, cols=COLS):
    """Cheapest bytes that take the cursor from frm to to, both (x, y) 0-based;
    frm may be (cols, y), the wrap pending after the last column, which any
    move leaves from the last column."""
    (x0, y0), (x1, y1) = frm, to
    x0 = min(x0, cols - 1)
    if (x0, y0) == (x1, y1):
        return ""
    cup = "\x1b["
    if y1 or x1:
        cup += str(y1 + 1) if y1 else ""
    if x1:
        cup += ";" + str(x1 + 1)
    cup += "H"
    # A CR first is part of the horizontal step; LF keeps the column.
    return min(cup, vertical(y0, y1) + horizontal(x0, x1, cols), key=len)


def colour_code(c, base_lo, base_hi, default):
    """The SGR parameter of colour c: 30 + c (base_lo) for 0-7, 90 + c - 8
    (base_hi) for 8-15, the 256-colour or RGB form beyond, default for None."""
    if c is None:
        return default
    if isinstance(c, tuple):
        return "%d;2;%d;%d;%d" % ((base_lo + 8,) + c[1:])
    if c < 8:
        return str(base_lo + c)
    if c < 16:
        return str(base_hi + c - 8)
    return "%d;5;%d" % (base_lo + 8, c)


ON = {BOLD: "1", DIM: "2", ITALIC: "3", UNDERLINE: "4", BLINK: "5", REVERSE: "7", HIDDEN: "8"}
OFF = {BOLD: "22", DIM: "22", ITALIC: "23", UNDERLINE: "24", BLINK: "25", REVERSE: "27",
       HIDDEN: "28"}


def sgr_codes(frm, to, fields):
    """The SGR parameters that take pen frm to pen to in fields, only those
    that change."""
    codes = []
    for f in fields:
        if frm[f] == to[f]:
            continue
        if f == FG:
            codes.append(colour_code(to[f], 30, 90, "39"))
        elif f == BG:
            codes.append(colour_code(to[f], 40, 100, "49"))
        else:
            codes.append(ON[f] if to[f] else OFF[f])
    return codes


@lru_cache(maxsize=None)
def sgr_for(pen, want, fields):
    """Cheapest SGR that gives pen the values of want in fields; the other
    fields may change only through a reset. Returns (bytes, new pen)."""
    target = list(pen)
    for f in fields:
        target[f] = want[f]
    target = tuple(target)
    if target == pen:
        return "", pen
    codes = sgr_codes(pen, target, fields)
    plain = "\x1b[" + ";".join(codes) + "m"
    # Or a reset first: ESC[;...m, or ESC[m alone.
    reset_pen = tuple(want[f] if f in fields else DEFAULT_PEN[f] for f in range(9))
    reset = sgr_codes(DEFAULT_PEN, reset_pen, fields)
    reset_seq = "\x1b[" + (";" + ";".join(reset) if reset else "") + "m"
    if len(reset_seq) < len(plain):
        return reset_seq, reset_pen
    return plain, target


class AnsiForms:
    """The forms a renderer is given (see entry_forms.EntryForms for the
    same faces from an entry), in the bench's own ANSI spelling."""

    source = "the bench's own ANSI forms"
    el, el1, el2, ed = "\x1b[K", "\x1b[1K", "\x1b[2K", "\x1b[J"
    # The whole screen erased, the cursor kept (None) or sent to a cell.
    clears = (("\x1b[2J", None),)
    colours_text = "colours as ANSI's 16 and 256 (bright as 8-15)"

    def __init__(self, ech=True, rep=True):
        self.has_ech, self.has_rep = ech, rep

    def move(self, frm, to):
        """The cheapest move in ANSI spelling (see move_bytes)."""
        return move_bytes(frm, to)

    def sgr_for(self, pen, want, fields):
        """The cheapest SGR change and the pen it leaves (see sgr_for)."""
        return sgr_for(pen, want, fields)

    def canonical(self, pen):
        """Every pen is drawn as it stands."""
        return pen

    def wire(self, pen):
        """A pen is held as it was drawn."""
        return pen

    def rep(self, glyph, n):
        """The glyph, then REP for n - 1 more copies."""
        return glyph + csi_n(n - 1, "b")

    def ech(self, n):
        """ECH for n cells, the count left out where it is 1."""
        return csi_n(n, "X")

    def show(self, visible):
        """DECTCEM: the cursor shown or hidden."""
        return "\x1b[?25h" if visible else "\x1b[?25l"
