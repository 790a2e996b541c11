#!/usr/bin/env python3
"""Serves the browser build: python3 serve.py SITE_DIR [PORT] [--lan] [--cert FILE --key FILE]

Port 0 (the default) takes a free one. Listens on 127.0.0.1; --lan listens on
every address and prints the LAN one too, so a phone on the same network can
open the page. --cert and --key (PEM files) serve HTTPS, which a phone needs
for the offline copy and the install prompt on any address but its own
loopback. Prints the address once it listens, then serves until stopped.

Only the site folder is served. Text, script and wasm go gzip-compressed to a
browser that accepts it, as a web server would send them. Nothing is cached by
the browser's HTTP cache, so a rebuild shows at the next reload (the page's
offline copy is the service worker's business)."""
import functools
import gzip
import http.server
import io
import os
import socket
import ssl
import sys
import threading

COMPRESSED = (".html", ".js", ".wasm", ".json", ".webmanifest", ".txt")


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".txt": "text/plain; charset=utf-8",
                      ".webmanifest": "application/manifest+json"}
    _cache = {}
    _lock = threading.Lock()

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        if not accepts or not path.endswith(COMPRESSED) or not os.path.isfile(path):
            return super().send_head()
        try:
            stat = os.stat(path)
            key = (path, stat.st_mtime_ns, stat.st_size)
            with self._lock:
                body = self._cache.get(key)
            if body is None:
                with open(path, "rb") as f:
                    body = gzip.compress(f.read(), 6)
                with self._lock:
                    self._cache[key] = body
        except OSError:
            return super().send_head()
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        return io.BytesIO(body)

    def log_message(self, format, *args):
        pass


def lan_address():
    # The address this machine would reach the network from (nothing is sent).
    try:
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.connect(("192.0.2.1", 9))
            return s.getsockname()[0]
    except OSError:
        return None


def main():
    args = sys.argv[1:]
    lan = "--lan" in args
    args = [a for a in args if a != "--lan"]
    cert = key = None
    for flag in ("--cert", "--key"):
        if flag in args:
            i = args.index(flag)
            if i + 1 >= len(args):
                print(f"serve.py: {flag} needs a file", file=sys.stderr)
                return 2
            if flag == "--cert":
                cert = args[i + 1]
            else:
                key = args[i + 1]
            del args[i:i + 2]
    if len(args) not in (1, 2) or (cert is None) != (key is None):
        print("usage: serve.py SITE_DIR [PORT] [--lan] [--cert FILE --key FILE]", file=sys.stderr)
        return 2
    try:
        port = int(args[1]) if len(args) == 2 else 0
    except ValueError:
        print(f"serve.py: the port must be a number, not {args[1]!r}", file=sys.stderr)
        return 2
    handler = functools.partial(Handler, directory=args[0])
    host = "0.0.0.0" if lan else "127.0.0.1"
    try:
        server = http.server.ThreadingHTTPServer((host, port), handler)
    except OSError as e:
        print(f"serve.py: cannot listen on {host}:{port}: {e.strerror}", file=sys.stderr)
        return 1
    scheme = "http"
    if cert:
        try:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(cert, key)
        except (OSError, ssl.SSLError) as e:
            print(f"serve.py: cannot use the certificate {cert} with the key {key}: {e}", file=sys.stderr)
            return 2
        server.socket = context.wrap_socket(server.socket, server_side=True)
        scheme = "https"
    with server:
        listening = server.server_address[1]
        print(f"{scheme}://127.0.0.1:{listening}/", flush=True)
        if lan:
            address = lan_address()
            if address:
                print(f"on the network: {scheme}://{address}:{listening}/", flush=True)
        server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
