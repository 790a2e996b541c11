#!/usr/bin/env python3
"""Serves the browser build on 127.0.0.1: python3 serve.py SITE_DIR [PORT].

Port 0 (the default) takes a free one. Prints the address once it listens, then
serves until stopped. Only the site folder is served; nothing is cached, so a
rebuild shows at the next reload."""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".txt": "text/plain; charset=utf-8"}

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):
        pass


def main():
    if len(sys.argv) not in (2, 3):
        print("usage: serve.py SITE_DIR [PORT]", file=sys.stderr)
        return 2
    try:
        port = int(sys.argv[2]) if len(sys.argv) == 3 else 0
    except ValueError:
        print(f"serve.py: the port must be a number, not {sys.argv[2]!r}", file=sys.stderr)
        return 2
    handler = functools.partial(Handler, directory=sys.argv[1])
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
        server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
