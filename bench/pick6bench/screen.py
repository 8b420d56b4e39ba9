"""What pick6 shows on its pty: the size, the fixed texts and the colours."""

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
