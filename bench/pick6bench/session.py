"""Running the program on a pseudo-terminal, and knowing from /proc when it
has dealt with a key and waits for the next."""

import fcntl
import os
import select
import signal
import struct
import termios
import time

from .screen import COLS, ROWS


# Numbers of the calls a program may sleep in while it waits for a key, as
# /proc/<pid>/syscall reports them.
READ_LIKE = {
    "x86_64": {0: "read", 19: "readv", 7: "poll", 23: "select", 270: "pselect6",
               271: "ppoll", 232: "epoll_wait", 281: "epoll_pwait", 441: "epoll_pwait2"},
    "aarch64": {63: "read", 65: "readv", 72: "pselect6", 73: "ppoll", 22: "epoll_pwait",
                441: "epoll_pwait2"},
}.get(os.uname().machine, {0: "read"})


DEFAULT_TERM = "xterm-256color"


def child_env(term=DEFAULT_TERM):
    """The environment of every program the bench starts: the pty's terminal
    type and size, a UTF-8 locale that no LC_* setting overrides, and TZ=UTC0,
    under which pick6's clock reading, the seed of its picks, is time(NULL)."""
    env = dict(os.environ)
    env.pop("LC_ALL", None)
    env.pop("LC_CTYPE", None)
    env.update(TERM=term, LANG="C.UTF-8", COLUMNS=str(COLS), LINES=str(ROWS), TZ="UTC0")
    return env


class Session:
    """One child on its own pty, as its controlling terminal."""

    def __init__(self, argv, term=DEFAULT_TERM, cols=COLS, rows=ROWS):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        env = child_env(term)
        # posix_spawn rather than fork: a fork of this interpreter costs a few
        # milliseconds, which would blur the start-up figures. After setsid,
        # opening the slave by name makes it the controlling terminal.
        actions = [(os.POSIX_SPAWN_OPEN, 0, os.ttyname(slave), os.O_RDWR, 0),
                   (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)]
        self.t0 = time.perf_counter()
        pid = os.posix_spawnp(argv[0], argv, env, file_actions=actions, setsid=True)
        os.close(slave)
        self.pid = pid
        self.status = None
        os.set_blocking(self.master, False)
        self.out = bytearray()
        self.chunks = []  # (time since spawn, bytes)

    def pump(self, timeout):
        """Read what the pty has; wait up to timeout for the first byte."""
        got = 0
        try:
            r, _, _ = select.select([self.master], [], [], timeout)
        except InterruptedError:
            r = []
        while r:
            try:
                data = os.read(self.master, 65536)
            except BlockingIOError:
                break
            except OSError:   # EIO: the child has gone and the slave is closed
                break
            if not data:
                break
            self.chunks.append((time.perf_counter() - self.t0, data))
            self.out += data
            got += len(data)
        return got

    def send(self, data):
        os.write(self.master, data)

    def alive(self):
        if self.status is None:
            pid, st = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = st
        return self.status is None

    def wait(self, timeout=5.0):
        end = time.time() + timeout
        while self.alive() and time.time() < end:
            self.pump(0.01)
        if self.alive():
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
            self.status = -9
        self.pump(0)
        return self.status

    def close(self):
        if self.alive():
            os.kill(self.pid, signal.SIGTERM)
            self.wait(2.0)
        os.close(self.master)


def proc_io(pid):
    io = {}
    with open("/proc/%d/io" % pid) as f:
        for line in f:
            k, v = line.split(":")
            io[k] = int(v)
    return io


def blocked_in_read(pid):
    """True when pid sleeps in a read-like call on its input with no timeout."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        if state != "S":
            return False
        with open("/proc/%d/syscall" % pid) as f:
            fields = f.read().split()
    except (OSError, IndexError):
        return False
    if not fields or fields[0] == "running":
        return False
    nr = int(fields[0])
    name = READ_LIKE.get(nr)
    args = [int(a, 16) for a in fields[1:7]]
    if name in ("read", "readv"):
        return args[0] == 0
    if name == "poll":
        return args[2] == 0xFFFFFFFF or args[2] >= 1 << 31     # timeout -1
    if name in ("select", "pselect6"):
        return args[4] == 0                                    # no timeout
    if name == "ppoll":
        return args[2] == 0
    if name in ("epoll_wait", "epoll_pwait"):
        return args[3] == 0xFFFFFFFF or args[3] >= 1 << 31
    if name == "epoll_pwait2":
        return args[3] == 0
    return False


def settle(s, pid, read_target, timeout=10.0):
    """Wait until pid has read read_target bytes in all, sleeps in a blocking
    key read and everything it wrote has come out of the pty."""
    end = time.time() + timeout
    while time.time() < end:
        s.pump(0.0005)
        if not s.alive():
            s.pump(0.02)
            return False
        try:
            io = proc_io(pid)
        except OSError:
            continue
        if io["rchar"] >= read_target and blocked_in_read(pid):
            # The pty hands written bytes over a little later: wait for all
            # of them (bytes out >= bytes written, as CR LF may add some).
            late = time.time() + 0.3
            while len(s.out) < io["wchar"] and time.time() < late:
                s.pump(0.002)
            s.pump(0.005)
            if blocked_in_read(pid):
                return True
    return False
