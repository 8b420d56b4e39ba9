#!/usr/bin/python3
"""Figures of pick6's page in headless chromium; asserts nothing.

  /usr/bin/python3 bench/web_bench.py [SITE_DIR] [--runs N] [--keys N] [--chromium PATH]

SITE_DIR is the folder that make web assembles (default build-web). Needs
Debian's chromium and python3-websocket, as the browser tests do. Measures,
in one run, each against a reference page measured beside it: the page's
own HTML, which holds its first screen, without the program; and the same
answering each key by putting one row's text into it.

1. page load to the first screen: from the start of the navigation, the
   browser's cache and the service worker bypassed, to the first paint of
   the screen (the page comes with the program's first screen in its
   HTML); and to the program's own first frame, from which on it answers
   keys;
2. key to DOM and key to frame: from the key's event to the DOM that
   answers it (a row kept, the next one drawn; the live region and the
   keys below the grid updated), and to the next frame drawn after that;
3. the transfer size of what the page loads and keeps offline (the licence
   it does not): each file compressed by gzip -9.
"""

import argparse
import gzip
import os
import re
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from pagedriver import chromium, servers  # noqa: E402  (the browser tests' driver)

# The reference: the page's own HTML, which holds its first screen, without
# its scripts; each key puts a pick row's text into the next row, timed as
# the page times its keys.
REFERENCE_SCRIPT = """<script>
requestAnimationFrame(() => performance.mark('pick6-first-screen'));
const rows = document.querySelectorAll('#grid > .row');
let row = 2;
document.addEventListener('keydown', (event) => {
  event.preventDefault();
  const typedAt = event.timeStamp;
  rows[row].firstChild.textContent = '              ' + ' 2   -    5   -    6   -   15   -   33   -   34'.padEnd(66);
  row = row === 21 ? 2 : row + 1;
  performance.measure('pick6-key-to-dom', {start: typedAt, end: performance.now()});
  requestAnimationFrame(() => performance.measure('pick6-key-to-frame', {start: typedAt, end: performance.now()}));
});
</script>
"""


def reference_page(page):
    """The page's HTML without its scripts."""
    page = re.sub(r"<script>.*?</script>\n?", "", page, flags=re.S)
    return page.replace("</body>", REFERENCE_SCRIPT + "</body>")


FIRST_PAINT = "performance.getEntriesByName('first-contentful-paint')[0].startTime"
FIRST_FRAME = "performance.getEntriesByName('pick6-first-screen')[0].startTime"
KEY_TIMES = "performance.getEntriesByName('%s').map((e) => e.duration)"


def load_times(browser, pages, runs):
    """For each page, the first paint and the first-screen mark of runs
    loads, the pages' loads taken in turn, so that a machine's changing load
    weighs on each alike."""
    paints = {page: [] for page in pages}
    marks = {page: [] for page in pages}
    for _ in range(runs):
        for page in pages:
            browser.open("-", page)
            browser.wait_for("performance.getEntriesByName('first-contentful-paint').length > 0")
            paints[page].append(browser.value(FIRST_PAINT))
            marks[page].append(browser.value(FIRST_FRAME))
    return [(figures(paints[page]), figures(marks[page])) for page in pages]


def key_times(browser, page, keys, opening, ready):
    browser.open("-", page)
    browser.keys(opening)
    browser.wait_for(ready)
    browser.evaluate("performance.clearMeasures()")
    for _ in range(keys):
        before = browser.value(f"{KEY_TIMES % 'pick6-key-to-frame'}.length")
        browser.key("k")
        browser.wait_for(f"{KEY_TIMES % 'pick6-key-to-frame'}.length > {before}")
    return browser.value(KEY_TIMES % "pick6-key-to-dom"), browser.value(KEY_TIMES % "pick6-key-to-frame")


def figures(values):
    values = sorted(values)
    p90 = values[min(len(values) - 1, int(len(values) * 0.9))]
    return statistics.median(values), p90


def line(name, figure, unit_format="7.1f"):
    return f"   {name:10} {figure[0]:{unit_format}} ms {figure[1]:{unit_format}} ms"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site", nargs="?", default="build-web")
    parser.add_argument("--runs", type=int, default=30, help="page loads of each page")
    parser.add_argument("--keys", type=int, default=40, help="keys typed into each page")
    parser.add_argument("--chromium", default="chromium", help="the chromium to run")
    arguments = parser.parse_args()

    site = tempfile.mkdtemp(prefix="pick6-web-bench-")
    server = None
    try:
        for name in os.listdir(arguments.site):
            shutil.copy(os.path.join(arguments.site, name), site)
        server = servers.PythonServer(site)
        with chromium.Chromium(arguments.chromium, server.url) as browser:
            version = browser.version
            with open(os.path.join(site, "index.html"), encoding="utf-8") as file:
                reference = reference_page(file.read())
            with open(os.path.join(site, "reference.html"), "w", encoding="utf-8") as file:
                file.write(reference)
            browser.page("Network.setCacheDisabled", {"cacheDisabled": True})
            browser.page("Network.setBypassServiceWorker", {"bypass": True})
            (pick6_paint, pick6_ready), (reference_paint, reference_ready) = load_times(
                browser, ["-", "reference.html"], arguments.runs)
            prompt = "document.getElementById('grid').textContent.includes('Keep this pick')"
            pick6_dom, pick6_frame = key_times(browser, "-", arguments.keys, ["4", "9", "Enter", "k"], prompt)
            reference_dom, reference_frame = key_times(browser, "reference.html", arguments.keys, [], "true")
    finally:
        if server is not None:
            server.close()
        shutil.rmtree(site)

    print(f"pick6's page on {version}, each figure against its reference measured beside it")
    print(f"1. page load to the first screen, {arguments.runs} loads each, cache off (median, p90):")
    print("   the first paint (the browser's own timing, in steps of 4 ms):")
    print(line("pick6", pick6_paint) + f"   pick6 / reference {pick6_paint[0] / reference_paint[0]:.2f}")
    print(line("reference", reference_paint))
    print("   the first frame with the screen in the DOM (for pick6, drawn by the program, which then takes keys):")
    print(line("pick6", pick6_ready) + f"   pick6 / reference {pick6_ready[0] / reference_ready[0]:.2f}")
    print(line("reference", reference_ready))
    for title, mine, theirs in (("key to DOM", pick6_dom, reference_dom),
                                ("key to frame", pick6_frame, reference_frame)):
        mine, theirs = figures(mine), figures(theirs)
        print(f"2. {title}, {arguments.keys} keys each (median, p90):")
        print(line("pick6", mine, "7.2f"))
        print(line("reference", theirs, "7.2f") + f"   pick6 / reference {mine[0] / theirs[0]:.2f}"
              f", {mine[0] - theirs[0]:+.2f} ms a key")
    print("3. transfer size of what the page loads and keeps offline (the licence it does not), by gzip -9:")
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
