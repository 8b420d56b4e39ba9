"""pick6 bench: output cost, system calls per key and start-up time.

Runs the real binary on a pseudo-terminal of 80 x 25 and prints figures; it
asserts nothing. See bench/README.md.
"""
