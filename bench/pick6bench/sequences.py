"""The SGR a renderer sends for a cell or an erase, on top of a type's forms
(entry_forms.py, or ansi_forms.py where the entry cannot be read): only
the fields a cell shows, the whole pen of the next glyph at once where that
saves an SGR, the background an erase needs; and screens with their pens
as the type tells them apart. The bound (bound.py) and the bench's greedy
renderer (bound_check.py) both count with these, so that the two count
alike."""

from .cells import BG, DEFAULT_PEN, FG, REVERSE, UNDERLINE

ALL_FIELDS = tuple(range(9))
BLANK_FIELDS = (BG, REVERSE)
REVERSE_BLANK_FIELDS = (FG, REVERSE)


def sgr_bytes(pen, cell, forms):
    """Cheapest SGR that makes pen fit to draw cell; returns (bytes, new pen).
    A blank needs only its background (and reverse), so a blank keeps the
    foreground the pen has."""
    ch, want = cell
    if ch == " " and not want[UNDERLINE]:
        fields = BLANK_FIELDS if not want[REVERSE] else REVERSE_BLANK_FIELDS
    else:
        fields = ALL_FIELDS
    return forms.sgr_for(pen, want, fields)


def sgr_cost(pen, cell, forms):
    """Bytes of the cheapest SGR for cell, and the pen it leaves."""
    s, p = sgr_bytes(pen, cell, forms)
    return len(s), p


def bg_options(pen, bg, caps, erase, nxt):
    """The SGRs that give background bg to an erase (erase true) or to
    written blanks: only the fields that matter, or at once the whole pen of
    the next glyph nxt (one SGR where two would follow each other) when that
    has background bg. An erase on a terminal without bce gives the default
    background whatever the pen. [(bytes, new pen)], empty when nothing can
    give bg."""
    if erase and not caps.bce:
        return [("", pen)] if bg is None else []
    want = (None, bg) + DEFAULT_PEN[2:]
    out = [caps.forms.sgr_for(pen, want, (BG,) if erase else BLANK_FIELDS)]
    if nxt is not None and nxt[BG] == bg and (erase or not nxt[REVERSE]):
        out.append(caps.forms.sgr_for(pen, nxt, ALL_FIELDS))
    return out


def erase_sgr(pen, bg, caps):
    """The cheapest SGR that makes an erase give background bg: (bytes, new
    pen), or None when no pen can give bg."""
    options = bg_options(pen, bg, caps, True, None)
    return options[0] if options else None


def pen_change_cost(a, b, forms):
    """Bytes that turn pen a into pen b exactly."""
    return len(forms.sgr_for(a, b, ALL_FIELDS)[0])


def canonical_state(state, forms):
    """A screen state (cells, cursor, pen, visible) with every pen as the
    type tells pens apart (with 8 colours a bold 7 is 15), so that the bound
    counts what shows rather than how a program spelled it."""
    cells, cur, pen, visible = state
    seen = {}

    def canon(p):
        if p not in seen:
            seen[p] = forms.canonical(p)
        return seen[p]

    return ([[(ch, canon(p)) for ch, p in row] for row in cells], cur, canon(pen), visible)
