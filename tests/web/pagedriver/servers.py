"""The page's folder on a plain static server of the loopback: Python's
own (no special headers), or busybox httpd from a sub-path, with no MIME
configuration at all."""

import functools
import http.server
import os
import shutil
import socket
import tempfile
import threading
import time

from . import processes


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class PythonServer:
    def __init__(self, site):
        handler = functools.partial(QuietHandler, directory=site)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"

    def stop(self):
        if self.server is not None:
            self.server.shutdown()
            self.server.server_close()
            self.server = None

    close = stop


def _free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def _accepts(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


class BusyboxServer:
    """busybox httpd serving a copy of the site at /SUB_PATH/."""

    def __init__(self, site, busybox, sub_path):
        self.root = tempfile.mkdtemp(prefix="pick6-httpd-")
        self.process = None
        try:
            shutil.copytree(site, os.path.join(self.root, sub_path.strip("/")))
            for _ in range(5):  # a port taken between the probe and the start
                port = _free_port()
                self.process = processes.start([busybox, "httpd", "-f", "-p", f"127.0.0.1:{port}", "-h", self.root],
                                               read_errors=False)
                deadline = time.monotonic() + 30
                while time.monotonic() < deadline and self.process.poll() is None and not _accepts(port):
                    time.sleep(0.05)
                if self.process.poll() is None and _accepts(port):
                    self.url = f"http://127.0.0.1:{port}/{sub_path.strip('/')}/"
                    return
                processes.end(self.process)
                self.process = None
            raise RuntimeError("busybox httpd did not start")
        except BaseException:
            self.close()
            raise

    def stop(self):
        processes.end(self.process)
        self.process = None

    def close(self):
        self.stop()
        shutil.rmtree(self.root, ignore_errors=True)
