"""The bytes a renderer that keeps to a type's terminfo entry sends: every
move, colour change and erase made of the entry's own strings, exactly as
the entry gives them, pure SGR strings (ESC [ params m) apart, which may be
combined into one SGR.

Moves: cup, and where cheaper hpa/vpa, cuf/cub/cuu/cud or their one-step
forms repeated, cr, home, ri, and the line feed where the entry's cud1 or
ind is one. Colours: setaf/setab, op (both colours to the default), sgr0;
with 16 colours or more the bright ones are 8-15, with 8 a bright
foreground is bold and a bright background blink, without colours there
are none. An attribute is turned off only by sgr0, the attributes and
colours kept then sent again. Erases: el, el1, ed, ech, clear."""

import re

from .ansi_forms import ON, AnsiForms, colour_code
from .cells import BG, BLINK, BOLD, DEFAULT_PEN, DIM, FG, HIDDEN, ITALIC, REVERSE, UNDERLINE
from .screen import COLS

ATTRIBUTES = ((BOLD, "bold"), (DIM, "dim"), (ITALIC, "sitm"), (UNDERLINE, "smul"),
              (BLINK, "blink"), (REVERSE, "rev"), (HIDDEN, "invis"))
PURE_SGR = re.compile(r"\x1b\[([0-9;:]*)m\Z")
# What the entry has no string for (a colour beyond its count, an attribute
# it lacks, a move without cup) goes in the ANSI forms, so that every screen
# has a finite bound.
FALLBACK = AnsiForms()


def joined(parts):
    """The strings of an SGR change as sent: each run of pure SGR strings
    combined into one (ESC [ a ; b m), the others as they stand."""
    out, params = [], None
    for p in parts:
        m = PURE_SGR.match(p)
        if m:
            params = [m.group(1)] if params is None else params + [m.group(1)]
            continue
        if params is not None:
            out.append("\x1b[" + ";".join(params) + "m")
            params = None
        out.append(p)
    if params is not None:
        out.append("\x1b[" + ";".join(params) + "m")
    return "".join(out)


def cheapest(options):
    """The shortest of options that exist (None where a form is missing)."""
    options = [o for o in options if o is not None]
    return min(options, key=len) if options else None


class EntryForms:
    """The forms of one entry (see the module's comment); the same faces as
    ansi_forms.AnsiForms."""

    source = "the entry's own strings, read with curses"
    el2 = None  # no entry string erases a whole row

    def __init__(self, entry):
        s, t = entry.strings, entry.tables
        self.s, self.t = s, t
        self.el, self.el1, self.ed = s["el"], s["el1"], s["ed"]
        self.clears = ((s["clear"], (0, 0)),) if s["clear"] else ()
        self.has_ech, self.has_rep = t["ech"] is not None, t["rep"] is not None
        self.down1 = [s["cud1"]] + (["\n"] if s["ind"] == "\n" and s["cud1"] != "\n" else [])
        colours = entry.numbers["colors"]
        self.colours = colours if colours >= 8 and t["setaf"] and t["setab"] else 0
        self.eight = 8 <= self.colours < 16
        self.colours_text = (
            "%d colours (bright as 8-15)" % self.colours if self.colours >= 16 else
            "%d colours (a bright foreground as bold, a bright background as blink)"
            % self.colours if self.eight else "no colours")
        self.moves, self.sgrs = {}, {}

    # -- cursor moves --
    def steps(self, one, many, n):
        """n steps of one kind: the parametrised form, or the one-step form
        repeated; None where the entry has neither."""
        return cheapest([many[n - 1] if many else None, one * n if one else None])

    def horizontal(self, x0, x1):
        """Cheapest bytes from column x0 to x1 on the row, or None."""
        if x0 == x1:
            return ""
        t, s = self.t, self.s
        dx = x1 - x0
        options = [t["hpa"][x1] if t["hpa"] else None]
        if dx > 0:
            options.append(self.steps(s["cuf1"], t["cuf"], dx))
        else:
            options.append(self.steps(s["cub1"], t["cub"], -dx))
        if s["cr"]:
            forward = "" if x1 == 0 else self.steps(s["cuf1"], t["cuf"], x1)
            options.append(None if forward is None else s["cr"] + forward)
        return cheapest(options)

    def vertical(self, y0, y1):
        """Cheapest bytes from row y0 to y1, the column kept, or None. The
        line feed and ri never reach a margin here: the region is the
        whole screen."""
        if y0 == y1:
            return ""
        t, s = self.t, self.s
        dy = y1 - y0
        options = [t["vpa"][y1] if t["vpa"] else None]
        if dy > 0:
            options += [self.steps(one, t["cud"], dy) for one in self.down1]
        else:
            options += [self.steps(s["cuu1"], t["cuu"], -dy), self.steps(s["ri"], None, -dy)]
        return cheapest(options)

    def move(self, frm, to):
        """Cheapest bytes that take the cursor from frm to to, both (x, y)
        0-based; frm may be (COLS, y), the wrap pending after the last
        column, which any move leaves from the last column."""
        key = (frm, to)
        if key in self.moves:
            return self.moves[key]
        (x0, y0), (x1, y1) = frm, to
        x0 = min(x0, COLS - 1)
        options = [""] if (x0, y0) == (x1, y1) else \
            [self.t["cup"][y1][x1] if self.t["cup"] else None,
             self.s["home"] if to == (0, 0) else None,
             self.both(self.vertical(y0, y1), self.horizontal(x0, x1))]
        if self.s["home"] and (x0, y0) != (x1, y1):
            options.append(self.both(self.s["home"],
                                     self.both(self.vertical(0, y1), self.horizontal(0, x1))))
        best = cheapest(options)
        self.moves[key] = best = FALLBACK.move(frm, to) if best is None else best
        return best

    @staticmethod
    def both(a, b):
        """Two steps one after the other, None where either is missing."""
        return None if a is None or b is None else a + b

    # -- colours and attributes --
    def canonical(self, pen):
        """The pen as this type tells pens apart: with 8 colours a bold
        foreground and a blinking background are the bright colours, so
        that (7, bold) and 15 are one pen; without colours, no colours."""
        if self.colours >= 16:
            return pen
        p = list(pen)
        if not self.colours:
            p[FG] = p[BG] = None
            return tuple(p)
        for slot, flag in ((FG, BOLD), (BG, BLINK)):
            if p[flag] and isinstance(p[slot], int) and p[slot] < 16:
                p[slot] = p[slot] % 8 + 8
                p[flag] = False
        return tuple(p)

    def wire(self, pen):
        """A canonical pen as the terminal holds it once drawn: with 8
        colours the bright ones as bold and blink."""
        if not self.eight:
            return pen
        p = list(pen)
        for slot, flag in ((FG, BOLD), (BG, BLINK)):
            if isinstance(p[slot], int) and 8 <= p[slot] < 16:
                p[slot] -= 8
                p[flag] = True
        return tuple(p)

    def colour(self, slot, c):
        """setaf/setab of colour c (the ANSI forms' where the entry has no
        string for it)."""
        table = self.t["setaf" if slot == FG else "setab"]
        if isinstance(c, int) and table and c < len(table):
            return table[c]
        return "\x1b[%sm" % (colour_code(c, 30, 90, "39") if slot == FG else
                              colour_code(c, 40, 100, "49"))

    def attribute(self, f):
        """The string that turns attribute f on (the ANSI forms' where the
        entry lacks it)."""
        name = dict(ATTRIBUTES)[f]
        if self.s[name]:
            return self.s[name]
        return "\x1b[%sm" % ON[f]

    def sgr_for(self, pen, want, fields):
        """Cheapest SGR change that gives pen (canonical) the values of want
        in fields; the other fields may change only as op or sgr0 changes
        them. Returns (bytes, new canonical pen)."""
        key = (pen, want, fields)
        if key not in self.sgrs:
            self.sgrs[key] = self.cheapest_change(pen, want, fields)
        return self.sgrs[key]

    def cheapest_change(self, pen, want, fields):
        """sgr_for's work: the changes that keep the pen and the one through
        sgr0, on the pens as the terminal holds them."""
        if self.eight:
            fields = tuple(sorted(set(fields) | {BOLD for f in fields if f == FG}
                                  | {BLINK for f in fields if f == BG}))
        pen, want = self.wire(self.canonical(pen)), self.wire(self.canonical(want))
        target = tuple(want[f] if f in fields else pen[f] for f in range(9))
        if target == pen:
            return "", self.canonical(pen)
        options = self.keeping(pen, target, fields)
        reset = tuple(want[f] if f in fields else DEFAULT_PEN[f] for f in range(9))
        options.append(([self.s["sgr0"] or "\x1b[m"] + self.sent(DEFAULT_PEN, reset), reset))
        text, new = min(((joined(parts), p) for parts, p in options), key=lambda o: len(o[0]))
        return text, self.canonical(new)

    def sent(self, pen, target):
        """The strings that take a pen with no attribute off to target: the
        attributes it lacks, then the colours that differ."""
        on = [self.attribute(f) for f, _ in ATTRIBUTES if target[f] and not pen[f]]
        return on + [self.colour(s, target[s]) for s in (FG, BG)
                     if target[s] is not None and target[s] != pen[s]]

    def keeping(self, pen, target, fields):
        """The changes that need no sgr0: none where an attribute goes off;
        where a colour goes to the default, op first, then the other colour
        again (or, where it is free, left at the default)."""
        if any(pen[f] and not target[f] for f, _ in ATTRIBUTES):
            return []
        if not any(pen[s] is not None and target[s] is None for s in (FG, BG)):
            return [(self.sent(pen, target), target)]
        if not self.s["op"]:
            return []
        cleared = pen[:FG] + (None, None) + pen[BG + 1:]
        free = tuple(None if f in (FG, BG) and f not in fields else target[f] for f in range(9))
        ends = [target] + ([free] if free != target else [])
        return [([self.s["op"]] + self.sent(cleared, t), t) for t in ends]

    # -- erases, repeats, the cursor's visibility --
    def rep(self, glyph, n):
        """The entry's rep drawing glyph n times in all, or None: it takes
        the glyph as one byte, so only ASCII."""
        reps = self.t["rep"]
        return reps[glyph][n - 1] if reps and glyph in reps and n <= len(reps[glyph]) else None

    def ech(self, n):
        """The entry's ech for n cells, or None where it has none."""
        return self.t["ech"][n - 1] if self.has_ech else None

    def show(self, visible):
        """cnorm or civis; the ANSI forms' where the entry lacks them."""
        s = self.s["cnorm" if visible else "civis"]
        return s if s is not None else FALLBACK.show(visible)
