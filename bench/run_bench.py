#!/usr/bin/env python3
"""pick6 bench: output cost, system calls per key and start-up time.

Runs the real binary on a pseudo-terminal of 80 x 25 and prints figures.
It asserts nothing and always exits 0; see bench/README.md.

    python3 bench/run_bench.py [path/to/pick6] [--runs N] [--only 1,2,3] [--verbose]
"""

import sys

from pick6bench.cli import main

if __name__ == "__main__":
    sys.exit(main())
