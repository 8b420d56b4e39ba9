"""The glyphs a step sent again: bytes drawn on cells the step left as they
were, told apart from gap fills, the few cells between changed ones (or
between a changed one and the cursor's place at the end) that a renderer
draws again because that costs no more than a cursor move."""

from .cells import cell_key


def resent(before, after, prints, forms):
    """Bytes of glyphs drawn on cells that the step left as they were, split
    into gap fills (a few cells between changed ones, or up to the cursor's
    place at the end, drawn again because that is no dearer than the type's
    cheapest move across them, in its forms) and text re-sent; and the
    stretches of re-sent text."""
    cells0, cells1 = before[0], after[0]
    cursor = after[1]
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
            if not n:
                continue
            # Against a move across the gap: drawn blanks that cost no more
            # than the move are no re-sent text.
            if changed(y, a - 1) and (changed(y, b + 1) or cursor == (b + 1, y)) and \
                    n <= len(forms.move((a, y), (b + 1, y))):
                gaps += n
                continue
            text += n
            s = "".join(cells1[y][i][0] for i in range(a, b + 1))
            texts.append("(%d,%d) %r" % (a + 1, y + 1, s.strip() or "%d blanks" % len(s)))
    return gaps, text, texts
