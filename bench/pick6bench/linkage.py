"""How pick6 links the terminfo library (tinfo), and the flags that link the
start-up reference the same way, so that the loader's share of the library
and the reading of the entry are paid on both sides of measure 3: the
shared library, or the static archive; the reference calls setupterm as
pick6 does."""

import os
import shutil
import subprocess
from dataclasses import dataclass

from .programs import compiler


@dataclass(frozen=True)
class Linkage:
    """kind: "shared", "archive" or "none"; path: the library file linked
    (None where none is found); how: what told the bench."""
    kind: str
    path: str
    how: str


def tool_output(argv):
    """A tool's standard output, or None when it is missing or fails."""
    if not shutil.which(argv[0]):
        return None
    try:
        run = subprocess.run(argv, capture_output=True, text=True, timeout=30)
    except (OSError, subprocess.SubprocessError):
        return None
    return run.stdout if run.returncode == 0 else None


def shared_tinfo(binary):
    """The libtinfo.so the dynamic loader gives binary (from ldd), or None."""
    for line in (tool_output(["ldd", binary]) or "").splitlines():
        name, _, where = line.strip().partition(" => ")
        if name.startswith("libtinfo.so"):
            path = where.split(" (")[0].strip()
            return path if os.path.isabs(path) else name
    return None


def defines_setupterm(binary):
    """Whether binary holds setupterm itself (nm), None where nm cannot tell."""
    out = tool_output(["nm", binary])
    if out is None:
        return None
    return any(l.split()[-2:] in (["T", "setupterm"], ["t", "setupterm"])
               for l in out.splitlines())


def tinfo_archive():
    """libtinfo.a where the compiler finds libraries, or None."""
    out = tool_output([compiler(), "-print-file-name=libtinfo.a"])
    path = out.strip() if out else ""
    return os.path.realpath(path) if os.path.isabs(path) and os.path.exists(path) else None


def pick6_tinfo(binary):
    """How binary links tinfo: the shared library where ldd lists one, else
    the archive where setupterm is inside it, else none."""
    shared = shared_tinfo(binary)
    if shared:
        return Linkage("shared", shared, "ldd lists it")
    inside = defines_setupterm(binary)
    if inside:
        return Linkage("archive", tinfo_archive(), "no libtinfo.so in ldd; setupterm inside")
    return Linkage("none", None, "no libtinfo.so in ldd; setupterm %s" % (
        "not inside" if inside is False else "not looked for (no nm)"))


def reference_flags(link):
    """The linker flags that give the reference the same tinfo: the shared
    library, or the archive; where pick6 links none, the reference links
    the usual -ltinfo, since it must read the entry all the same."""
    if link.kind in ("shared", "archive") and link.path:
        return [link.path]
    return ["-ltinfo"]


def describe(link, reference):
    """A line for the report: how pick6 links tinfo, and what the built
    reference shows of it."""
    if link.kind == "shared":
        got = shared_tinfo(reference)
        return ("pick6 links the shared tinfo (%s: %s); the reference links it too and "
                "calls setupterm: %s" % (link.how, link.path,
                                         "ldd lists %s" % got if got else "but ldd does NOT list it"))
    if link.kind == "archive":
        if not link.path:
            return "pick6 holds the static tinfo (%s); no libtinfo.a found: the reference " \
                   "links no tinfo" % link.how
        inside = defines_setupterm(reference)
        return ("pick6 links the static tinfo archive (%s); the reference links %s too and "
                "calls setupterm: %s"
                % (link.how, link.path, "setupterm inside" if inside else
                   "setupterm NOT inside" if inside is False else "not checked (no nm)"))
    return "pick6 links no tinfo (%s): the reference links -ltinfo and calls setupterm" % link.how
