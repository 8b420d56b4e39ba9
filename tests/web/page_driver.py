#!/usr/bin/python3
"""Drives pick6's page in a real browser for the browser tests.

Serves the page's folder from a plain static server on the loopback (no
special headers; with --busybox, busybox httpd from --sub-path with no MIME
configuration at all), starts the browser with a fresh profile (chromium
over the DevTools protocol, or with --firefox Firefox ESR over WebDriver
BiDi), and reads one request a line on standard input:

  version              the browser's name and version
  zone NAME            the browser's time zone from now on (an IANA name)
  open NOWMS QUERY     loads the page with QUERY ("-": none) after it, Date
                       fixed at NOWMS ("-": the real clock), and waits for
                       the program's first screen; a QUERY with a ":" is a
                       whole address
  load NOWMS QUERY     the same, waiting only for the page to load
  reload               reloads the page and waits likewise
  keys NAME...         types each key as a keyboard's key events: a
                       character, a key's name (Enter, PageDown, F1, ...),
                       either after Ctrl+, Alt+, Shift+ or Meta+
  text JSON            the text (a JSON string) as dictation gives it,
                       without key events
  compose JSON         the text as an input method gives it
  screen               the screen read from the DOM: a line "COLUMN ROW
                       STATUS" (the cursor, 0 0 where none is drawn; the
                       run's exit status once it has ended, else -), then
                       the rows as tmux's capture-pane -p -e prints them
  spoken               the live region's lines, one a line
  storage              the kept rows' entry in the page's local storage
  download             presses the page's Download control from the
                       keyboard and gives the file that the browser saved
  touch WIDTH HEIGHT   a phone's touch screen of that size from now on
  tap EXPRESSION       taps the middle of the element the expression gives
  offline              the network off for the page, and the server ended
  scripts-off          no JavaScript for the pages loaded from now on
  accessibility        the accessibility tree's live regions and controls,
                       a line each: role, live, name, split by tabs
  problems             console warnings and errors, exceptions and failed
                       requests since the last time, a line each
  installability       why the page can't be installed as an app, a line each
  eval EXPRESSION      the expression's value in the page, as JSON

and answers each with a line "ok SIZE" or "error SIZE" and SIZE bytes of
answer or message after it (SIZE -1 for a storage entry that is missing).
The browser and the server end with the driver, however it ends.

  page_driver.py [options] SITE_DIR
"""

import argparse
import json
import signal
import sys

from pagedriver import chromium, firefox, servers


def answer(kind, text):
    data = b"" if text is None else text.encode("utf-8")
    sys.stdout.buffer.write(f"{kind} {len(data) if text is not None else -1}\n".encode() + data)
    sys.stdout.buffer.flush()


def serve(browser, server, verb, rest):
    """The answer to one request: its text, None for a missing entry."""
    words = rest.split()
    if verb == "version":
        return browser.version
    if verb == "eval":
        return browser.evaluate(rest)
    if verb in ("text", "compose"):
        getattr(browser, verb)(json.loads(rest))
        return ""
    if verb == "keys":
        browser.keys(words)
        return ""
    if verb == "load":
        browser.open(*words, wait=False)
        return ""
    if verb == "offline":
        browser.offline()
        server.stop()
        return ""
    if verb == "spoken":
        return "".join(line + "\n" for line in browser.spoken())
    if verb == "tap":
        browser.tap(rest)
        return ""
    if verb in ("zone", "open", "reload", "touch", "scripts-off"):
        getattr(browser, verb.replace("-", "_"))(*words)
        return ""
    if verb in ("screen", "storage", "download", "accessibility", "problems", "installability"):
        return getattr(browser, verb)()
    raise RuntimeError("no such request")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site")
    parser.add_argument("--chromium", default="chromium", help="the chromium to run")
    parser.add_argument("--firefox", help="run this Firefox instead, over WebDriver BiDi")
    parser.add_argument("--zone", default="UTC", help="Firefox's time zone (TZ)")
    parser.add_argument("--flag", action="append", default=[], help="a further chromium switch")
    parser.add_argument("--window", default="1024x768", help="chromium's window, WIDTHxHEIGHT")
    parser.add_argument("--origin", default=chromium.ORIGIN, help="the origin the DevTools connection sends")
    parser.add_argument("--busybox", help="serve with this busybox's httpd, from --sub-path")
    parser.add_argument("--sub-path", default="pick6/page", help="busybox httpd's folder of the page")
    parser.add_argument("--profile-in", help="the folder to make the browser's profile in")
    arguments = parser.parse_args()
    # Ended by a signal, the driver still ends its browser.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    signal.signal(signal.SIGHUP, lambda *_: sys.exit(1))

    if arguments.busybox:
        server = servers.BusyboxServer(arguments.site, arguments.busybox, arguments.sub_path)
    else:
        server = servers.PythonServer(arguments.site)
    try:
        if arguments.firefox:
            browser = firefox.Firefox(arguments.firefox, server.url, arguments.zone, arguments.profile_in)
        else:
            width, height = (int(n) for n in arguments.window.split("x"))
            browser = chromium.Chromium(arguments.chromium, server.url, arguments.flag, arguments.origin,
                                        arguments.profile_in, (width, height))
        with browser:
            for line in sys.stdin:
                verb, _, rest = line.rstrip("\n").partition(" ")
                try:
                    answer("ok", serve(browser, server, verb, rest))
                except Exception as error:  # said to the test, which fails with it
                    answer("error", f"{verb}: {error} ({browser.version})")
    finally:
        server.close()


if __name__ == "__main__":
    main()
