"""A self-check of the bound: on random before/after screens, a plain greedy
renderer of the bench's own, played on the emulator, must leave the after
screen and never send fewer bytes than the bound, on each terminal type.
It speaks the type's forms as the bound counts them (the entry's own
strings, entry_forms.py) and shares the bound's SGR choices (sequences.py)
but none of its search, so a bound that counted too much would show here."""

import random
import statistics

from .bound import lower_bound
from .cells import DEFAULT_PEN, cell_key, erased_key
from .screen import COLS, ROWS
from .sequences import canonical_state, erase_sgr, sgr_bytes
from .terminal import Terminal
from .terminfo import TERMS, capabilities

GLYPHS = "abcXYZ0123-=. \u00e9\u2500"
COLOURS = [None, 0, 4, 7, 15]
BGS = [None, 0, 4]


def random_pen(rng):
    return (rng.choice(COLOURS), rng.choice(BGS), rng.random() < 0.3) + DEFAULT_PEN[3:]


def random_screen(rng):
    bg = rng.choice(BGS)
    fg = rng.choice(COLOURS)
    cells = [[(" ", (fg, bg) + DEFAULT_PEN[2:])] * COLS for _ in range(ROWS)]
    paint(rng, cells, rng.randint(0, 15))
    return cells


def paint(rng, cells, n):
    """n random edits: runs of text (some of one glyph repeated), and blocks
    of blanks in another background."""
    for _ in range(n):
        y, x = rng.randrange(ROWS), rng.randrange(COLS)
        length = rng.randint(1, 40)
        if rng.random() < 0.3:
            blank = (" ", (rng.choice(COLOURS), rng.choice(BGS)) + DEFAULT_PEN[2:])
            for yy in range(y, min(ROWS, y + rng.randint(1, 6))):
                for xx in range(x, min(COLS, x + length)):
                    cells[yy][xx] = blank
            continue
        pen = random_pen(rng)
        same = rng.choice(GLYPHS) if rng.random() < 0.3 else None
        for xx in range(x, min(COLS, x + length)):
            cells[y][xx] = (same or rng.choice(GLYPHS), pen)


def random_pair(rng):
    before = random_screen(rng)
    if rng.random() < 0.3:
        after = random_screen(rng)
    else:
        after = [row[:] for row in before]
        paint(rng, after, rng.randint(1, 12))
        if rng.random() < 0.3:   # a few rows cleared to the screen's background
            blank = after[0][0] if after[0][0][0] == " " else (" ", DEFAULT_PEN)
            for y in rng.sample(range(ROWS), rng.randint(1, 8)):
                after[y] = [blank] * COLS
    pos = lambda: (rng.randrange(COLS), rng.randrange(ROWS))
    return ((before, pos(), random_pen(rng), rng.random() < 0.8),
            (after, pos(), DEFAULT_PEN, rng.random() < 0.8))


class Renderer:
    """Bytes and the cursor and pen they leave, built left to right, in the
    type's forms."""

    def __init__(self, cur, pen, caps):
        self.out, self.cur, self.pen, self.caps = [], cur, pen, caps
        self.forms = caps.forms

    def move(self, to, glyph=False):
        x, y = self.cur
        if glyph and x == COLS and to == (0, y + 1) and to[1] < ROWS:
            self.cur = to   # the pending wrap puts the next glyph there
            return
        if (min(x, COLS - 1), y) != to:
            self.out.append(self.forms.move(self.cur, to))
        self.cur = to

    def draw(self, row, y, x0, x1):
        x, y0 = self.cur
        if y0 == y and x < x0 and x0 - x <= 3:
            # A short gap drawn again as it stands, where that is cheaper.
            fill, pen = "", self.pen
            for c in row[x:x0]:
                s, pen = sgr_bytes(pen, c, self.forms)
                fill += s + c[0]
            if len(fill.encode("utf-8")) < len(self.forms.move(self.cur, (x0, y))):
                self.out.append(fill)
                self.pen, self.cur = pen, (x0, y)
        self.move((x0, y), glyph=True)
        x = x0
        while x < x1:
            cell = row[x]
            s, self.pen = sgr_bytes(self.pen, cell, self.forms)
            text, copies = self.glyphs(row, cell[0], x + 1, x1)
            self.out.append(s + text)
            x += 1 + copies
        self.cur = (x1 if x1 < COLS else COLS, y)

    def glyphs(self, row, glyph, x, x1):
        """The glyph drawn before x, with rep for the copies that follow it
        in the same pen where that is shorter: (bytes, copies taken)."""
        n = 0
        if self.caps.rep:
            while x + n < x1 and row[x + n][0] == glyph and \
                    not sgr_bytes(self.pen, row[x + n], self.forms)[0]:
                n += 1
        r = self.forms.rep(glyph, n + 1) if n else None
        if r is not None and len(r.encode("utf-8")) < (n + 1) * len(glyph.encode("utf-8")):
            return r, n
        return glyph, 0

    def erase(self, bg, seq, to=None):
        """An erase with the background it needs; to: where it leaves the
        cursor, if it moves it."""
        s, self.pen = erase_sgr(self.pen, bg, self.caps)
        self.out.append(s + seq)
        self.cur = to or self.cur

    def text(self):
        return "".join(self.out)


def render(before, after, k0, k1, caps, clear, rows_erase, ech_from):
    """One greedy way from before to after (k0, k1: their cells' looks): an
    optional whole-screen erase, then per row the changed cells drawn, runs
    of ech_from or more blanks erased with ECH, a blank end of row erased
    with EL."""
    cells0, cur0, pen0, vis0 = before
    cells1, cur1, _, vis1 = after
    r = Renderer(cur0, pen0, caps)
    erasable = lambda key: key == erased_key(key[1]) and (caps.bce or key[1] is None)
    base = k0
    if clear:
        counts = {}
        for row in k1:
            for key in row:
                if erasable(key):
                    counts[key[1]] = counts.get(key[1], 0) + 1
        if counts:
            bg = max(counts, key=counts.get)
            clear_screen(r, bg)
            base = [[erased_key(bg)] * COLS for _ in range(ROWS)]
    for y in range(ROWS):
        row, want, have = cells1[y], k1[y], base[y]
        tail = COLS
        if rows_erase and caps.forms.el and erasable(want[-1]):
            while tail > 0 and want[tail - 1] == want[-1]:
                tail -= 1
            if all(have[x] == want[x] for x in range(tail, COLS)):
                tail = COLS
        x = 0
        while x < tail:
            if have[x] == want[x]:
                x += 1
                continue
            s = x
            while x < tail and have[x] != want[x]:
                if erasable(want[s]) and want[x] != want[s]:
                    break
                if not erasable(want[s]) and erasable(want[x]):
                    break
                x += 1
            if caps.ech and erasable(want[s]) and x - s >= ech_from:
                r.move((s, y))
                r.erase(want[s][1], caps.forms.ech(x - s))
            else:
                r.draw(row, y, s, x)
        if tail < COLS:
            r.move((tail, y))
            r.erase(want[-1][1], caps.forms.el)
    r.move(cur1)
    text = r.text()
    if vis0 != vis1:
        text += caps.forms.show(vis1)
    return text.encode("utf-8")


def clear_screen(r, bg):
    """The whole screen erased to bg: the forms' clear, else home and ed."""
    forms = r.forms
    if forms.clears:
        seq, to = forms.clears[0]
        r.erase(bg, seq, to)
    else:
        r.move((0, 0))
        r.erase(bg, forms.ed)


def played(before, data, caps):
    """The emulator's screen after data, from before (its pen as the
    terminal holds it), with its pens as the type tells them apart."""
    cells0, cur0, pen0, vis0 = before
    t = Terminal(bce=caps.bce, term=caps.term)
    t.cells = [[(ch, caps.forms.wire(p)) for ch, p in row] for row in cells0]
    (t.x, t.y), t.pen, t.cursor_visible = cur0, caps.forms.wire(pen0), vis0
    t.feed(data)
    return canonical_state(t.snapshot(), caps.forms)


def best_render(before, after, caps):
    """The renderer's shortest output, over its choices, that leaves the after
    screen on the emulator: (length or None, the choices that left another)."""
    before, after = canonical_state(before, caps.forms), canonical_state(after, caps.forms)
    k0 = [[cell_key(c) for c in row] for row in before[0]]
    k1 = [[cell_key(c) for c in row] for row in after[0]]
    best, wrong = None, []
    for clear in (False, True):
        for rows_erase in (False, True):
            for ech_from in (5, 9):
                data = render(before, after, k0, k1, caps, clear, rows_erase, ech_from)
                cells, cur, _, visible = played(before, data, caps)
                if [[cell_key(c) for c in row] for row in cells] != k1 or \
                        cur != after[1] or visible != after[3]:
                    wrong.append("clear %s, rows %s, ECH from %d" % (clear, rows_erase, ech_from))
                elif best is None or len(data) < best:
                    best = len(data)
    return best, wrong


def self_check(pairs=25, seed=1):
    """Prints how the bench's renderer compares with the bound on random
    screen pairs, a line for each terminal type measure 1 uses."""
    for term in TERMS:
        check_type(capabilities(term), pairs, random.Random(seed))


def check_type(caps, pairs, rng):
    """The self-check on one type: the renderer never below the bound, and
    its output leaving the screen it meant on the emulator."""
    term = caps.term
    ratios, beaten, wrong = [], [], []
    for i in range(pairs):
        before, after = random_pair(rng)
        bound = lower_bound(before, after, caps)
        best, faults = best_render(before, after, caps)
        wrong += ["pair %d (%s)" % (i, f) for f in faults]
        if best is None:
            continue
        ratios.append(best / bound)
        if best < bound:
            beaten.append("pair %d: %d bytes, bound %d" % (i, best, bound))
    if not ratios:
        print("bound self-check, %s: none of the renderer's outputs left its screen" % term)
    else:
        print("bound self-check, %s: %d random screen pairs; the bench's greedy renderer, "
              "played on the emulator, sends %s the bound (ratio min %.2f, median %.2f, "
              "max %.2f)" % (term, pairs, "never less than" if not beaten else "LESS THAN",
                             min(ratios), statistics.median(ratios), max(ratios)))
    for b in beaten[:5]:
        print("  bound beaten: " + b)
    for w in wrong[:5]:
        print("  renderer or emulator fault, a different screen: " + w)
