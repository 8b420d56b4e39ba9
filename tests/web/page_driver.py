#!/usr/bin/python3
"""Drives pick6's page in a headless chromium for the browser tests.

Serves the page's folder from a plain static server on the loopback (no
special headers), starts chromium with a fresh profile, and talks to it
through the DevTools protocol. Reads one request a line on standard input:

  zone NAME            the browser's time zone from now on (an IANA name)
  open NOWMS QUERY     loads the page with QUERY ("-": none) after it, Date
                       fixed at NOWMS ("-": the real clock), and waits for
                       the program's first screen
  reload               reloads the page and waits likewise
  keys NAME...         types each key as a keyboard's key events: a
                       character, a key's name (Enter, PageDown, F1, ...),
                       either after Ctrl+, Alt+ or Shift+
  screen               the screen read from the DOM: a line "COLUMN ROW
                       STATUS" (the cursor, 0 0 where none is drawn; the
                       run's exit status once it has ended, else -), then
                       the rows as tmux's capture-pane -p -e prints them
  storage              the kept rows' entry in the page's local storage
  download             presses the page's Download control from the
                       keyboard and gives the file that the browser saved
  eval EXPRESSION      the expression's value in the page, as JSON

and answers each with a line "ok SIZE" or "error SIZE" and SIZE bytes of
answer or message after it (SIZE -1 for a storage entry that is missing).

  page_driver.py SITE_DIR
"""

import argparse
import functools
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import websocket

KEPT_ROWS = "pick6-kept-rows.txt"
TIMEOUT_S = 20

# Named keys: the DOM key, its code and its Windows virtual-key code.
NAMED_KEYS = {
    "Enter": ("Enter", "Enter", 13, "\r"),
    "Space": (" ", "Space", 32, " "),
    "Tab": ("Tab", "Tab", 9, ""),
    "Backspace": ("Backspace", "Backspace", 8, ""),
    "Escape": ("Escape", "Escape", 27, ""),
    "ArrowUp": ("ArrowUp", "ArrowUp", 38, ""),
    "ArrowDown": ("ArrowDown", "ArrowDown", 40, ""),
    "ArrowLeft": ("ArrowLeft", "ArrowLeft", 37, ""),
    "ArrowRight": ("ArrowRight", "ArrowRight", 39, ""),
    "PageUp": ("PageUp", "PageUp", 33, ""),
    "PageDown": ("PageDown", "PageDown", 34, ""),
    "Home": ("Home", "Home", 36, ""),
    "End": ("End", "End", 35, ""),
    "Insert": ("Insert", "Insert", 45, ""),
    "Delete": ("Delete", "Delete", 46, ""),
}
NAMED_KEYS.update({f"F{n}": (f"F{n}", f"F{n}", 111 + n, "") for n in range(1, 13)})
# DevTools' modifier bits.
MODIFIERS = {"Alt": 1, "Ctrl": 2, "Shift": 8}

# The screen as the widget's DOM renderer draws it: each row a div of
# spans, a span's classes naming its palette colours, bold and the cursor.
READ_SCREEN = r"""(() => {
  const rows = [];
  let cursor = null;
  document.querySelectorAll('.xterm-rows > div').forEach((row, r) => {
    const cells = [];
    for (const node of row.childNodes) {
      const classes = node.nodeType === 1 ? node.className : '';
      const fg = /xterm-fg-(\d+)/.exec(classes);
      const bg = /xterm-bg-(\d+)/.exec(classes);
      if (/xterm-cursor/.test(classes)) cursor = [cells.length + 1, r + 1];
      for (const glyph of node.textContent)
        cells.push([glyph === '\u00a0' ? ' ' : glyph, fg ? +fg[1] : -1, bg ? +bg[1] : -1,
                    /xterm-bold/.test(classes)]);
    }
    rows.push(cells);
  });
  return {rows, cursor, status: document.documentElement.dataset.pick6Status ?? null};
})()"""

# Date fixed at one time, for the page and the program alike.
FIXED_DATE = r"""(() => {
  const fixed = %d;
  const RealDate = Date;
  class FixedDate extends RealDate {
    constructor(...args) { if (args.length === 0) super(fixed); else super(...args); }
    static now() { return fixed; }
  }
  globalThis.Date = FixedDate;
})();"""


def sgr(fg, bg, bold):
    """The SGR sequence that sets these colours from the default, as tmux writes them."""

    def colour(value, base, bright, extended, default):
        if value < 0:
            return str(default)
        if value < 8:
            return str(base + value)
        if value < 16:
            return str(bright + value - 8)
        return f"{extended};5;{value}"

    params = ["0", colour(fg, 30, 90, 38, 39), colour(bg, 40, 100, 48, 49)] + (["1"] if bold else [])
    return "\x1b[" + ";".join(params) + "m"


def capture(rows):
    """The rows of cells as capture-pane -p -e prints them."""
    lines = []
    for cells in rows:
        line = ""
        pen = None
        for glyph, fg, bg, bold in cells:
            if (fg, bg, bold) != pen:
                pen = (fg, bg, bold)
                line += sgr(fg, bg, bold)
            line += glyph
        lines.append(line + "\x1b[0m")
    return "\n".join(lines) + "\n"


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Browser:
    def __init__(self, site):
        self.profile = tempfile.mkdtemp(prefix="pick6-web-")
        self.downloads = os.path.join(self.profile, "downloads")
        os.mkdir(self.downloads)
        handler = functools.partial(QuietHandler, directory=site)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.origin = f"http://127.0.0.1:{self.server.server_address[1]}/"
        command = [
            shutil.which("chromium") or "chromium", "--headless", "--disable-gpu", "--disable-quic",
            "--no-first-run", "--disable-background-networking", "--disable-component-update",
            "--disable-sync", "--user-data-dir=" + self.profile, "--remote-debugging-port=0",
            "--window-size=1024,768", "about:blank",
        ]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")
        self.chromium = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        address = None
        for line in self.chromium.stderr:
            found = re.search(r"DevTools listening on (ws://\S+)", line)
            if found:
                address = found.group(1)
                break
        if address is None:
            raise RuntimeError("chromium did not start")
        # Its later messages are not ours to read, but must not fill the pipe.
        threading.Thread(target=lambda: self.chromium.stderr.read(), daemon=True).start()
        self.socket = websocket.create_connection(address, timeout=TIMEOUT_S)
        self.next_id = 0
        self.events = []
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        self.call("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": self.downloads,
                                                  "eventsEnabled": True})
        self.page("Page.enable")
        self.page("Runtime.enable")

    def close(self):
        try:
            self.call("Browser.close")
        except Exception:
            pass
        try:
            self.chromium.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.chromium.kill()
            self.chromium.wait()
        self.server.shutdown()
        shutil.rmtree(self.profile, ignore_errors=True)

    def call(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        self.socket.send(json.dumps(message))
        while True:
            answer = json.loads(self.socket.recv())
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error'].get('message')}")
                return answer.get("result", {})
            if "method" in answer:
                self.events.append(answer)

    def page(self, method, params=None):
        return self.call(method, params, self.session)

    def evaluate(self, expression):
        result = self.page("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True})
        if "exceptionDetails" in result:
            raise RuntimeError(result["exceptionDetails"].get("text", "exception"))
        return result["result"].get("value")

    def wait_for(self, expression):
        deadline = time.monotonic() + TIMEOUT_S
        while time.monotonic() < deadline:
            if self.evaluate(expression):
                return
            time.sleep(0.02)
        raise RuntimeError("timed out waiting for " + expression)

    def wait_until_started(self):
        self.wait_for("document.readyState === 'complete' && "
                      "performance.getEntriesByName('pick6-first-screen').length > 0")

    def zone(self, name):
        self.page("Emulation.setTimezoneOverride", {"timezoneId": name})

    def open(self, now_ms, query):
        if now_ms != "-":
            self.page("Page.addScriptToEvaluateOnNewDocument", {"source": FIXED_DATE % int(now_ms)})
        self.page("Page.navigate", {"url": self.origin + ("" if query == "-" else query)})
        self.wait_until_started()

    def reload(self):
        self.page("Page.reload")
        self.wait_until_started()

    def key(self, name):
        *held, key = name.split("+") if len(name) > 1 else [name]
        modifiers = sum(MODIFIERS[m] for m in held)
        if key in NAMED_KEYS:
            dom_key, code, vk, text = NAMED_KEYS[key]
        else:
            dom_key, text = key, key
            upper = key.upper()
            code = ("Key" + upper) if upper.isalpha() else ("Digit" + key) if key.isdigit() else ""
            vk = ord(upper) if upper.isalnum() else 0
        if modifiers & (MODIFIERS["Ctrl"] | MODIFIERS["Alt"]):
            text = ""
        down = {"type": "keyDown" if text else "rawKeyDown", "key": dom_key, "code": code,
                "windowsVirtualKeyCode": vk, "modifiers": modifiers}
        if text:
            down["text"] = text
        self.page("Input.dispatchKeyEvent", down)
        self.page("Input.dispatchKeyEvent", {"type": "keyUp", "key": dom_key, "code": code,
                                             "windowsVirtualKeyCode": vk, "modifiers": modifiers})

    def keys(self, names):
        for name in names:
            self.key(name)

    def screen(self):
        read = self.evaluate(READ_SCREEN)
        column, row = read["cursor"] or (0, 0)
        status = "-" if read["status"] is None else read["status"]
        return f"{column} {row} {status}\n" + capture(read["rows"])

    def storage(self):
        return self.evaluate(f"localStorage.getItem({json.dumps(KEPT_ROWS)})")

    def download(self):
        saved = os.path.join(self.downloads, KEPT_ROWS)
        if os.path.exists(saved):
            os.remove(saved)
        # The control is reached from outside the widget, which keeps Tab
        # for the program: focused, then pressed with Enter.
        self.evaluate("document.getElementById('download').focus()")
        self.key("Enter")
        deadline = time.monotonic() + TIMEOUT_S
        while time.monotonic() < deadline:
            self.call("Target.getTargets")  # lets download events arrive
            if any(e["method"] == "Browser.downloadProgress" and e["params"].get("state") == "completed"
                   for e in self.events):
                self.events.clear()
                with open(saved, encoding="utf-8") as file:
                    return file.read()
            time.sleep(0.02)
        raise RuntimeError("the download did not complete")


def answer(kind, text):
    data = b"" if text is None else text.encode("utf-8")
    sys.stdout.buffer.write(f"{kind} {len(data) if text is not None else -1}\n".encode() + data)
    sys.stdout.buffer.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site")
    browser = Browser(parser.parse_args().site)
    try:
        for line in sys.stdin:
            verb, _, rest = line.rstrip("\n").partition(" ")
            try:
                if verb == "eval":
                    result = json.dumps(browser.evaluate(rest))
                elif verb in ("zone", "open", "reload", "keys", "screen", "storage", "download"):
                    words = rest.split()
                    result = browser.keys(words) if verb == "keys" else getattr(browser, verb)(*words)
                else:
                    raise RuntimeError("no such request")
                answer("ok", "" if verb in ("zone", "open", "reload", "keys") else result)
            except Exception as error:  # said to the test, which fails with it
                answer("error", f"{verb}: {error}")
    finally:
        browser.close()


if __name__ == "__main__":
    main()
