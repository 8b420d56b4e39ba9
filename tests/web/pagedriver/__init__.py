"""Drives pick6's page in a real browser for the browser tests and the bench.

servers: the page's folder on a static server of the loopback;
processes: the browsers and servers started, ended on every way out;
screen: the grid read from the page's DOM, as tmux's capture-pane prints;
chromium: chromium headless over the DevTools protocol;
firefox: Firefox ESR headless over WebDriver BiDi.
"""
