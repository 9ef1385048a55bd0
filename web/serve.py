#!/usr/bin/env python3
"""Serves the page (build/web) with the headers that make it cross-origin
isolated (COOP/COEP): precise timers for the frame counter, and
SharedArrayBuffer for a build with threads. Files go out gzipped to clients
that accept it. Listens on 127.0.0.1 unless --bind names another address;
prints the page's address, then serves until interrupted.

    serve.py [--port N] [--bind ADDRESS] [DIR]      (port 0: any free one)
"""
import argparse
import email.utils
import gzip
import http.server
import io
import os
import socket
import sys
import threading
import urllib.parse

# Already compressed: sent as they are.
STORED_TYPES = ("image/png", "image/gif", "image/jpeg", "video/")


def accepts_gzip(header):
    """Whether an Accept-Encoding value allows gzip (a q of 0 refuses it)."""
    for item in (header or "").split(","):
        name, _, parameters = item.strip().partition(";")
        if name.strip().lower() not in ("gzip", "*"):
            continue
        parameters = parameters.replace(" ", "")
        if parameters.startswith("q="):
            try:
                return float(parameters[2:]) > 0
            except ValueError:
                return False
        return True
    return False


class GzipCache:
    """Gzipped bodies by file, kept while the file's size and time stay."""

    def __init__(self):
        self._lock = threading.Lock()
        self._bodies = {}

    def body(self, path, stat):
        key = (stat.st_size, stat.st_mtime_ns)
        with self._lock:
            kept = self._bodies.get(path)
            if kept and kept[0] == key:
                return kept[1]
        with open(path, "rb") as f:
            body = gzip.compress(f.read(), compresslevel=9, mtime=0)
        with self._lock:
            self._bodies[path] = (key, body)
        return body


class PageHandler(http.server.SimpleHTTPRequestHandler):
    server_version = "torus-serve"
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
                      ".md": "text/markdown; charset=utf-8"}
    gzip_cache = GzipCache()

    def __init__(self, *args, directory, **kwargs):
        self.root = directory
        super().__init__(*args, directory=directory, **kwargs)

    def version_string(self):
        return self.server_version

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if os.environ.get("TORUS_SERVE_LOG"):
            super().log_message(format, *args)

    def file_for(self, request_path):
        """The file a request path names, or an HTTP status: 400 for a path
        no file can have (NUL, a '..' segment, not valid UTF-8), 404 for one
        that is not a file of the page."""
        path = urllib.parse.urlsplit(request_path).path
        try:
            path = urllib.parse.unquote(path, errors="strict")
        except UnicodeDecodeError:
            return 400
        if "\0" in path or "\\" in path or not path.startswith("/"):
            return 400
        parts = path.split("/")
        if any(part in ("..", ".") for part in parts):
            return 400
        if path.endswith("/"):
            parts[-1] = "index.html"
        full = os.path.join(self.root, *[p for p in parts if p])
        if not os.path.realpath(full).startswith(self.root + os.sep):
            return 404  # a link out of the page
        return full if os.path.isfile(full) else 404

    def send_head(self):
        found = self.file_for(self.path)
        if isinstance(found, int):
            self.send_error(found, "Bad request path" if found == 400 else "Not found")
            return None
        try:
            stat = os.stat(found)
            kind = self.guess_type(found)
            if accepts_gzip(self.headers.get("Accept-Encoding")) and not kind.startswith(STORED_TYPES):
                body = self.gzip_cache.body(found, stat)
                encoding = "gzip"
            else:
                with open(found, "rb") as f:
                    body = f.read()
                encoding = None
        except OSError:
            self.send_error(404, "Not found")
            return None
        self.send_response(200)
        self.send_header("Content-Type", kind)
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
        self.end_headers()
        return io.BytesIO(body)


class PageServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client gone mid-answer, or a request the handler could not take:
        # one line, the server goes on.
        print(f"serve.py: {client_address[0]}: {sys.exc_info()[1]!r}", file=sys.stderr)


def main():
    parser = argparse.ArgumentParser(description="Serve the torus page.")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--bind", default="127.0.0.1",
                        help="the address to listen on (default 127.0.0.1: this machine only)")
    parser.add_argument("dir", nargs="?", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build", "web"))
    args = parser.parse_args()
    directory = os.path.realpath(args.dir)
    if not os.path.isfile(os.path.join(directory, "index.html")):
        sys.exit(f"serve.py: no page in {directory} (build it: ./run.sh web)")

    def handler(*handler_args):
        return PageHandler(*handler_args, directory=directory)

    if ":" in args.bind:
        PageServer.address_family = socket.AF_INET6
    try:
        server = PageServer((args.bind, args.port), handler)
    except OSError as e:
        sys.exit(f"serve.py: cannot listen on {args.bind}:{args.port}: {e.strerror}")
    host = args.bind if ":" not in args.bind else f"[{args.bind}]"
    print(f"http://{host}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
