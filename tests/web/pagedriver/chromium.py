"""chromium headless over the DevTools protocol."""

import json
import os
import re
import subprocess
import time

import websocket

from . import processes, screen
from .browser import TIMEOUT_S, Browser

# The origin that the driver's DevTools connection sends, and the one that
# chromium is told to accept: chromium refuses any other (since 111).
ORIGIN = "http://127.0.0.1"

# Named keys: the DOM key, its code, its Windows virtual-key code, its text.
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
    # The keypad's keys without Num Lock.
    "KeypadPageDown": ("PageDown", "Numpad3", 34, ""),
    "KeypadArrowUp": ("ArrowUp", "Numpad8", 38, ""),
}
NAMED_KEYS.update({f"F{n}": (f"F{n}", f"F{n}", 111 + n, "") for n in range(1, 13)})
# The punctuation of the main block: its code and virtual-key code.
PUNCTUATION = {"[": ("BracketLeft", 219), "]": ("BracketRight", 221), "\\": ("Backslash", 220),
               "-": ("Minus", 189), "=": ("Equal", 187), ";": ("Semicolon", 186), "'": ("Quote", 222),
               ",": ("Comma", 188), ".": ("Period", 190), "/": ("Slash", 191), "`": ("Backquote", 192),
               "@": ("Digit2", 50)}
# DevTools' modifier bits.
MODIFIERS = {"Alt": 1, "Ctrl": 2, "Meta": 4, "Shift": 8}

# The events that tell of a problem: a warning or an error in the console,
# an exception, a request that failed.
CONSOLE_PROBLEMS = {"warning", "error", "assert"}


# chromium's setuid sandbox helper, which Debian ships in chromium-sandbox.
SETUID_SANDBOX = "/usr/lib/chromium/chrome-sandbox"


def sandbox_possible():
    """Whether chromium can sandbox itself here: never as root; elsewhere
    through a user namespace or the setuid helper. A chroot may make no user
    namespace, and the page under test is the project's own, served here."""
    if os.geteuid() == 0:
        return False
    try:
        if subprocess.run(["unshare", "--user", "true"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=TIMEOUT_S).returncode == 0:
            return True
    except (OSError, subprocess.TimeoutExpired):
        pass
    try:
        return os.stat(SETUID_SANDBOX).st_mode & 0o4000 != 0
    except OSError:
        return False


class Chromium(Browser):
    def __init__(self, executable, url, flags=(), origin=ORIGIN, profile_parent=None, window=(1024, 768)):
        super().__init__(url, profile_parent, executable, flags, origin, window)

    def start(self, executable, flags, origin, window):
        self.downloads = os.path.join(self.profile, "downloads")
        os.mkdir(self.downloads)
        command = [
            executable, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + self.profile, "--remote-debugging-port=0", "--remote-allow-origins=" + ORIGIN,
            f"--window-size={window[0]},{window[1]}", *flags, "about:blank",
        ]
        if not sandbox_possible():
            command.insert(1, "--no-sandbox")
        self.process = processes.start(command)
        found, output = processes.first_line(self.process, re.compile(r"DevTools listening on (ws://\S+)"), TIMEOUT_S)
        if found is None:
            raise RuntimeError("chromium did not start: " + output)
        self.socket = websocket.create_connection(found.group(1), timeout=TIMEOUT_S, origin=origin)
        self.next_id = 0
        self.events = []
        self.problems_seen = []
        self.version = self.call("Browser.getVersion")["product"]
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        self.call("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": self.downloads,
                                                  "eventsEnabled": True})
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.page(f"{domain}.enable")

    def ask_to_close(self):
        self.call("Browser.close")

    # ---- The protocol

    def _note(self, event):
        method = event.get("method", "")
        params = event.get("params", {})
        problem = None
        if method == "Runtime.consoleAPICalled" and params.get("type") in CONSOLE_PROBLEMS:
            problem = "console: " + " ".join(str(a.get("value", a.get("description", ""))) for a in params["args"])
        elif method == "Runtime.exceptionThrown":
            problem = "exception: " + params["exceptionDetails"].get("text", "")
        elif method == "Log.entryAdded" and params["entry"].get("level") in CONSOLE_PROBLEMS:
            problem = "log: " + params["entry"].get("text", "")
        elif method == "Network.loadingFailed" and not params.get("canceled"):
            problem = "request failed: " + params.get("errorText", "")
        elif method == "Network.responseReceived" and params["response"].get("status", 200) >= 400:
            problem = f"{params['response']['status']}: {params['response'].get('url')}"
        if problem is not None:
            self.problems_seen.append(problem)
        elif method.startswith("Browser.download"):
            self.events.append(event)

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
                self._note(answer)

    def page(self, method, params=None):
        return self.call(method, params, self.session)

    def evaluate(self, expression):
        result = self.page("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True})
        if "exceptionDetails" in result:
            raise RuntimeError(result["exceptionDetails"].get("text", "exception") + ": " + expression[:200])
        return json.dumps(result["result"].get("value"), separators=(",", ":"), ensure_ascii=False)

    # ---- Requests

    def zone(self, name):
        self.page("Emulation.setTimezoneOverride", {"timezoneId": name})

    def open(self, now_ms, query, wait=True):
        if now_ms != "-":
            self.page("Page.addScriptToEvaluateOnNewDocument", {"source": screen.FIXED_DATE % int(now_ms)})
        address = query if ":" in query else self.url + ("" if query == "-" else query)
        self.page("Page.navigate", {"url": address})
        if wait:
            self.wait_until_started()
        else:
            self.wait_for("document.readyState === 'complete'")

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
            if key in PUNCTUATION:
                code, vk = PUNCTUATION[key]
            elif upper.isascii() and upper.isalpha():
                code, vk = "Key" + upper, ord(upper)
            elif key.isdigit():
                code, vk = "Digit" + key, ord(key)
            else:
                code, vk = "", 0
        if modifiers & (MODIFIERS["Ctrl"] | MODIFIERS["Alt"] | MODIFIERS["Meta"]):
            text = ""
        down = {"type": "keyDown" if text else "rawKeyDown", "key": dom_key, "code": code,
                "windowsVirtualKeyCode": vk, "modifiers": modifiers}
        if text:
            down["text"] = text
        self.page("Input.dispatchKeyEvent", down)
        self.page("Input.dispatchKeyEvent", {"type": "keyUp", "key": dom_key, "code": code,
                                             "windowsVirtualKeyCode": vk, "modifiers": modifiers})

    def text(self, text):
        """Text as dictation or an emoji picker gives it: no key events."""
        self.page("Input.insertText", {"text": text})

    def compose(self, text):
        """Text from an input method: a composition, then its commit."""
        self.page("Input.imeSetComposition", {"text": text, "selectionStart": len(text), "selectionEnd": len(text)})
        self.page("Input.insertText", {"text": text})

    def touch(self, width, height):
        """A phone's screen: width x height CSS pixels, touch, no mouse."""
        self.page("Emulation.setDeviceMetricsOverride", {"width": int(width), "height": int(height),
                                                         "deviceScaleFactor": 2, "mobile": True})
        self.page("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def tap(self, expression):
        """A tap at the middle of the element that expression gives."""
        box = self.value(f"(() => {{ const r = ({expression}).getBoundingClientRect(); "
                         f"return [r.left + r.width / 2, r.top + r.height / 2]; }})()")
        point = {"x": box[0], "y": box[1]}
        self.page("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [point]})
        self.page("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def offline(self):
        self.page("Network.emulateNetworkConditions", {"offline": True, "latency": 0, "downloadThroughput": -1,
                                                       "uploadThroughput": -1})

    def scripts_off(self):
        self.page("Emulation.setScriptExecutionDisabled", {"value": True})

    def accessibility(self):
        """The accessibility tree's nodes that speak or are named controls,
        a line each: role, live (or -), name."""
        lines = []
        for node in self.page("Accessibility.getFullAXTree")["nodes"]:
            if node.get("ignored"):
                continue
            role = node.get("role", {}).get("value", "")
            live = next((p["value"]["value"] for p in node.get("properties", []) if p["name"] == "live"), "-")
            name = node.get("name", {}).get("value", "")
            if live != "-" or role in ("log", "status", "button", "textbox", "toolbar"):
                lines.append(f"{role}\t{live}\t{name}")
        return "\n".join(lines) + "\n"

    def installability(self):
        """Why the page could not be installed as an app, a line each."""
        errors = self.page("Page.getInstallabilityErrors")["installabilityErrors"]
        return "".join(error["errorId"] + "\n" for error in errors)

    def problems(self):
        """The problems seen since the last call, a line each."""
        self.call("Target.getTargets")  # lets the events that are due arrive
        seen, self.problems_seen = self.problems_seen, []
        return "".join(line + "\n" for line in seen)

    def download(self):
        saved = os.path.join(self.downloads, screen.KEPT_ROWS)
        if os.path.exists(saved):
            os.remove(saved)
        self.events.clear()
        # Pressed from the keyboard, as a keyboard's user does: focused,
        # then Enter.
        self.evaluate("document.getElementById('download').focus()")
        self.key("Enter")
        deadline = time.monotonic() + TIMEOUT_S
        while time.monotonic() < deadline:
            self.call("Target.getTargets")
            if any(e["method"] == "Browser.downloadProgress" and e["params"].get("state") == "completed"
                   for e in self.events):
                with open(saved, encoding="utf-8") as file:
                    return file.read()
            time.sleep(0.02)
        raise RuntimeError("the download did not complete")
