#!/usr/bin/env python3
"""Serves the web page of the game on 127.0.0.1 and prints the address to open.

Usage: serve.py [PAGE_FOLDER] [PORT]   (default: build-web beside this repository's root, 8018;
port 0 takes any free one). Only the files of the page are served, nothing of a hidden folder.
A file with a .br or .gz copy beside it is sent as that copy, with its Content-Encoding, to a
browser that accepts it.
"""

import http.server
import os
import sys
import threading
import urllib.parse


class PageHandler(http.server.SimpleHTTPRequestHandler):
    """The page's files with the types browsers need, compressed where the build wrote a copy,
    fresh on every load, without log lines."""

    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript",
                             ".pack": "application/octet-stream",
                             ".webmanifest": "application/manifest+json"})
    # The copies a file may have, the better first.
    ENCODINGS = (("br", ".br"), ("gzip", ".gz"))

    def __init__(self, request, client_address, server):
        super().__init__(request, client_address, server, directory=server.folder)

    def accepted_encodings(self):
        accepted = set()
        for part in self.headers.get("Accept-Encoding", "").split(","):
            name, _, quality = part.strip().partition(";")
            if quality.strip().replace(" ", "") not in ("q=0", "q=0.0", "q=0.00", "q=0.000"):
                accepted.add(name.strip().lower())
        return accepted

    def send_head(self):
        path = urllib.parse.unquote(self.path.split("?", 1)[0].split("#", 1)[0])
        if any(part.startswith(".") for part in path.split("/")):
            self.send_error(404)
            return None
        local = self.translate_path(self.path)
        if os.path.isdir(local):
            if not path.endswith("/"):
                return super().send_head()
            local = os.path.join(local, "index.html")
        if not os.path.isfile(local):
            self.send_error(404, "File not found")
            return None
        sent, encoding = local, None
        copies = [(name, local + suffix) for name, suffix in self.ENCODINGS
                  if os.path.isfile(local + suffix)]
        if self.server.compress:
            accepted = self.accepted_encodings()
            sent, encoding = next(((path, name) for name, path in copies if name in accepted),
                                  (local, None))
        try:
            f = open(sent, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(local))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        if copies:
            self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
        self.end_headers()
        return f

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
    """Serves a folder on 127.0.0.1 from a thread of its own; with compress, the .br and .gz
    copies to browsers that take them."""

    def __init__(self, folder, port=0, compress=True):
        self.httpd = QuietServer(("127.0.0.1", port), PageHandler)
        self.httpd.folder = folder
        self.httpd.compress = compress
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def serve(self, folder):
        """Serves another folder at the same address from now on."""
        self.httpd.folder = folder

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
