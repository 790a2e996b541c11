#!/usr/bin/env python3
"""A reference collector for the game's analytics upload, for tests and the kill trials.

    collector.py [--port N] [--port-file FILE] [--store FILE] [--schedule LIST] [--seed N]

Listens on 127.0.0.1 (port 0: a free one, printed and written to --port-file).
Takes POSTs of gzip (or plain) JSON lines, one event object a line, each with
an "id"; keeps each id once (the first copy) and appends every new event to
--store as one JSON line. The answer follows --schedule, a comma-separated list
of actions taken by successive requests, the last one repeating:

    ok            200, the events stored
    500           500, nothing stored
    500-stored    500 after storing: the game must send again, de-duplication must hold
    429:S         429 with Retry-After: S, nothing stored
    408           408, nothing stored
    400           400 (the game drops the batch for good), nothing stored
    stall:S       takes the request and answers nothing for S seconds, then closes
    reset         reads part of the body and resets the connection
    garbage       200 with a body of random bytes, the events stored
    random        one of the above at random (--seed), mostly ok

GET /stats answers {"requests": R, "events": E, "unique": U, "duplicates": D};
GET /events the stored events as JSON lines. POST /schedule with a new LIST
replaces the schedule. Standard library only.
"""
import argparse
import gzip
import json
import random
import socket
import struct
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

RANDOM_CHOICES = ["ok"] * 6 + ["500", "500-stored", "429:1", "stall:2", "reset", "garbage", "408"]


class Collector:
    def __init__(self, store_file, schedule, seed):
        self.lock = threading.Lock()
        self.seen = {}
        self.order = []
        self.requests = 0
        self.received = 0
        self.duplicates = 0
        self.store_file = store_file
        self.store = open(store_file, "a", encoding="utf-8") if store_file else None
        self.schedule = schedule
        self.step = 0
        self.random = random.Random(seed)
        if store_file:
            # A collector started again on its store knows what it already holds.
            try:
                with open(store_file, encoding="utf-8") as f:
                    for raw in f:
                        try:
                            event = json.loads(raw)
                        except ValueError:
                            continue
                        if isinstance(event, dict) and "id" in event and event["id"] not in self.seen:
                            self.seen[event["id"]] = event
                            self.order.append(event["id"])
            except FileNotFoundError:
                pass

    def next_action(self):
        with self.lock:
            self.requests += 1
            action = self.schedule[min(self.step, len(self.schedule) - 1)]
            self.step += 1
            if action == "random":
                action = self.random.choice(RANDOM_CHOICES)
            return action

    def take(self, events):
        with self.lock:
            for event in events:
                self.received += 1
                key = event.get("id")
                if key in self.seen:
                    self.duplicates += 1
                    continue
                self.seen[key] = event
                self.order.append(key)
                if self.store:
                    self.store.write(json.dumps(event, separators=(",", ":")) + "\n")
            if self.store:
                self.store.flush()

    def stats(self):
        with self.lock:
            return {"requests": self.requests, "events": self.received, "unique": len(self.seen),
                    "duplicates": self.duplicates}


def parse_schedule(text):
    actions = [a.strip() for a in text.split(",") if a.strip()]
    for a in actions:
        name = a.split(":")[0]
        if name not in ("ok", "500", "500-stored", "429", "408", "400", "stall", "reset", "garbage", "random"):
            raise ValueError("unknown action " + a)
    return actions or ["ok"]


def make_handler(collector):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def answer(self, status, body=b"", headers=()):
            self.send_response(status)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            if self.path == "/stats":
                self.answer(200, json.dumps(collector.stats()).encode(), [("Content-Type", "application/json")])
            elif self.path == "/events":
                with collector.lock:
                    lines = "".join(json.dumps(collector.seen[k]) + "\n" for k in collector.order)
                self.answer(200, lines.encode(), [("Content-Type", "application/x-ndjson")])
            else:
                self.answer(404)

        def read_body(self, limit=None):
            length = int(self.headers.get("Content-Length") or 0)
            if limit is not None:
                length = min(length, limit)
            data = b""
            while len(data) < length:
                chunk = self.rfile.read(length - len(data))
                if not chunk:
                    break
                data += chunk
            return data

        def events(self, data):
            if self.headers.get("Content-Encoding", "").lower() == "gzip" or data[:2] == b"\x1f\x8b":
                data = gzip.decompress(data)
            out = []
            for raw in data.decode("utf-8", "replace").splitlines():
                if raw.strip():
                    event = json.loads(raw)
                    if isinstance(event, dict) and "id" in event:
                        out.append(event)
            return out

        def do_POST(self):
            if self.path == "/schedule":
                try:
                    collector.schedule = parse_schedule(self.read_body().decode())
                    collector.step = 0
                    self.answer(200)
                except ValueError as e:
                    self.answer(400, str(e).encode())
                return
            action = collector.next_action()
            name, _, arg = action.partition(":")
            if name == "reset":
                self.read_body(limit=64)
                # SO_LINGER 0: the close sends a reset, not an orderly end.
                self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                self.connection.close()
                self.close_connection = True
                return
            data = self.read_body()
            if name == "stall":
                time.sleep(float(arg or 30))
                self.close_connection = True
                return
            try:
                events = self.events(data)
            except (OSError, ValueError, EOFError):
                self.answer(400, b"not gzip JSON lines")
                return
            if name in ("ok", "garbage", "500-stored"):
                collector.take(events)
            if name == "ok":
                self.answer(200, b'{"ok":true}', [("Content-Type", "application/json")])
            elif name == "garbage":
                self.answer(200, bytes(collector.random.randrange(256) for _ in range(300)))
            elif name in ("500", "500-stored"):
                self.answer(500, b"server error")
            elif name == "429":
                self.answer(429, b"slow down", [("Retry-After", arg or "1")])
            else:
                self.answer(int(name), b"no")

    return Handler


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file")
    parser.add_argument("--store")
    parser.add_argument("--schedule", default="ok")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    try:
        schedule = parse_schedule(args.schedule)
    except ValueError as e:
        print("collector.py: " + str(e), file=sys.stderr)
        return 2
    collector = Collector(args.store, schedule, args.seed)
    server = ThreadingHTTPServer(("127.0.0.1", args.port), make_handler(collector))
    server.daemon_threads = True
    port = server.server_address[1]
    if args.port_file:
        with open(args.port_file + ".tmp", "w") as f:
            f.write(str(port))
        import os
        os.replace(args.port_file + ".tmp", args.port_file)
    print("collector on http://127.0.0.1:%d" % port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
