"""The page's grid read from its DOM, and given as tmux's capture-pane -p -e
prints a pane, so that the browser tests judge it by the terminal's checks.
"""

KEPT_ROWS = "pick6-kept-rows.txt"

# Each row an element of spans: a span's classes name its colours (f, b),
# the cursor's cell (c); the page's own line has none and is in the
# default colours.
READ_SCREEN = r"""(() => {
  const rows = [];
  let cursor = null;
  document.querySelectorAll('#grid > .row').forEach((row, r) => {
    const cells = [];
    for (const node of row.children) {
      const classes = ' ' + node.className + ' ';
      const fg = / f(\d+) /.exec(classes);
      const bg = / b(\d+) /.exec(classes);
      if (classes.includes(' c ')) cursor = [cells.length + 1, r + 1];
      for (const glyph of node.textContent) cells.push([glyph, fg ? +fg[1] : -1, bg ? +bg[1] : -1]);
    }
    rows.push(cells);
  });
  return {rows, cursor, status: document.documentElement.dataset.pick6Status ?? null};
})()"""

# The live region's lines, oldest first.
SPOKEN = "[...document.querySelectorAll('#spoken > p')].map((p) => p.textContent)"

# Date fixed at one time, for the page and the program alike.
FIXED_DATE = r"""(() => {
  const fixed = %d;
  const RealDate = Date;
  class FixedDate extends RealDate {
    constructor(...args) { if (args.length === 0) super(fixed); else super(...args); }
    static now() { return fixed; }
  }
  globalThis.Date = FixedDate;
})()"""

# The page has drawn the program's first screen.
STARTED = ("document.readyState === 'complete' && "
           "performance.getEntriesByName('pick6-first-screen').length > 0")


def ansi(colour):
    """The ANSI number of a text-mode colour: text mode's bit 0 is blue and
    bit 2 red, ANSI's the other way round."""
    return (colour & 8) | (colour & 2) | (colour & 1) << 2 | (colour & 4) >> 2


def sgr(fg, bg):
    """The SGR sequence that sets these text-mode colours from the default,
    as tmux writes them."""

    def colour(value, base, bright, default):
        if value < 0:
            return str(default)
        value = ansi(value)
        return str(base + value) if value < 8 else str(bright + value - 8)

    return "\x1b[" + ";".join(["0", colour(fg, 30, 90, 39), colour(bg, 40, 100, 49)]) + "m"


def capture(read):
    """A line "COLUMN ROW STATUS" (the cursor, 0 0 where none is drawn; the
    run's exit status once it has ended, else -), then the rows as
    capture-pane -p -e prints them."""
    column, row = read["cursor"] or (0, 0)
    status = "-" if read["status"] is None else read["status"]
    lines = []
    for cells in read["rows"]:
        line = ""
        pen = None
        for glyph, fg, bg in cells:
            if (fg, bg) != pen:
                pen = (fg, bg)
                line += sgr(fg, bg)
            line += glyph
        lines.append(line + "\x1b[0m")
    return f"{column} {row} {status}\n" + "\n".join(lines) + "\n"
