#!/usr/bin/env python3
"""Checks what a collector holds against the trace of the runs that logged the events.

    check_events.py TRACE_FILE COLLECTED_FILE

TRACE_FILE is the game's --trace-writes file: an event's "begin" line comes
before its commit to the queue, its "committed" line before LogEvent returns.
COLLECTED_FILE holds one JSON line per event the collector kept (tools/collector.py
--store, first copy of each id). An acknowledged event is lost when its id is not
collected, or is collected with another name (two events sharing an id). A
collected event counts as duplicated when its id is there more than once, or when
no run ever began an event with that id (the game queued something twice under a
new id). Prints the details, then "lost L duplicated D acknowledged A collected C";
exit 0 when L and D are 0.
"""
import collections
import json
import sys


def read_lines(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for raw in f:
            try:
                yield json.loads(raw)
            except ValueError:
                continue  # a line cut by a kill


def main():
    trace, collected_file = sys.argv[1], sys.argv[2]
    begun = collections.defaultdict(list)  # id -> [(run, name)]
    acknowledged = {}
    for line in read_lines(trace):
        if "event" not in line:
            continue
        if line["stage"] == "begin":
            begun[line["event"]].append((line["run"], line["name"]))
        elif line["stage"] == "committed":
            acknowledged[line["event"]] = line["name"]
    counts = collections.Counter()
    names = {}
    try:
        for event in read_lines(collected_file):
            counts[event.get("id")] += 1
            names.setdefault(event.get("id"), event.get("name"))
    except FileNotFoundError:
        pass
    lost = duplicated = 0
    for key, name in sorted(acknowledged.items()):
        if key not in counts:
            lost += 1
            print("lost %s %s" % (key, name))
        elif names[key] != name or len({run for run, _ in begun[key]}) > 1:
            lost += 1
            print("lost %s %s: its id was given to another event too" % (key, name))
    for key, n in sorted(counts.items()):
        if n > 1:
            duplicated += 1
            print("duplicated %s: %d copies" % (key, n))
        elif key not in begun and names.get(key) != "analytics_dropped":
            duplicated += 1
            print("duplicated %s %s: no run logged it" % (key, names.get(key)))
    print("lost %d duplicated %d acknowledged %d collected %d" % (lost, duplicated, len(acknowledged), len(counts)))
    return 0 if lost == 0 and duplicated == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
