"""The lower bound: what any renderer must send to turn one screen into the
next, counted from the two screens alone; and the glyphs a step sent again."""

from .terminal import (BG, BLINK, BOLD, DEFAULT_PEN, DIM, FG, HIDDEN, ITALIC, REVERSE,
                       UNDERLINE, cell_key)


def dec(n):
    """Digits of n in a sequence parameter."""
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
    """(row, first col, end col) of each maximal run of cells that look different."""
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
