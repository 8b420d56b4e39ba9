"""A terminal type's terminfo entry as Python's curses module reads it: the
flags, numbers and strings a renderer uses, and every parametrised string
expanded for each value the pty's size can ask of it, padding removed.

curses.setupterm takes effect only once in a process, so each type is read
in a child interpreter of its own (dump), which prints the entry as JSON
for read_entry."""

import json
import os
import re
import subprocess
import sys

from .screen import COLS, ROWS

FLAGS = ("bce", "am", "xenl")
NUMBERS = ("colors",)
# The strings used as they stand: moves, attributes, colours, erases, the
# cursor's visibility.
STRINGS = ("cr", "home", "ri", "ind", "cud1", "cub1", "cuf1", "cuu1", "el", "el1", "ed",
           "clear", "op", "sgr0", "bold", "dim", "sitm", "smul", "blink", "rev", "invis",
           "civis", "cnorm")
# The parametrised strings, each with the values it is expanded for.
ONE_VALUE = {"hpa": range(COLS), "vpa": range(ROWS), "cuf": range(1, COLS), "cub": range(1, COLS),
             "cuu": range(1, ROWS), "cud": range(1, ROWS), "ech": range(1, COLS + 1)}
# rep takes the glyph as a byte (%c): only printable ASCII can go through it.
REP_GLYPHS = [chr(c) for c in range(0x20, 0x7F)]
MAX_COLOURS = 256

PADDING = re.compile(rb"\$<[0-9]*\.?[0-9]*[*/]{0,2}>")
CHILD = "import sys; from pick6bench.entry import dump; dump(sys.argv[1])"
PACKAGE_PARENT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def unpadded(s):
    """A string as it goes to the terminal: the padding $<..> left out, bytes
    as latin-1 text so that each byte stays one character."""
    return PADDING.sub(b"", s).decode("latin-1")


def expansions(curses):
    """Every parametrised string the bound and the bench's renderer use,
    expanded for each value they may need; None where the entry lacks it."""
    def tparm(name, *values):
        s = curses.tigetstr(name)
        return None if s is None else unpadded(curses.tparm(s, *values))

    tables = {}
    cup = curses.tigetstr("cup")
    tables["cup"] = None if cup is None else [[tparm("cup", y, x) for x in range(COLS)]
                                              for y in range(ROWS)]
    for name, values in ONE_VALUE.items():
        tables[name] = None if curses.tigetstr(name) is None else \
            [tparm(name, v) for v in values]
    rep = curses.tigetstr("rep")
    tables["rep"] = None if rep is None else {
        g: [tparm("rep", ord(g), n) for n in range(1, COLS + 1)] for g in REP_GLYPHS}
    colours = max(0, min(curses.tigetnum("colors"), MAX_COLOURS))
    for name in ("setaf", "setab"):
        tables[name] = None if curses.tigetstr(name) is None else \
            [tparm(name, c) for c in range(colours)]
    return tables


def dump(term):
    """Run in the child: prints term's entry as JSON, or {"error": why}."""
    try:
        import curses
    except ImportError:
        print(json.dumps({"error": "no curses module"}))
        return
    try:
        curses.setupterm(term, sys.stdout.fileno())
    except curses.error:
        print(json.dumps({"error": "no terminfo entry for %s" % term}))
        return
    strings = {}
    for name in STRINGS:
        s = curses.tigetstr(name)
        strings[name] = None if s is None else unpadded(s)
    print(json.dumps({
        "flags": {name: curses.tigetflag(name) > 0 for name in FLAGS},
        "numbers": {name: curses.tigetnum(name) for name in NUMBERS},
        "strings": strings,
        "tables": expansions(curses),
    }))


class Entry:
    """A type's entry as read: flags, numbers (-1 where absent), strings and
    the expanded tables (None where absent)."""

    def __init__(self, term, data):
        self.term = term
        self.flags = data["flags"]
        self.numbers = data["numbers"]
        self.strings = data["strings"]
        self.tables = data["tables"]


def read_entry(term):
    """(Entry, None), or (None, why) when there is no curses module, no
    entry, or the child fails."""
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(
        [PACKAGE_PARENT] + ([env["PYTHONPATH"]] if env.get("PYTHONPATH") else []))
    try:
        run = subprocess.run([sys.executable, "-c", CHILD, term], capture_output=True,
                             text=True, env=env, timeout=60)
    except (OSError, subprocess.SubprocessError) as e:
        return None, "the entry could not be read (%s)" % e
    if run.returncode != 0:
        last = [l for l in run.stderr.splitlines() if l.strip()]
        return None, "the entry could not be read (%s)" % (last[-1] if last else run.returncode)
    data = json.loads(run.stdout)
    if "error" in data:
        return None, data["error"]
    return Entry(term, data), None
