"""The lower bound: what any renderer must send to turn one screen into the
next, counted from the two screens alone.

The bound is the cheapest way through the rows in reading order with these
means, each in the bytes of the type's forms (entry_forms.py: the entry's
own strings; ansi_forms.py where the entry cannot be read): glyphs (rep
for one repeated right after itself where the terminal has it); the
cheapest cursor move, or drawing again the few cells in between, or the
pending wrap after the last column, which takes the next glyph to the next
row for nothing; the cheapest SGR change, one SGR for a blank and the
glyph after it where that saves one; and, where an erase gives the colour
wanted, ech over a run of blanks, el or el1 in a row, ed to the end of the
screen or clear for the whole screen, the background set first (or with it
the pen of the next glyph). An erase gives the pen's background on a
terminal with bce and the default one without. Scrolling, insert and
delete are not counted: pick6's screens never move text. Tab moves are not
counted either: the tab stops are whatever the last program or `tabs`
left, which no renderer can know, so none can count on them. The SGR
choices come from sequences.py, as the bench's renderer's do, so that the
two count alike.
"""

from .cells import UNDERLINE, cell_key, erased_key
from .screen import COLS, ROWS
from .sequences import ALL_FIELDS, bg_options, canonical_state, pen_change_cost, sgr_cost

NOT_ERASED = "not erased"
GLYPHS = "glyphs"  # a piece no erase can give
INF = float("inf")


def plain_blank(cell):
    """A blank that shows only its background, which one SGR with the next
    glyph's pen may give."""
    ch, pen = cell
    return ch == " " and not pen[UNDERLINE]


def place(cur, pen, to, row_cells, forms, rows=ROWS):
    """Cheapest way to bring the cursor from cur to to: a move, or, on the
    same row and to the right, drawing again the cells in between as they
    stand (cheaper than a move for a gap of a few cells); from the pending
    wrap after the last column, the next glyph lands at the start of the next
    row for nothing. Returns (bytes, pen)."""
    (x0, y0), (x1, y1) = cur, to
    cols = len(row_cells)
    if x0 == cols and (x1, y1) == (0, y0 + 1) and y1 < rows:
        return 0, pen
    cost = len(forms.move(cur, to))
    if y0 == y1 and x0 < x1 and x1 - x0 <= cost:
        fill, p = 0, pen
        for x in range(x0, x1):
            c, p = sgr_cost(p, row_cells[x], forms)
            fill += c + len(row_cells[x][0].encode("utf-8"))
        if fill < cost:
            return fill, p
    return cost, pen


def write_cost(pen, row_cells, s, t, caps):
    """Bytes that draw cells s..t-1 of a row from a pen, REP taking over a
    glyph drawn again where that is cheaper, and a blank that needs a colour
    given the whole pen of the glyph after it where one SGR then does for
    both. Returns (bytes, pen)."""
    forms = caps.forms
    cost = 0
    x = s
    while x < t:
        cell = row_cells[x]
        c, p = sgr_cost(pen, cell, forms)
        if c and plain_blank(cell):
            j = x + 1
            while j < t and plain_blank(row_cells[j]) and \
                    cell_key(row_cells[j]) == cell_key(cell):
                j += 1
            if j < t and not plain_blank(row_cells[j]):
                q = row_cells[j][1]
                if cell_key((" ", q)) == cell_key(cell):
                    both = len(forms.sgr_for(pen, q, ALL_FIELDS)[0])
                    if both < c + sgr_cost(p, row_cells[j], forms)[0]:
                        c, p = both, q
        pen = p
        glyph = len(cell[0].encode("utf-8"))
        cost += c + glyph
        x += 1
        if caps.rep:
            n = 0
            while x + n < t and row_cells[x + n][0] == cell[0] \
                    and sgr_cost(pen, row_cells[x + n], forms)[0] == 0:
                n += 1
            if n:
                r = repeat_cost(cell[0], n, caps)
                cost += n * glyph if r is None else min(n * glyph, r)
                x += n
    return cost, pen


def repeat_cost(glyph, n, caps):
    """Bytes that draw n more copies of a glyph just drawn, with rep drawing
    all n + 1 in place of the one; None where rep cannot take the glyph."""
    r = caps.forms.rep(glyph, n + 1) if caps.rep else None
    return None if r is None else len(r) - len(glyph.encode("utf-8"))


def blanks_cost(n, caps):
    """Bytes of n blanks after the first of a run, written or repeated."""
    r = repeat_cost(" ", n, caps) if n else None
    return n if r is None else min(n, r)


def prune(states, forms):
    """Drops each state that another reaches for no more than its cost:
    (cursor, pen) -> cost, with the cost of moving and of changing the pen."""
    items = sorted(states.items(), key=lambda kv: kv[1])
    kept = []
    for (cur, pen), cost in items:
        dominated = False
        for (cur2, pen2), cost2 in kept:
            # The pending wrap is reached only by drawing the last column.
            if cur2 == cur or cur[0] < COLS:
                reach = cost2 + (0 if cur2 == cur else len(forms.move(cur2, cur))) \
                    + (0 if pen2 == pen else pen_change_cost(pen2, pen, forms))
                if reach <= cost:
                    dominated = True
                    break
        if not dominated:
            kept.append(((cur, pen), cost))
    return dict(kept)


def runs(base, target, lo, hi, erasable):
    """The cells of lo..hi-1 that must change, as (start, end, bg) pieces:
    bg is the background of a piece of blanks an erase could give (None
    for the default one), else GLYPHS."""
    out = []
    x = lo
    while x < hi:
        if base[x] == target[x]:
            x += 1
            continue
        key = target[x]
        kind = key[1] if key == erased_key(key[1]) and key[1] in erasable else GLYPHS
        s = x
        while x < hi and base[x] != target[x] and \
                (target[x] == key if kind != GLYPHS else
                 not (target[x] == erased_key(target[x][1]) and target[x][1] in erasable)):
            x += 1
        out.append((s, x, kind))
    return out


def erase_strings(forms):
    """The row erases the forms have, by the plans' names: 'EL2' the whole
    row, 'EL1' its start to x, 'EL0'/'ED0' from x to the end of the row /
    of the screen; None where the forms lack one."""
    return {"EL2": forms.el2, "EL1": forms.el1, "EL0": forms.el, "ED0": forms.ed}


def row_plans(y, base, target, erasable, e, below, forms):
    """The erases a row may start with or use part-way: (op, x, bg) or None,
    op one of erase_strings' that the forms have."""
    have = erase_strings(forms)
    cols = len(target)
    plans = [None]
    needed = [base[x] != target[x] for x in range(cols)]
    if not any(needed):
        return plans
    for b in erasable:
        blank = erased_key(b)
        starts, ends = [], []
        x = 0
        while x < cols:
            if needed[x] and target[x] == blank:
                s = x
                while x < cols and target[x] == blank:
                    x += 1
                starts.append(s)
                ends.append(x - 1)
            else:
                x += 1
        tail = cols
        while tail > 0 and target[tail - 1] == blank:
            tail -= 1
        if tail < cols and tail not in starts:
            starts.append(tail)
        if not starts:
            continue
        if have["EL2"]:
            plans.append(("EL2", None, b))
        if have["EL0"]:
            plans += [("EL0", s, b) for s in starts]
        for x1 in ends if have["EL1"] else ():
            if all(target[x] == blank or needed[x] for x in range(x1 + 1)):
                plans.append(("EL1", x1, b))
        if have["ED0"] and b in below and e != b:
            for s in sorted(set(starts) | {0}):
                plans.append(("ED0", s, b))
    return plans


def row_states(y, base, target, cells1, cur, pen, e, caps, erasable, below, memo, glyph_pen):
    """Every way through row y from cursor cur and pen: [(e', cur', pen', cost)],
    e' the background the rows below were erased to (or NOT_ERASED, or e).
    memo holds the cost of drawing a piece from a pen, for the one call of
    lower_bound; glyph_pen[y * cols + x] the pen of the first glyph at or
    after (x, y)."""
    row_cells = cells1[y]
    out = []
    for plan in row_plans(y, base, target, erasable, e, below, caps.forms):
        pieces, b_after = plan_pieces(plan, y, base, target, cur, e, erasable)
        states = {(cur, pen): 0}
        for kind, what in pieces:
            if kind == "erase":
                nxt = erase_step(states, what, y, row_cells, caps, glyph_pen)
            else:
                nxt = draw_step(states, what, y, row_cells, caps, glyph_pen, memo)
            states = prune(nxt, caps.forms)
            if not states:
                break
        for (c, p), cost in states.items():
            out.append((b_after, c, p, cost))
    return out


def plan_pieces(plan, y, base, target, cur, e, erasable):
    """A row's plan as the pieces a renderer goes through in order: the
    erase, if any, and the runs to draw before and after it, each run
    against what the row holds by then. Returns the pieces and the
    background the rows below are left with."""
    cols = len(target)
    if plan is None:
        return [("draw", r) for r in runs(base, target, 0, cols, erasable)], e
    op, x, b = plan
    blank = erased_key(b)
    if op in ("EL2", "EL1"):
        lo, hi = (0, cols) if op == "EL2" else (0, x + 1)
        erased = base[:lo] + [blank] * (hi - lo) + base[hi:]
        if op == "EL2":
            # The whole row is erased from wherever the first draw starts.
            rs = runs(erased, target, 0, cols, erasable)
            x = rs[0][0] if rs else min(cur[0], cols - 1) if cur[1] == y else 0
        return [("erase", (op, x, b))] + \
            [("draw", r) for r in runs(erased, target, 0, cols, erasable)], e
    erased = base[:x] + [blank] * (cols - x)
    pieces = [("draw", r) for r in runs(base, target, 0, x, erasable)] + \
        [("erase", (op, x, b))] + \
        [("draw", r) for r in runs(erased, target, x, cols, erasable)]
    return pieces, b if op == "ED0" else e


def erase_step(states, what, y, row_cells, caps, glyph_pen):
    """The states after an erase (op, x, bg) from each state: the cursor
    placed at x, the background set, the sequence sent."""
    op, x, b = what
    cols = len(row_cells)
    seq = erase_strings(caps.forms)[op]
    nxt = {}
    for (c0, p0), cost in states.items():
        pc, p1 = place(c0, p0, (x, y), row_cells, caps.forms)
        for sg, p2 in bg_options(p1, b, caps, True, glyph_pen[y * cols + x]):
            key = ((x, y), p2)
            total = cost + pc + len(sg) + len(seq)
            if total < nxt.get(key, INF):
                nxt[key] = total
    return nxt


def draw_step(states, what, y, row_cells, caps, glyph_pen, memo):
    """The states after a run (s, t, kind) from each state: glyphs drawn,
    or blanks of one background written or erased with ECH."""
    s, t, b = what
    cols = len(row_cells)
    after_piece = glyph_pen[y * cols + t]
    nxt = {}
    for (c0, p0), cost in states.items():
        pc, p1 = place(c0, p0, (s, y), row_cells, caps.forms)
        if b == GLYPHS:
            drawn = memo.get((y, s, t, p1))
            if drawn is None:
                drawn = memo[(y, s, t, p1)] = write_cost(p1, row_cells, s, t, caps)
            wc, p2 = drawn
            key = ((t, y), p2)
            if cost + pc + wc < nxt.get(key, INF):
                nxt[key] = cost + pc + wc
            continue
        for sg, p2 in bg_options(p1, b, caps, False, after_piece):
            key = ((t, y), p2)
            total = cost + pc + len(sg) + 1 + blanks_cost(t - s - 1, caps)
            if total < nxt.get(key, INF):
                nxt[key] = total
        if caps.ech:
            for sg, p2 in bg_options(p1, b, caps, True, after_piece):
                key = ((s, y), p2)
                total = cost + pc + len(sg) + len(caps.forms.ech(t - s))
                if total < nxt.get(key, INF):
                    nxt[key] = total
    return nxt


def erasable_below(k1, erasable):
    """below[y]: the backgrounds of the blanks an erase could give on the
    rows after y."""
    below = [set() for _ in k1]
    seen = set()
    for y in range(len(k1) - 1, -1, -1):
        below[y] = set(seen)
        for key in k1[y]:
            if key[1] in erasable and key == erased_key(key[1]):
                seen.add(key[1])
    return below


def screen_erases(cur0, pen0, erasable, caps, first_pen):
    """The states after one erase of the whole screen, from the start: the
    forms' clear (which may home the cursor), or a move home and ed; each
    background set first. {(bg, cursor, pen): bytes}"""
    forms = caps.forms
    ways = [(seq, to or cur0) for seq, to in forms.clears]
    if forms.ed:
        ways.append((forms.move(cur0, (0, 0)) + forms.ed, (0, 0)))
    states = {}
    for b in erasable:
        for sg, pen in bg_options(pen0, b, caps, True, first_pen):
            for seq, cur in ways:
                key = (b, cur, pen)
                states[key] = min(states.get(key, INF), len(sg) + len(seq))
    return states


def lower_bound(before, after, caps):
    """Bytes a renderer needs, at least, to go from screen before to after on
    a terminal with caps (see the module's comment for the means counted):
    the cheapest path through the rows in reading order, then the placement
    of the final cursor, and the cursor shown or hidden if that changed.
    Pens count as the type tells them apart."""
    forms = caps.forms
    cells0, cur0, pen0, vis0 = canonical_state(before, forms)
    cells1, cur1, _, vis1 = canonical_state(after, forms)
    rows, cols = len(cells1), len(cells1[0])
    k0 = [[cell_key(c) for c in row] for row in cells0]
    k1 = [[cell_key(c) for c in row] for row in cells1]
    erasable = set()
    if caps.erase:
        for row in k1:
            for key in row:
                if key == erased_key(key[1]) and (caps.bce or key[1] is None):
                    erasable.add(key[1])
    below = erasable_below(k1, erasable)
    glyph_pen = [None] * (rows * cols + 1)
    for i in range(rows * cols - 1, -1, -1):
        cell = cells1[i // cols][i % cols]
        glyph_pen[i] = glyph_pen[i + 1] if plain_blank(cell) else cell[1]
    memo = {}
    states = {(NOT_ERASED, cur0, pen0): 0}
    states.update(screen_erases(cur0, pen0, erasable, caps, glyph_pen[0]))
    for y in range(rows):
        nxt = {}
        for (e, cur, pen), cost in states.items():
            base = k0[y] if e == NOT_ERASED else [erased_key(e)] * cols
            if base == k1[y]:
                options = [(e, cur, pen, 0)]
            else:
                options = row_states(y, base, k1[y], cells1, cur, pen, e, caps,
                                     sorted(erasable, key=str), below[y], memo, glyph_pen)
            for e2, c2, p2, c in options:
                key = (e2, c2, p2)
                if cost + c < nxt.get(key, INF):
                    nxt[key] = cost + c
        # Prune within each erase state alone: the states differ in what
        # the rows below still need.
        states = {}
        for e in {k[0] for k in nxt}:
            part = prune({(c, p): v for (e2, c, p), v in nxt.items() if e2 == e}, forms)
            for (c, p), v in part.items():
                states[(e, c, p)] = v
    best = INF
    for (e, cur, pen), cost in states.items():
        best = min(best, cost + place(cur, pen, cur1, cells1[cur1[1]], forms)[0])
    if vis0 != vis1:
        best += len(forms.show(vis1))
    return best
