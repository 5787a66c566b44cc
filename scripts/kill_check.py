#!/usr/bin/env python3
"""Kills the game (SIGKILL) at random moments of autopilot runs that share one store, and checks after
each kill that the store still opens, that it holds the last level and balance the game reported as
stored before the kill (or a later state it had no time to report), and that the next run resumes at
the stored level.

    scripts/kill_check.py [RUNS] [--exe build/release/harbor-run] [--seed N]

The autopilot's --autoplay-trace prints "stored CurrentLevel=L CoinsCount=C" each time it sees the
store change; those lines are what the game reported as stored. Exit status 0 when every run passed.
"""
import argparse
import os
import random
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
LINE = re.compile(r"harbor-run: stored CurrentLevel=(-?\d+) CoinsCount=(-?\d+)")


def stored(data):
    """(level, coins) as the store file holds them, read with SQLite itself; raises when it cannot open."""
    db = sqlite3.connect(f"file:{os.path.join(data, 'prefs.sqlite')}?mode=ro", uri=True)
    try:
        if db.execute("pragma integrity_check").fetchone()[0] != "ok":
            raise RuntimeError("integrity_check failed")
        values = dict(db.execute("select key, value from prefs").fetchall())

        def num(key):
            v = values.get(key, 0)
            return v if isinstance(v, int) else 0
        return num("CurrentLevel"), num("CoinsCount")
    finally:
        db.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("runs", type=int, nargs="?", default=100)
    ap.add_argument("--exe", default=os.path.join(ROOT, "build", "release", "harbor-run"))
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    rng = random.Random(a.seed)
    work = tempfile.mkdtemp(prefix="harbor-kill-")
    data = os.path.join(work, "data")
    failures = exact = newer = resumed = 0
    last = None  # (level, coins) last reported by a killed run
    try:
        for run in range(a.runs):
            wait = rng.uniform(0.05, 1.5)  # s of wall time: a run goes a few hundred times real time
            p = subprocess.Popen([a.exe, "--headless", "--autoplay", "--autoplay-trace", "--seed", str(run + 1),
                                  "--data-dir", data], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            time.sleep(wait)
            p.send_signal(signal.SIGKILL)
            out = p.communicate()[0]
            lines = [tuple(map(int, m.groups())) for m in LINE.finditer(out)]
            problem = None
            if lines and last is not None and lines[0][0] != last[0]:
                problem = f"resumed at level {lines[0][0]}, but the store held level {last[0]}"
            elif lines and last is not None:
                resumed += 1
            try:
                now = stored(data) if os.path.exists(os.path.join(data, "prefs.sqlite")) else (0, 0)
            except Exception as e:  # noqa: BLE001 - any failure to open is the fault looked for
                problem = f"the store does not open: {e}"
                now = None
            if lines and now is not None and problem is None:
                reported = lines[-1]
                if now == reported:
                    exact += 1
                elif now[0] > reported[0] or (now[0] == reported[0]):
                    # A later state the run had no time to report: the level may not go back, and a
                    # level that stayed may hold another balance (a box paid or a purchase since).
                    newer += 1
                else:
                    problem = f"the store holds {now}, older than the reported {reported}"
            if any(n.startswith("prefs.sqlite.corrupt") for n in os.listdir(data) if os.path.isdir(data)):
                problem = "the store was moved aside as corrupt"
            if problem:
                failures += 1
                print(f"run {run}: killed after {wait:.2f} s: {problem}")
            last = now
            sys.stderr.write(f"\r{run + 1}/{a.runs}")
        sys.stderr.write("\n")
        print(f"kill check: {a.runs} runs killed, {failures} failures; store equal to the last reported values {exact} times, "
              f"a later state {newer} times; {resumed} runs resumed at the stored level; final store {last}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
