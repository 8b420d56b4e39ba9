"""What a terminal type offers a renderer: its entry's own strings, read at
run time with Python's curses module (entry.py), and background-colour
erase. Where there is no curses module or no entry, the bench's own ANSI
forms stand in, with bce, ECH and REP from `infocmp`, `tput` or a table."""

import shutil
import subprocess
from dataclasses import dataclass, replace
from functools import lru_cache

from .ansi_forms import AnsiForms
from .entry import read_entry
from .entry_forms import EntryForms

# The terminal types measure 1 runs on: two with bce, one without.
TERMS = ("xterm-256color", "screen-256color", "linux")

# What those offer, for a machine without infocmp or tput. From `infocmp -1`
# of ncurses 6.4's database.
KNOWN = {
    "xterm-256color": dict(bce=True, ech=True, rep=True),
    "screen-256color": dict(bce=False, ech=False, rep=False),
    "linux": dict(bce=True, ech=True, rep=False),
}


@dataclass(frozen=True)
class Caps:
    """A terminal type as the bound and the emulator see it.

    bce: erases fill with the current background (else the default one);
    forms: the bytes of each move, SGR and erase (EntryForms or AnsiForms);
    ech, rep: ECH and REP may be used; erase: the bound may erase at all
    (off for the blanks-written bound); source: where the facts came from."""
    term: str
    bce: bool
    forms: object
    ech: bool
    rep: bool
    erase: bool = True
    source: str = "table"

    def glyphs_only(self):
        """The same terminal for a renderer that writes every blank out: no
        erase, no REP."""
        return replace(self, erase=False, ech=False, rep=False)

    def describe(self):
        """The type's line in the report: what the bound may use and where
        its strings came from, so that a fallback is seen."""
        return "%s: %s, %s, %s, %s; the bound in %s" % (
            self.term,
            "bce (erases fill with the current background)" if self.bce
            else "no bce (erases fill with the default background)",
            "ECH" if self.ech else "no ECH", "REP" if self.rep else "no REP",
            self.forms.colours_text, self.source)


def from_infocmp(term):
    """(bce, ech, rep) from `infocmp -1 term`, or None when that cannot be read."""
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
    return dict(bce="bce" in names, ech="ech" in names, rep="rep" in names), "infocmp"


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
    return dict(bce=status == 0, ech=known["ech"], rep=known["rep"]), "tput and table"


def ansi_capabilities(term, why):
    """Caps in the bench's own ANSI forms, for a type whose entry could not
    be read (why): bce, ECH and REP from infocmp, else tput, else the table
    (else a terminal without any of them)."""
    found = from_infocmp(term) or from_tput(term)
    if found:
        facts, source = found
    else:
        facts = KNOWN.get(term, dict(bce=False, ech=False, rep=False))
        source = "table" if term in KNOWN else "unknown: assumed bare"
    forms = AnsiForms(ech=facts["ech"], rep=facts["rep"])
    return Caps(term, facts["bce"], forms, facts["ech"], facts["rep"],
                source="%s, as the entry could not be read (%s); bce, ECH, REP from %s"
                % (forms.source, why, source))


@lru_cache(maxsize=None)
def capabilities(term):
    """Caps of term: from its entry where curses can read it, else in the
    bench's ANSI forms."""
    entry, why = read_entry(term)
    if entry is None:
        return ansi_capabilities(term, why)
    forms = EntryForms(entry)
    return Caps(term, entry.flags["bce"], forms, forms.has_ech, forms.has_rep,
                source=forms.source)
