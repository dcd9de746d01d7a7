#!/usr/bin/env python3
"""Serves the web page of the game on 127.0.0.1 and prints the address to open.

Usage: serve.py [PAGE_FOLDER] [PORT]   (default: build-web beside this repository's root, 8018;
port 0 takes any free one). Only the files of the page are served, nothing of a hidden folder.
"""

import functools
import http.server
import os
import sys
import threading


class PageHandler(http.server.SimpleHTTPRequestHandler):
    """The page's files with the types browsers need, fresh on every load, without log lines."""

    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript",
                             ".data": "application/octet-stream"})

    def send_head(self):
        path = self.path.split("?", 1)[0]
        if any(part.startswith(".") for part in path.split("/")):
            self.send_error(404)
            return None
        return super().send_head()

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def copyfile(self, source, outputfile):
        # Straight from the file to the socket: copying through Python in small pieces would
        # make the server, not the page, what a load waits for.
        outputfile.flush()
        self.connection.sendfile(source)

    def log_message(self, *args):
        pass


class QuietServer(http.server.ThreadingHTTPServer):
    """A server that says nothing when a browser leaves a page before a file of it is sent."""

    daemon_threads = True

    def handle_error(self, request, client_address):
        pass


class PageServer:
    """Serves a folder on 127.0.0.1 from a thread of its own."""

    def __init__(self, folder, port=0):
        handler = functools.partial(PageHandler, directory=folder)
        self.httpd = QuietServer(("127.0.0.1", port), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build-web")
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8018
    if not os.path.exists(os.path.join(folder, "index.html")):
        sys.exit("%s holds no page: build it with `make web` first" % folder)
    server = PageServer(folder, port)
    print("The game is at %s  (Ctrl+C ends the server)" % server.url, flush=True)
    try:
        server.thread.join()
    except KeyboardInterrupt:
        server.close()


if __name__ == "__main__":
    main()
