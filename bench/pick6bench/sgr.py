"""What the parameters of an SGR do to a pen, as the emulator reads them:
the flags through a table, the colours of one parameter by their ranges,
the indexed and RGB colours of 38 and 48 with the parameters after them."""

from .cells import (BG, BLINK, BOLD, DEFAULT_PEN, DIM, FG, HIDDEN, ITALIC, REVERSE,
                    UNDERLINE)

# SGR parameters that set or clear pen flags: (fields, value).
SGR_FLAGS = {
    1: ((BOLD,), True), 2: ((DIM,), True), 3: ((ITALIC,), True), 4: ((UNDERLINE,), True),
    5: ((BLINK,), True), 6: ((BLINK,), True), 7: ((REVERSE,), True), 8: ((HIDDEN,), True),
    22: ((BOLD, DIM), False), 23: ((ITALIC,), False), 24: ((UNDERLINE,), False),
    25: ((BLINK,), False), 27: ((REVERSE,), False), 28: ((HIDDEN,), False),
}


def apply_sgr(pen, params):
    """The pen after an SGR with params (None for a parameter left out), and
    the parameters it did not know, for the emulator to count."""
    pen = list(pen)
    unknown = []
    if not params:
        params = [0]
    i = 0
    while i < len(params):
        v = params[i] or 0
        if v == 0:
            pen = list(DEFAULT_PEN)
        elif v in SGR_FLAGS:
            fields, on = SGR_FLAGS[v]
            for f in fields:
                pen[f] = on
        elif v in (38, 48):
            taken = extended_colour(pen, FG if v == 38 else BG, params, i)
            if taken is None:
                unknown.append(v)
            i += taken or 0
        elif not basic_colour(pen, v):
            unknown.append(v)
        i += 1
    return tuple(pen), unknown


def basic_colour(pen, v):
    """An SGR colour of one parameter (30-37, 39, 40-47, 49, 90-97,
    100-107) into pen; False when v is none of them."""
    if 30 <= v <= 37:
        pen[FG] = v - 30
    elif 40 <= v <= 47:
        pen[BG] = v - 40
    elif 90 <= v <= 97:
        pen[FG] = v - 90 + 8
    elif 100 <= v <= 107:
        pen[BG] = v - 100 + 8
    elif v == 39:
        pen[FG] = None
    elif v == 49:
        pen[BG] = None
    else:
        return False
    return True


def extended_colour(pen, slot, params, i):
    """38/48 at params[i]: an indexed (5;n) or RGB (2;r;g;b) colour into
    pen's slot. Returns how many parameters after i it took, None when
    they make no colour."""
    mode = params[i + 1] if i + 1 < len(params) else None
    if mode == 5 and i + 2 < len(params):
        pen[slot] = params[i + 2]
        return 2
    if mode == 2 and i + 4 < len(params):
        pen[slot] = ("rgb",) + tuple(params[i + 2:i + 5])
        return 4
    return None
