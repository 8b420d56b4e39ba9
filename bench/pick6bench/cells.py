"""What a cell holds and what the eye sees of it: the pen's layout, the look
of a cell and of an erased one, and a screen as the bench compares it. The
emulator fills these; the bound and the checks read them."""

# Pen: (fg, bg, bold, dim, italic, underline, blink, reverse, hidden);
# fg/bg None for the default colour, 0-255 for indexed, ('rgb', r, g, b).
DEFAULT_PEN = (None, None, False, False, False, False, False, False, False)
FG, BG, BOLD, DIM, ITALIC, UNDERLINE, BLINK, REVERSE, HIDDEN = range(9)
BLANK = (" ", DEFAULT_PEN)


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
        """The glyphs of row r, for comparing texts whatever their colours."""
        return "".join(ch for ch, _ in self.cells[r])

    def state(self):
        """(cells, (x, y), pen, visible), the form the bound takes."""
        return (self.cells, (self.x, self.y), self.pen, self.cursor_visible)
