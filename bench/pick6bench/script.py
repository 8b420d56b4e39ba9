"""The scripted session of measure 1: its keys, the steps at which the
programs read the clock for a seed, and the steps that redraw the screen."""

# The steps at which the programs read the clock for a seed.
SEEDING = ("range wait key", "message key (new screen)")


def script_session():
    """(label, key) steps of the scripted session; None for the start."""
    steps = [("start screen", None), ("key 4", b"4"), ("key 9", b"9"),
             ("Enter (range line)", b"\r"), ("range wait key", b" ")]
    kept = 1  # the range wait key brings row 1 up
    reject_at = 10
    row = 1
    while kept <= 20:
        if row == reject_at:
            steps.append(("N rejects row %d" % row, b"n"))
            reject_at = None
            continue
        if kept == 20:
            steps.append(("keep row 20 (message)", b" "))
        else:
            steps.append(("keep row %d" % row, b" "))
        kept += 1
        row += 1
    steps.append(("message key (new screen)", b" "))
    steps.append(("Q", b"q"))
    return steps


def full_screen_step(label):
    """The steps whose screen is drawn anew, whose bytes the report lists."""
    return label in ("start screen", "message key (new screen)", "Q")
