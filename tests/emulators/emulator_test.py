#!/usr/bin/env python3
"""pick6 in real terminal emulators under Xvfb, driven by real key events
(xdotool through XTEST) and read back by the rows that --save keeps, the
status, xterm's answer to DECRQM and a screenshot's pixels.

  emulator_test.py PICK6 CASE

CASE is one of the names in CASES. Exits 0 when the case holds, 1 with what
went wrong, and 77 with one line why where this machine lacks what the
case needs (an X server, the emulator, xdotool, xwd, a terminfo entry).
Every wait polls for its condition, with time-outs long enough for a
loaded machine."""

import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SKIP = 77
WAIT = 60.0  # seconds for any one condition

# The fixed font's cells, and xterm's and st's border around them, in pixels.
CELL_W, CELL_H = 6, 13


class Skip(Exception):
    """What this machine lacks for the case."""


class Failure(Exception):
    """What the case found wrong."""


def wait_for(what, condition, seconds=WAIT):
    """Polls condition until it gives a true value, which it returns."""
    end = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(0.02)


def read_file(path):
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return None


class Display:
    """A private Xvfb, its number chosen by the server itself."""

    def __init__(self, tmp):
        if not shutil.which("Xvfb"):
            raise Skip("no Xvfb (Debian: xvfb)")
        r, w = os.pipe()
        # -noreset: by default the server resets when its last client leaves,
        # and refuses the clients that come meanwhile: the emulator, started
        # just after the probe below has gone, would find no display.
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=[w], stdout=subprocess.DEVNULL, stderr=open(os.path.join(tmp, "xvfb.log"), "w"))
        os.close(w)
        number = b""
        end = time.monotonic() + WAIT
        while not number.endswith(b"\n") and time.monotonic() < end:
            chunk = os.read(r, 16)
            if not chunk:
                break
            number += chunk
        os.close(r)
        if not number.endswith(b"\n"):
            self.close()
            raise Skip("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        # Answering clients, and still ours.
        env = dict(os.environ, DISPLAY=self.name)
        wait_for("the X server to answer", lambda: self.server.poll() is None and subprocess.run(
            ["xdotool", "getdisplaygeometry"], env=env, capture_output=True, timeout=WAIT).returncode == 0)

    def close(self):
        if self.server.poll() is None:
            self.server.terminate()
            self.server.wait(timeout=WAIT)


class Emulator:
    """An emulator on the display running pick6 under probe.py, which asks
    the terminal for its Alt-as-Escape setting before and after the run and
    records pick6's process id and status."""

    def __init__(self, display, tmp, kind, pick6, term_name, environment, resources):
        self.tmp = tmp
        self.kind = kind
        self.files = {name: os.path.join(tmp, name) for name in ("pid", "status", "before", "after", "picks")}
        title = "pick6-emulator-test-%d" % os.getpid()
        # The case's environment is given inside the emulator, which sets
        # some of its own (TERM, and kitty's and alacritty's COLORTERM) and
        # drops some of what it is started with (xterm drops COLORTERM).
        probe = ["env", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "TZ=UTC0"] + ["%s=%s" % pair for pair in environment.items()]
        probe += [sys.executable, os.path.join(HERE, "probe.py"), tmp, pick6, "--save", self.files["picks"]]
        env = dict(os.environ, DISPLAY=display.name)
        env.pop("COLORTERM", None)
        argv = EMULATORS[kind](title, term_name, resources) + probe
        self.process = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL,
                                        stderr=open(os.path.join(tmp, kind + ".log"), "w"))
        self.env = env
        # Mapped, and holding the keyboard's focus, which nothing else takes
        # on a display without a window manager: the keys reach it.
        found = wait_for("the emulator's window",
                         lambda: self.alive() and self.xdotool("search", "--onlyvisible", "--name", title).split())
        self.window = found[0]
        wait_for("the keyboard's focus on the window", self.focused)
        self.pid = int(wait_for("pick6's process id", lambda: read_file(self.files["pid"])))
        self.rchar = 0
        self.settle(0)

    def alive(self):
        if self.process.poll() is not None:
            raise Failure("the emulator ended: " + (read_file(os.path.join(self.tmp, self.kind + ".log")) or ""))
        return True

    def focused(self):
        self.xdotool("windowfocus", self.window)
        return self.xdotool("getwindowfocus").strip() == self.window

    def xdotool(self, *argv):
        done = subprocess.run(["xdotool", *argv], env=self.env, capture_output=True, text=True, timeout=WAIT)
        return done.stdout

    def read_so_far(self):
        """pick6's bytes read so far, from /proc; None once it has ended."""
        try:
            with open("/proc/%d/io" % self.pid) as f:
                for line in f:
                    if line.startswith("rchar:"):
                        return int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError):
            return None
        return None

    def waiting(self):
        """Whether pick6 waits for a key: blocked in poll without a time-out."""
        try:
            with open("/proc/%d/syscall" % self.pid) as f:
                fields = f.read().split()
        except (FileNotFoundError, ProcessLookupError):
            return False
        # poll(fds, 2, -1): the key read, not a write or a decoder's time-out.
        return len(fields) > 3 and fields[0] == "7" and int(fields[3], 16) in (0xffffffff, 0xffffffffffffffff)

    def settle(self, typed):
        """Waits until pick6 has read typed bytes more and waits again."""
        target = self.rchar + typed
        wait_for("pick6 to read %d bytes and wait again" % typed,
                 lambda: (self.read_so_far() or 0) >= target and self.waiting())
        self.rchar = self.read_so_far()

    def key(self, name, size):
        """Presses key name (xdotool's), which the emulator sends as size
        bytes, and waits for pick6 to take them."""
        self.xdotool("key", name)
        self.settle(size)

    def kept(self):
        text = read_file(self.files["picks"]) or ""
        return len(text.splitlines())

    def finish(self):
        """Waits for the run's end: pick6's status (negative: its signal)
        and xterm's answers to DECRQM 1036 before and after."""
        status = int(wait_for("pick6's status", lambda: read_file(self.files["status"])))
        return status, read_file(self.files["before"]).strip(), wait_for(
            "the answer after the run", lambda: read_file(self.files["after"])).strip()

    def screenshot(self):
        """The window's pixels once the emulator has drawn what pick6 sent:
        the same in two dumps a fifth of a second apart (the GL emulators
        draw on their own time)."""
        path = os.path.join(self.tmp, "window.xwd")
        last = [None]

        def settled():
            subprocess.run(["xwd", "-id", self.window, "-silent", "-out", path], env=self.env, check=True,
                           timeout=WAIT)
            with open(path, "rb") as f:
                dump = f.read()
            same = dump == last[0]
            last[0] = dump
            if not same:
                time.sleep(0.2)
            return same

        wait_for("the window to be drawn", settled)
        return read_xwd(path)

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=WAIT)
            except subprocess.TimeoutExpired:
                self.process.kill()


# How each emulator is started: 80 x 25 cells, the title to find its window
# by, nothing read from the user's own configuration. The GL emulators'
# default background, outside the cells, and their cursor are colours the
# picture never has.
EMULATORS = {
    "xterm": lambda title, term, resources: (
        ["xterm", "-geometry", "80x25", "-fn", "fixed", "-title", title, "-tn", term, "-xrm", "*allowTitleOps: false"]
        + [word for resource in resources for word in ("-xrm", resource)] + ["-e"]),
    "st": lambda title, term, resources: ["st", "-g", "80x25", "-f", "fixed", "-t", title, "-e"],
    "kitty": lambda title, term, resources: [
        "kitty", "--config", "NONE", "--title", title, "-o", "initial_window_width=80c", "-o",
        "initial_window_height=25c", "-o", "remember_window_size=no", "-o", "window_padding_width=0", "-o",
        "background=#123456", "-o", "cursor=#ffffff", "-o", "cursor_blink_interval=0", "-o", "font_size=11"],
    "alacritty": lambda title, term, resources: [
        "alacritty", "--config-file", "/dev/null", "--title", title, "-o", "window.dimensions.columns=80", "-o",
        "window.dimensions.lines=25", "-o", "colors.primary.background='#123456'", "-o",
        "colors.cursor.cursor='#ffffff'", "-e"],
}
PACKAGES = {"xterm": "xterm", "st": "stterm", "kitty": "kitty", "alacritty": "alacritty"}


def read_xwd(path):
    """(width, height, pixel(x, y) -> 0xRRGGBB) of an X window dump of a
    TrueColor visual, 32 bits a pixel."""
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _, _, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask, colours = fields[14], fields[15], fields[16], fields[19]
    if bits_per_pixel != 32:
        raise Failure("the dump has %d bits a pixel" % bits_per_pixel)
    pixels = data[header_size + 12 * colours:]
    order = "<I" if byte_order == 0 else ">I"

    def channel(value, mask):
        shift = (mask & -mask).bit_length() - 1
        return (value & mask) >> shift

    def pixel(x, y):
        value = struct.unpack_from(order, pixels, y * bytes_per_line + 4 * x)[0]
        return channel(value, red_mask) << 16 | channel(value, green_mask) << 8 | channel(value, blue_mask)

    return width, height, pixel


# ---- The cases

def start_at_the_prompt(term):
    """The upper number, Enter and the range line's key: the first row is
    shown and waits to be kept."""
    for name in ("4", "9", "Return", "space"):
        term.key(name, 1)


def expect(what, got, wanted):
    if got != wanted:
        raise Failure("%s: %r, not %r" % (what, got, wanted))


def alt_q_and_keypad_5(term):
    """At the prompt, Alt-q keeps two rows (0, then Q's scan code 0x10), the
    keypad's 5 with Num Lock off two more (0, then 0x4C); then Q quits.
    The run's status and the terminal's answers before and after it."""
    start_at_the_prompt(term)
    term.key("alt+q", 2)
    expect("rows kept after Alt-q", term.kept(), 2)
    term.key("KP_Begin", 3)
    expect("rows kept after the keypad's 5", term.kept(), 4)
    term.xdotool("key", "q")
    return term.finish()


def keys_and_quit(term, own):
    """The keys as the PC gives them, status 0 after Q, and the terminal's
    own Alt setting back."""
    status, before, after = alt_q_and_keypad_5(term)
    expect("status after Q", status, 0)
    expect("the terminal's own setting before the run", before, own)
    expect("the terminal's own setting after Q", after, own)


def interrupted(term, how, signal_number):
    start_at_the_prompt(term)
    term.key("alt+q", 2)
    expect("rows kept after Alt-q", term.kept(), 2)
    if how == "ctrl+c":
        term.xdotool("key", "ctrl+c")
    else:
        os.kill(term.pid, signal_number)
    status, before, after = term.finish()
    expect("status", status, -signal_number)
    expect("the terminal's own setting after the signal", after, before)


def colours(term):
    """The start screen's pixels: the background the PC's blue, #0000AA,
    the text bright white, #FFFFFF, and nothing else in the 80 x 25 cells
    (but the cursor's, behind the prompt)."""
    width, height, pixel = term.screenshot()
    border = (width - 80 * CELL_W) // 2
    if border < 0 or height < 25 * CELL_H:
        raise Failure("a window of %d x %d pixels" % (width, height))
    seen = {}
    for row in range(25):
        for column in range(80):
            if (column, row) == (58, 6):
                continue
            for y in range(row * CELL_H, (row + 1) * CELL_H):
                for x in range(column * CELL_W, (column + 1) * CELL_W):
                    value = pixel(border + x, border + y)
                    seen.setdefault(value, (column + 1, row + 1))
    extra = {"#%06X at cell %s" % (v, at) for v, at in seen.items() if v not in (0x0000AA, 0xFFFFFF)}
    if extra:
        raise Failure("colours other than #0000AA and #FFFFFF: " + ", ".join(sorted(extra)[:8]))
    if 0xFFFFFF not in seen:
        raise Failure("no text in #FFFFFF")
    expect("the background at (1, 1)", "#%06X" % pixel(border + 1, border + 1), "#0000AA")
    term.xdotool("key", "ctrl+c")
    term.finish()


def blended_colours(term):
    """The start screen's pixels in an emulator that smooths its glyphs:
    the background the PC's blue, #0000AA, the text bright white, #FFFFFF,
    and between them only their blends; outside the picture (80 x 25 cells
    from the top-left corner) the emulator's own background."""
    width, height, pixel = term.screenshot()
    brightest, off, right, bottom = 0, set(), 0, 0
    for y in range(height):
        for x in range(width):
            value = pixel(x, y)
            if value == 0x123456:
                continue
            right, bottom = max(right, x), max(bottom, y)
            r, g, b = value >> 16, value >> 8 & 0xFF, value & 0xFF
            # On the line from (0, 0, 170) to (255, 255, 255).
            if abs(r - g) > 3 or abs(b - (170 + (r + g) / 2 / 255 * 85)) > 4:
                off.add("#%06X" % value)
            brightest = max(brightest, value if abs(r - g) <= 3 else 0)
    if off:
        raise Failure("colours that are no blend of #0000AA and #FFFFFF: " + ", ".join(sorted(off)[:8]))
    # The picture's middle, a blank cell of the start screen.
    expect("a blank cell's background", "#%06X" % pixel(right // 2, bottom // 2), "#0000AA")
    expect("the brightest text", "#%06X" % brightest, "#FFFFFF")
    term.xdotool("key", "ctrl+c")
    term.finish()


def entry_exists(name):
    return subprocess.run(["infocmp", name], capture_output=True).returncode == 0


CASES = {
    # name: (emulator, TERM (xterm's -tn; the others name their own), environment, xterm's resources, what to do)
    "xterm_keys_and_quit": ("xterm", "xterm", {}, [], lambda t: keys_and_quit(t, "2")),
    "xterm_keys_and_quit_own_escape": ("xterm", "xterm", {}, ["*metaSendsEscape: true"],
                                       lambda t: keys_and_quit(t, "1")),
    "xterm_ctrl_c": ("xterm", "xterm", {}, [], lambda t: interrupted(t, "ctrl+c", signal.SIGINT)),
    "xterm_sigterm": ("xterm", "xterm", {}, [], lambda t: interrupted(t, "kill", signal.SIGTERM)),
    "xterm_colourterm_truecolor": ("xterm", "xterm-256color", {"COLORTERM": "truecolor"}, [], lambda t: colours(t)),
    "xterm_direct": ("xterm", "xterm-direct", {}, [], lambda t: colours(t)),
    "st_keys": ("st", "st-256color", {}, [], lambda t: other_keys(t)),
    "kitty_keys": ("kitty", "xterm-kitty", {}, [], lambda t: other_keys(t)),
    "kitty_colours": ("kitty", "xterm-kitty", {}, [], lambda t: blended_colours(t)),
    "alacritty_colours": ("alacritty", "alacritty", {}, [], lambda t: blended_colours(t)),
}


def other_keys(term):
    """Emulators that send Escape for Alt themselves, and ESC [ E for the
    keypad's 5: the same two rows for each."""
    expect("status after Q", alt_q_and_keypad_5(term)[0], 0)


def run(pick6, case):
    kind, term_name, environment, resources, action = CASES[case]
    for tool, package in ((kind, PACKAGES[kind]), ("xdotool", "xdotool"), ("xwd", "x11-apps")):
        if not shutil.which(tool):
            raise Skip("no %s (Debian: %s)" % (tool, package))
    if term_name and not entry_exists(term_name):
        raise Skip("no terminfo entry %s (Debian: ncurses-term)" % term_name)
    with tempfile.TemporaryDirectory(prefix="pick6-emulator-") as tmp:
        display = Display(tmp)
        term = None
        try:
            term = Emulator(display, tmp, kind, pick6, term_name, environment, resources)
            action(term)
        finally:
            if term:
                term.close()
            display.close()


def main():
    pick6, case = sys.argv[1], sys.argv[2]
    try:
        run(os.path.abspath(pick6), case)
    except Skip as why:
        print("skipped: %s" % why)
        return SKIP
    except Failure as wrong:
        print("%s: %s" % (case, wrong))
        return 1
    print("%s: passed" % case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
