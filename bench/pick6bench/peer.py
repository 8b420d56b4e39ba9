"""The peer of measure 1: peer_screens.c, an ncurses program that draws
pick6's screens for the same keys, built into a temporary directory."""

import shutil
import subprocess

from .programs import compile_program, compiler


# (name, column, arguments, the terminal's own colours): the ways the peer
# sets up white on blue. ncurses sends the colours it assumes as defaults
# all the same; only on a terminal whose own default colours are white on
# blue does it send none ("at its best").
MODES = [("ncurses pair", "pair", [], (None, None)),
         ("ncurses assumed colours", "assumed", ["--assume"], (7, 4)),
         ("ncurses at its best", "best", ["--terminal"], (7, 4))]


def ncurses_flags():
    """Compiler and linker flags for ncurses: pkg-config's, else -lncurses."""
    if shutil.which("pkg-config"):
        try:
            cflags = subprocess.run(["pkg-config", "--cflags", "ncurses"], capture_output=True,
                                    text=True, timeout=10)
            libs = subprocess.run(["pkg-config", "--libs", "ncurses"], capture_output=True,
                                  text=True, timeout=10)
            if cflags.returncode == 0 and libs.returncode == 0:
                return cflags.stdout.split(), libs.stdout.split()
        except (OSError, subprocess.SubprocessError):
            pass
    return [], ["-lncurses"]


def build_peer(tmp):
    """Compiles peer_screens.c into tmp. Returns (path, None), or (None, why)
    when there is no compiler or no ncurses to build it with."""
    if not shutil.which(compiler()):
        return None, "no C compiler (%s)" % compiler()
    cflags, libs = ncurses_flags()
    try:
        exe, out = compile_program("peer_screens", tmp, cflags, libs, check=False)
    except (OSError, subprocess.SubprocessError) as e:
        return None, "the compiler did not run: %s" % e
    if out.returncode != 0:
        lines = [l for l in out.stderr.splitlines() if l.strip()]
        return None, "peer_screens.c does not build here (%s)" % (
            lines[0] if lines else "status %d" % out.returncode)
    return exe, None
