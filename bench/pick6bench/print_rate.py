"""Measure 4: the rows of --print, a million of them, against a C program
that draws and writes the same rows with printf."""

import os
import statistics
import subprocess
import tempfile
import time

from .programs import compile_program

ROWS = 1000000
UPPER = 49


def seconds_to_null(argv):
    """Seconds from spawn to exit of argv with standard output on /dev/null."""
    start = time.perf_counter()
    subprocess.run(argv, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def rows_valid(text):
    """Lines of six distinct ascending numbers in 1..UPPER, single spaces; the
    count of them, or None at the first line that is not."""
    count = 0
    for line in text.split("\n")[:-1]:
        numbers = [int(f) for f in line.split(" ")]
        if len(numbers) != 6 or " ".join(map(str, numbers)) != line:
            return None
        if numbers != sorted(set(numbers)) or numbers[0] < 1 or numbers[-1] > UPPER:
            return None
        count += 1
    return count


def same_rows_as_reference(binary, ref):
    """Whether pick6 (with TZ=UTC0, so that its clock reading is the UTC
    seconds) and the reference, started within one second, print the same
    rows; tried again when the second changed between them."""
    env = dict(os.environ, TZ="UTC0")
    for _ in range(5):
        before = int(time.time())
        mine = subprocess.run([binary, "--print", str(UPPER), "1000"], stdout=subprocess.PIPE,
                              env=env, check=True).stdout
        theirs = subprocess.run([ref, str(UPPER), "1000"], stdout=subprocess.PIPE, check=True).stdout
        if int(time.time()) == before:
            return mine == theirs
    return None


def measure_print(binary, runs):
    """Prints the median time of `binary --print 49 1000000 > /dev/null` and of
    the reference over runs alternated runs each, and their ratio."""
    print("== 4. --print %d %d to /dev/null (median of %d, alternated) ==" % (UPPER, ROWS, runs))
    out = subprocess.run([binary, "--print", str(UPPER), str(ROWS)], stdout=subprocess.PIPE,
                         check=True).stdout.decode()
    valid = rows_valid(out)
    print("output: %d bytes, %s" % (len(out), "%d valid rows" % valid if valid is not None
                                    else "NOT all rows valid"))
    with tempfile.TemporaryDirectory() as tmp:
        try:
            ref, _ = compile_program("reference_print", tmp)
        except (subprocess.CalledProcessError, OSError) as e:
            print("cannot build the reference: %s\n" % e)
            return
        same = same_rows_as_reference(binary, ref)
        print("the first 1000 rows in one second: %s" % {True: "the same as the reference's",
                                                        False: "NOT the reference's",
                                                        None: "not compared (the second kept changing)"}[same])
        argv = {"pick6": [binary, "--print", str(UPPER), str(ROWS)],
                "reference": [ref, str(UPPER), str(ROWS)]}
        times = {"pick6": [], "reference": []}
        for name in argv:  # warm the page cache for both
            seconds_to_null(argv[name])
        for _ in range(runs):
            for name in argv:
                times[name].append(seconds_to_null(argv[name]))
    for name in ("pick6", "reference"):
        ts = times[name]
        print("%-10s median %7.1f ms  min %7.1f ms  max %7.1f ms  (%.1f million rows/s)"
              % (name, statistics.median(ts) * 1e3, min(ts) * 1e3, max(ts) * 1e3,
                 ROWS / statistics.median(ts) / 1e6))
    print("ratio pick6/reference (medians): %.2f"
          % (statistics.median(times["pick6"]) / statistics.median(times["reference"])))
    print()
