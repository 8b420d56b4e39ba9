"""What pick6 shows on its pty: the size, the fixed texts, the colours and
the rows its generator draws."""

COLS, ROWS = 80, 25

TITLE = "Pick 6 TAVEK Random Number Generator"
VERSION = "Version 3.0 - 12/05/93"
PROMPT_UPPER = "Enter the Upper Number of your TAVEK > "
SOFTWARE_LINE = "This OS/2 Software will provide Pick-6 TAVEK numbers"
RANGE_LINE = "in the range of 1 to %d for any TAVEK that meets this criteria."
WINDOW_TITLE = "Pick 6 1-%d Tavek Picks Window"
PROMPT_KEEP = "Keep this pick? Press N = Reject, Q = Quit, any other to continue.. "
SCREEN_FULL = "         All Picks Made for This Screen.. Press any key....           "

BLUE, BLACK, WHITE = 4, 0, 15  # ANSI colour numbers as the emulator stores them
# The same as direct colour gives them: the PC palette's RGB values.
BLUE_RGB, BLACK_RGB, WHITE_RGB, GREY_RGB = ("rgb", 0, 0, 170), ("rgb", 0, 0, 0), ("rgb", 255, 255, 255), \
    ("rgb", 170, 170, 170)
SIGN_OFF = TITLE + " - good luck!"
UPPER = 49  # the highest number the scripted session types


def picks(seed, upper, count):
    """The first count rows pick6 draws after seeding with seed: a 32-bit LCG
    (state * 22695477 + 1), each candidate 1 + (low 31 bits mod upper),
    drawn again while the row has it, six a row, sorted."""
    state = seed & 0xFFFFFFFF
    out = []
    for _ in range(count):
        row = []
        while len(row) < 6:
            state = (state * 22695477 + 1) & 0xFFFFFFFF
            candidate = 1 + (state & 0x7FFFFFFF) % upper
            if candidate not in row:
                row.append(candidate)
        out.append(sorted(row))
    return out


def pick_row_text(row):
    """A pick row as pick6 writes it: 14 blanks, each number two columns wide,
    "   -   " between them."""
    return " " * 14 + "   -   ".join("%2d" % v for v in row)
