"""Firefox ESR headless over WebDriver BiDi."""

import json
import os
import re

import websocket

from . import processes, screen
from .browser import TIMEOUT_S, Browser

# WebDriver's key values for the keys without a character.
KEYS = {"Enter": "\ue007", "Space": " ", "Tab": "\ue004", "Backspace": "\ue003", "Escape": "\ue00c",
        "PageUp": "\ue00e", "PageDown": "\ue00f", "End": "\ue010", "Home": "\ue011", "ArrowLeft": "\ue012",
        "ArrowUp": "\ue013", "ArrowRight": "\ue014", "ArrowDown": "\ue015", "Insert": "\ue016", "Delete": "\ue017"}
KEYS.update({f"F{n}": chr(0xE031 + n - 1) for n in range(1, 13)})
MODIFIERS = {"Shift": "\ue008", "Ctrl": "\ue009", "Alt": "\ue00a", "Meta": "\ue03d"}

# A profile that asks nothing and fetches nothing at start.
PREFERENCES = """user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.startup.page", 0);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
user_pref("app.update.disabledForTesting", true);
"""


class Firefox(Browser):
    def __init__(self, executable, url, zone="UTC", profile_parent=None):
        super().__init__(url, profile_parent, executable, zone)

    def start(self, executable, zone):
        with open(os.path.join(self.profile, "user.js"), "w") as file:
            file.write(PREFERENCES)
        environment = dict(os.environ, TZ=zone, MOZ_CRASHREPORTER_DISABLE="1")
        self.process = processes.start([executable, "--headless", "--no-remote", "--profile", self.profile,
                                        "--remote-debugging-port=0", "about:blank"], env=environment)
        found, output = processes.first_line(self.process, re.compile(r"WebDriver BiDi listening on (ws://\S+)"),
                                             TIMEOUT_S)
        if found is None:
            raise RuntimeError("firefox did not start: " + output)
        self.socket = websocket.create_connection(found.group(1) + "/session", timeout=TIMEOUT_S,
                                                  suppress_origin=True)
        self.next_id = 0
        capabilities = self.call("session.new", {"capabilities": {}})["capabilities"]
        self.version = f"{capabilities['browserName']} {capabilities['browserVersion']}"
        self.context = self.call("browsingContext.getTree", {})["contexts"][0]["context"]

    def ask_to_close(self):
        self.call("browser.close", {})

    def call(self, method, params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            answer = json.loads(self.socket.recv())
            if answer.get("id") == self.next_id:
                if answer.get("type") == "error":
                    raise RuntimeError(f"{method}: {answer.get('error')}: {answer.get('message')}")
                return answer.get("result", {})

    def evaluate(self, expression):
        result = self.call("script.evaluate", {"expression": f"JSON.stringify({expression})",
                                               "target": {"context": self.context}, "awaitPromise": True})
        if result.get("type") == "exception":
            raise RuntimeError(result["exceptionDetails"].get("text", "exception") + ": " + expression[:200])
        value = result["result"]
        return value.get("value", "null") if value.get("type") == "string" else "null"

    def open(self, now_ms, query, wait=True):
        if now_ms != "-":
            self.call("script.addPreloadScript", {"functionDeclaration": "() => " + screen.FIXED_DATE % int(now_ms)})
        self.call("browsingContext.navigate", {"context": self.context, "wait": "complete",
                                               "url": self.url + ("" if query == "-" else query)})
        if wait:
            self.wait_until_started()

    def reload(self):
        self.call("browsingContext.reload", {"context": self.context, "wait": "complete"})
        self.wait_until_started()

    def key(self, name):
        *held, key = name.split("+") if len(name) > 1 else [name]
        value = KEYS.get(key, key)
        actions = [{"type": "keyDown", "value": MODIFIERS[m]} for m in held]
        actions += [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]
        actions += [{"type": "keyUp", "value": MODIFIERS[m]} for m in reversed(held)]
        self.call("input.performActions", {"context": self.context,
                                           "actions": [{"type": "key", "id": "keyboard", "actions": actions}]})
