"""What a terminal type offers a renderer, read from the machine's terminfo
database at run time: background-colour erase, and the two strings beyond
the common set that change the bound (ECH, REP)."""

import shutil
import subprocess
from dataclasses import dataclass, replace

# The terminal types measure 1 runs on: one with bce, one without.
TERMS = ("xterm-256color", "screen-256color")

# What those two offer, for a machine without infocmp or tput. From
# `infocmp -1` of ncurses 6.4's database.
KNOWN = {
    "xterm-256color": dict(bce=True, ech=True, rep=True),
    "screen-256color": dict(bce=False, ech=False, rep=False),
}


@dataclass(frozen=True)
class Caps:
    """A terminal type as the bound and the emulator see it.

    bce: erases fill with the current background (else the default one);
    ech, rep: ECH (erase n cells) and REP (repeat the last glyph) exist;
    erase: the bound may erase at all (off for the blanks-written bound);
    source: where the facts came from."""
    term: str
    bce: bool
    ech: bool
    rep: bool
    erase: bool = True
    source: str = "table"

    def glyphs_only(self):
        """The same terminal for a renderer that writes every blank out: no
        erase, no REP."""
        return replace(self, erase=False, ech=False, rep=False)

    def describe(self):
        return "%s: %s, %s%s (%s)" % (
            self.term,
            "bce (erases fill with the current background)" if self.bce
            else "no bce (erases fill with the default background)",
            "ECH" if self.ech else "no ECH",
            ", REP" if self.rep else "", self.source)


def from_infocmp(term):
    """Caps from `infocmp -1 term`, or None when that cannot be read."""
    if not shutil.which("infocmp"):
        return None
    try:
        out = subprocess.run(["infocmp", "-1", term], capture_output=True, text=True,
                             timeout=10)
    except (OSError, subprocess.SubprocessError):
        return None
    if out.returncode != 0:
        return None
    names = set()
    lines = [l.strip() for l in out.stdout.splitlines()]
    lines = [l for l in lines if l and not l.startswith("#")]
    for line in lines[1:]:  # the first names the entry
        names.add(line.rstrip(",").split("=", 1)[0].split("#", 1)[0])
    return Caps(term, "bce" in names, "ech" in names, "rep" in names, source="infocmp")


def from_tput(term):
    """bce from `tput -T term bce` (status 0 when set, 1 when not); the
    strings from the table."""
    if not shutil.which("tput"):
        return None
    try:
        status = subprocess.run(["tput", "-T", term, "bce"], capture_output=True,
                                timeout=10).returncode
    except (OSError, subprocess.SubprocessError):
        return None
    if status not in (0, 1):
        return None
    known = KNOWN.get(term, dict(ech=False, rep=False))
    return Caps(term, status == 0, known["ech"], known["rep"], source="tput and table")


def capabilities(term):
    """Caps of term: infocmp, else tput, else the table (else a terminal
    without bce, ECH or REP)."""
    caps = from_infocmp(term) or from_tput(term)
    if caps:
        return caps
    known = KNOWN.get(term, dict(bce=False, ech=False, rep=False))
    return Caps(term, source="table" if term in KNOWN else "unknown: assumed bare", **known)
