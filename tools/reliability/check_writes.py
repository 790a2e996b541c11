#!/usr/bin/env python3
"""Checks a settings.db against the write trace of the runs that wrote it.

    check_writes.py DATA_DIR TRACE_FILE

Every write whose "committed" line is in the trace must be in the store with
its value, unless a later write of the same key (committed or merely begun,
as a killed run may leave it) explains what is there. The store must pass
SQLite's integrity check, and the game must never have moved it aside.
Prints "lost L corrupt C aside A" (C is 0 or 1, A the files moved aside) and the details; exit 0 when both are 0.
The store is checked on a copy, so the next run finds the files as the kill left them.
"""
import json
import os
import shutil
import sqlite3
import struct
import sys
import tempfile


def as_float(text):
    return struct.unpack("f", struct.pack("f", float(text)))[0]


def expected_values(trace_file):
    """key -> (last committed value or None, [values begun after it])."""
    begun = {}
    state = {}
    with open(trace_file, encoding="utf-8", errors="replace") as f:
        for order, raw in enumerate(f):
            try:
                line = json.loads(raw)
            except ValueError:
                continue  # a line cut by a kill: never acknowledged
            if "event" in line:
                continue  # an analytics event: check_events.py checks those
            seq = (line["run"], line["seq"])
            if line["stage"] == "begin":
                line["order"] = order
                begun[seq] = line
                entry = state.setdefault(line["key"], [None, False, []])
                entry[2].append(line)
            elif line["stage"] == "committed":
                w = begun.get(seq)
                if w is None:
                    continue
                entry = state[w["key"]]
                entry[0], entry[1] = w, True
                entry[2] = [x for x in entry[2] if x["order"] > w["order"]]
            else:  # failed: never acknowledged
                w = begun.get(seq)
                if w is not None:
                    state[w["key"]][2] = [x for x in state[w["key"]][2] if (x["run"], x["seq"]) != seq]
    return state


def matches(write, row):
    kind = write["type"]
    if kind == "removed":
        return row is None
    if row is None:
        return False
    type_code, value = row
    if kind == "int":
        return type_code == 0 and value == write["value"]
    if kind == "float":
        if type_code != 1:
            return False
        want = as_float(write["value"])
        if value is None:  # SQLite keeps NaN as NULL
            return want != want
        return as_float(value) == want
    return type_code == 2 and value == write["value"]


def main():
    data_dir, trace_file = sys.argv[1], sys.argv[2]
    problems = []
    corrupt = 0
    aside = [n for n in os.listdir(data_dir) if n.startswith("settings.db.unreadable")]
    if aside:
        problems.append("the game moved the store aside: " + ", ".join(sorted(aside)))
    rows = {}
    with tempfile.TemporaryDirectory() as tmp:
        for suffix in ("", "-wal", "-shm"):
            src = os.path.join(data_dir, "settings.db" + suffix)
            if os.path.exists(src):
                shutil.copy2(src, os.path.join(tmp, "settings.db" + suffix))
        db = os.path.join(tmp, "settings.db")
        if os.path.exists(db):
            try:
                con = sqlite3.connect(db)
                check = [r[0] for r in con.execute("PRAGMA integrity_check")]
                if check != ["ok"]:
                    corrupt = 1
                    problems.append("integrity_check: " + "; ".join(check[:5]))
                for key, type_code, value in con.execute("SELECT key, type, value FROM settings"):
                    rows[key] = (type_code, value)
                con.close()
            except sqlite3.DatabaseError as e:
                corrupt = 1
                problems.append("cannot read the store: %s" % e)
    lost = 0
    if os.path.exists(trace_file):
        for key, (committed, _, pending) in expected_values(trace_file).items():
            if committed is None:
                continue
            row = rows.get(key)
            if matches(committed, row) or any(matches(p, row) for p in pending):
                continue
            lost += 1
            problems.append("lost-write %s:%s %r: acknowledged %s %r, store holds %r" % (
                committed["run"], committed["seq"], key, committed["type"], committed.get("value"), row))
    for p in problems[:50]:
        print("  " + p)
    print("lost %d corrupt %d aside %d" % (lost, corrupt, len(aside)))
    return 0 if lost == 0 and corrupt == 0 and not aside else 1


if __name__ == "__main__":
    sys.exit(main())
