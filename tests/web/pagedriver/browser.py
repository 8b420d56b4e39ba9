"""What every browser of the driver does alike, over its own evaluate(),
key() and navigation."""

import json
import time

from . import screen

TIMEOUT_S = 60  # generous: the machine may be loaded


class Browser:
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
