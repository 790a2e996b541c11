#!/usr/bin/env python3
"""Checks what a collector holds against the trace of the runs that logged the events.

    check_events.py TRACE_FILE COLLECTED_FILE

TRACE_FILE is the game's --trace-writes file: an event's "begin" line comes
before its commit to the queue, its "committed" line before LogEvent returns.
COLLECTED_FILE holds one JSON line per event the collector kept (tools/collector.py
--store, first copy of each id). An acknowledged event is lost when its id is not
collected, or is collected with another name or game time, or when two runs
acknowledged an event under the same id (de-duplication would keep only one). An
id that a killed run began but never committed may be given again: that event
never existed. A collected event counts as duplicated when its id is there more
than once, or when no run ever began an event with that id (the game queued
something twice under a new id). Prints the details, then "lost L duplicated D acknowledged A collected C";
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
    begun = set()
    acknowledged = {}  # id -> (name, time)
    acknowledged_by = collections.defaultdict(set)  # id -> runs
    for line in read_lines(trace):
        if "event" not in line:
            continue
        if line["stage"] == "begin":
            begun.add(line["event"])
        elif line["stage"] == "committed":
            acknowledged[line["event"]] = (line["name"], line.get("time"))
            acknowledged_by[line["event"]].add(line["run"])
    counts = collections.Counter()
    names = {}
    content = {}
    try:
        for event in read_lines(collected_file):
            counts[event.get("id")] += 1
            names.setdefault(event.get("id"), event.get("name"))
            content.setdefault(event.get("id"), (event.get("name"), event.get("time")))
    except FileNotFoundError:
        pass
    lost = duplicated = 0
    for key, (name, time) in sorted(acknowledged.items()):
        if key not in counts:
            lost += 1
            print("lost %s %s" % (key, name))
        elif len(acknowledged_by[key]) > 1:
            lost += 1
            print("lost %s %s: two runs acknowledged events under this id" % (key, name))
        elif content[key] != (name, time) and time is not None:
            lost += 1
            print("lost %s %s at %s: the collector holds %s under its id" % (key, name, time, content[key]))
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
