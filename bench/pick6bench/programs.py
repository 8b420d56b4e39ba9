"""The bench's own C programs: compiled from bench/ into a temporary
directory for the run."""

import os
import subprocess

BENCH_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def compiler():
    """The C compiler: $CC, else cc."""
    return os.environ.get("CC", "cc")


def compile_program(name, tmp, cflags=(), libs=(), check=True):
    """Compiles bench/<name>.c with -O2 into tmp/<name>. Returns the path
    and the compiler's run; with check, a failed build raises."""
    src = os.path.join(BENCH_DIR, name + ".c")
    exe = os.path.join(tmp, name)
    run = subprocess.run([compiler(), "-O2", *cflags, "-o", exe, src, *libs], check=check,
                         capture_output=not check, text=True, timeout=120)
    return exe, run
