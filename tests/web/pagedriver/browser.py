"""What every browser of the driver does alike, over its own evaluate(),
key() and navigation."""

import json
import shutil
import tempfile
import time

from . import processes, screen

TIMEOUT_S = 60  # generous: the machine may be loaded


class Browser:
    """A browser of its own profile, started by start(), which a subclass
    gives; closed on every way out, the start's failures included."""

    def __init__(self, url, profile_parent, *start_arguments):
        self.url = url
        self.process = None
        self.socket = None
        self.profile = tempfile.mkdtemp(prefix="pick6-web-", dir=profile_parent)
        try:
            self.start(*start_arguments)
        except BaseException:
            self.close()
            raise

    def close(self):
        """Asks the browser to close, then ends whatever is left of it."""
        if self.socket is not None:
            try:
                self.ask_to_close()
            except Exception:
                pass
            try:
                self.socket.close()
            except Exception:
                pass
            self.socket = None
        processes.end(self.process)
        self.process = None
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page, as JSON text."""
        raise NotImplementedError

    def value(self, expression):
        """The value of a JavaScript expression in the page."""
        return json.loads(self.evaluate(expression))

    def wait_for(self, expression, timeout=TIMEOUT_S):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.value(f"!!({expression})"):
                return
            time.sleep(0.02)
        raise RuntimeError("timed out waiting for " + expression)

    def wait_until_started(self):
        self.wait_for(screen.STARTED)

    def keys(self, names):
        for name in names:
            self.key(name)

    def screen(self):
        return screen.capture(self.value(screen.READ_SCREEN))

    def storage(self):
        return self.value(f"localStorage.getItem({json.dumps(screen.KEPT_ROWS)})")

    def spoken(self):
        return self.value(screen.SPOKEN)
