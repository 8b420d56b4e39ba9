#!/usr/bin/python3
"""Figures of pick6's page in headless chromium; asserts nothing.

  python3 bench/web_bench.py [SITE_DIR] [--runs N] [--keys N]

SITE_DIR is the folder that make web assembles (default build-web). Needs
Debian's chromium and python3-websocket, as the browser tests do; run it
with Debian's /usr/bin/python3. Measures, each against a reference page
measured in the same run: the terminal widget alone, with no program,
drawing a full 80 x 25 screen and answering each key with one row:

1. page load to the first screen: from the start of the navigation, the
   browser's cache off, to the first frame drawn in the DOM;
2. key to frame: from the widget's handing over a typed key to the frame
   that answers it drawn in the DOM (a row kept, the next one drawn);
3. the transfer size of the page: each file compressed by gzip -9.
"""

import argparse
import gzip
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import page_driver  # noqa: E402  (the browser tests' driver)

# The widget alone: the same terminal, a blue screen with a title, a row
# written for each key; the same marks as the page's.
REFERENCE_HTML = """<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>reference</title>
<link rel="stylesheet" href="xterm.css"><script type="module" src="reference.js"></script></head>
<body><div id="screen"></div></body></html>
"""
REFERENCE_JS = r"""import { Terminal } from './xterm.mjs';
const term = new Terminal({cols: 80, rows: 25, fontFamily: 'monospace', fontSize: 16, screenReaderMode: true});
term.open(document.getElementById('screen'));
const blue = '\x1b[97;44m';
let screen = '\x1b[H' + blue;
for (let row = 1; row <= 25; ++row)
  screen += `\x1b[${row};1H` + (row === 2 ? ' '.repeat(22) + 'Pick 6 reference screen' : '').padEnd(80);
term.write(screen, () => requestAnimationFrame(() => performance.mark('pick6-first-screen')));
let row = 3;
term.onData(() => {
  const typedAt = performance.now();
  const text = ' '.repeat(14) + ' 2   -    5   -    6   -   15   -   33   -   34';
  term.write(`\x1b[${row};1H${blue}${text}`, () => requestAnimationFrame(
      () => performance.measure('pick6-key-to-frame', {start: typedAt, end: performance.now()})));
  row = row === 22 ? 3 : row + 1;
});
term.focus();
"""

FIRST_SCREEN = "performance.getEntriesByName('pick6-first-screen')[0].startTime"
KEY_TO_FRAME = "performance.getEntriesByName('pick6-key-to-frame').map(e => e.duration)"


def load_times(browser, page, runs):
    times = []
    for _ in range(runs):
        browser.open("-", page)
        times.append(browser.evaluate(FIRST_SCREEN))
    return times


def key_times(browser, page, keys, opening, ready):
    browser.open("-", page)
    browser.keys(opening)
    browser.wait_for(ready)
    browser.evaluate("performance.clearMeasures('pick6-key-to-frame')")
    for _ in range(keys):
        before = browser.evaluate(f"{KEY_TO_FRAME}.length")
        browser.key("k")
        browser.wait_for(f"{KEY_TO_FRAME}.length > {before}")
    return browser.evaluate(KEY_TO_FRAME)


def figures(values):
    values = sorted(values)
    p90 = values[min(len(values) - 1, int(len(values) * 0.9))]
    return statistics.median(values), p90


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site", nargs="?", default="build-web")
    parser.add_argument("--runs", type=int, default=15, help="page loads of each page")
    parser.add_argument("--keys", type=int, default=40, help="keys typed into each page")
    arguments = parser.parse_args()

    site = tempfile.mkdtemp(prefix="pick6-web-bench-")
    try:
        for name in os.listdir(arguments.site):
            shutil.copy(os.path.join(arguments.site, name), site)
        with open(os.path.join(site, "reference.html"), "w") as file:
            file.write(REFERENCE_HTML)
        with open(os.path.join(site, "reference.js"), "w") as file:
            file.write(REFERENCE_JS)
        browser = page_driver.Browser(site)
        try:
            browser.page("Network.enable")
            browser.page("Network.setCacheDisabled", {"cacheDisabled": True})
            pick6_load = figures(load_times(browser, "-", arguments.runs))
            reference_load = figures(load_times(browser, "reference.html", arguments.runs))
            prompt = "document.querySelector('.xterm-rows').textContent.includes('Keep this pick')"
            pick6_key = figures(key_times(browser, "-", arguments.keys, ["4", "9", "Enter", "k"], prompt))
            reference_key = figures(key_times(browser, "reference.html", arguments.keys, ["k"],
                                              f"{KEY_TO_FRAME}.length > 0"))
        finally:
            browser.close()
    finally:
        shutil.rmtree(site)

    print(f"1. page load to the first screen, {arguments.runs} loads each, cache off (median, p90):")
    print(f"   pick6      {pick6_load[0]:7.1f} ms {pick6_load[1]:7.1f} ms")
    print(f"   reference  {reference_load[0]:7.1f} ms {reference_load[1]:7.1f} ms"
          f"   pick6 / reference {pick6_load[0] / reference_load[0]:.2f}")
    print(f"2. key to frame, {arguments.keys} keys each (median, p90):")
    print(f"   pick6      {pick6_key[0]:7.2f} ms {pick6_key[1]:7.2f} ms")
    print(f"   reference  {reference_key[0]:7.2f} ms {reference_key[1]:7.2f} ms"
          f"   pick6 / reference {pick6_key[0] / reference_key[0]:.2f}")
    print("3. transfer size of what the page loads (the licences it does not), each file by gzip -9:")
    total = total_raw = 0
    for name in sorted(os.listdir(arguments.site)):
        if name.endswith(".txt"):
            continue
        with open(os.path.join(arguments.site, name), "rb") as file:
            data = file.read()
        packed = len(gzip.compress(data, 9, mtime=0))
        total += packed
        total_raw += len(data)
        print(f"   {name:18} {len(data):8d} B {packed:8d} B")
    print(f"   {'the page':18} {total_raw:8d} B {total:8d} B")


if __name__ == "__main__":
    main()
