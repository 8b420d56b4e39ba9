"""What the bench's terminal emulator (bench/pick6bench/terminal.py) shows
after the first bytes of a recorded output, for the test that keeps it in
step with the tests' model terminal (tests/e2e/models_in_step_test.cpp).

    bench_screens.py OUTPUT TERM bce|no-bce OFFSET...

plays the file OUTPUT on an emulator of TERM, 80 x 25, erasing in the
current colours with bce, and after each OFFSET bytes (ascending) prints
"at OFFSET" and the screen in the form the test writes the model's in:

    cursor COLUMN ROW shown|hidden, wrap pending|no wrap pending
    modes: autowrap on|off, insert on|off
    pen STYLE
    between sequences: yes|no
    not acted on: none|WHAT xCOUNT, ...
    row N: {STYLE}TEXT{STYLE}TEXT...   (one for each row, runs of one style)

STYLE is "FG,BG" and the attributes set, each "," and its name; a colour
is "-" for the default, its number, or #rrggbb."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "bench"))

from pick6bench.cells import BG, FG  # noqa: E402
from pick6bench.terminal import Terminal  # noqa: E402

# The pen's attributes after its two colours, by their place in cells.py's
# layout.
ATTRIBUTES = ("bold", "dim", "italic", "underline", "blink", "reverse", "hidden")


def colour(value):
    if value is None:
        return "-"
    if isinstance(value, tuple):
        return "#%02x%02x%02x" % tuple(value[1:])
    return str(value)


def style(pen):
    names = [name for name, on in zip(ATTRIBUTES, pen[2:]) if on]
    return ",".join([colour(pen[FG]), colour(pen[BG])] + names)


def row_text(cells):
    out, last = [], None
    for glyph, pen in cells:
        if pen != last:
            out.append("{%s}" % style(pen))
            last = pen
        out.append(glyph)
    return "".join(out)


def screen(t):
    yield "cursor %d %d %s, %s" % (t.x + 1, t.y + 1, "shown" if t.cursor_visible else "hidden",
                                  "wrap pending" if t.wrap_pending else "no wrap pending")
    yield "modes: autowrap %s, insert %s" % ("on" if t.autowrap else "off", "on" if t.insert else "off")
    yield "pen {%s}" % style(t.pen)
    yield "between sequences: %s" % ("yes" if t.in_ground() else "no")
    unknown = ", ".join("%s x%d" % (what, n) for what, n in sorted(t.unknown.items()))
    yield "not acted on: %s" % (unknown or "none")
    for r, cells in enumerate(t.cells):
        yield "row %d: %s" % (r + 1, row_text(cells))


def main():
    path, term, bce = sys.argv[1:4]
    data = open(path, "rb").read()
    t = Terminal(bce=bce == "bce", term=term)
    done = 0
    out = open(sys.stdout.fileno(), "w", encoding="utf-8", newline="\n", closefd=False)
    for offset in map(int, sys.argv[4:]):
        t.feed(data[done:offset])
        done = offset
        out.write("at %d\n" % offset)
        for line in screen(t):
            out.write(line + "\n")
    out.flush()


if __name__ == "__main__":
    main()
