#!/usr/bin/env python3
"""Kills the game and checks that the settings store it leaves opens and holds a state the game really
passes through. Two ways:

    scripts/kill_check.py --preload build/release/libkill_at_write.so [--scenario FILE] [--jobs N]
    scripts/kill_check.py --random RUNS [--seed N]
    (both take --exe build/release/harbor-run)

At every write (--preload): the scenario (by default tests/fixtures/kill/purchases.json: a hold, a
tank, an improvement and the next ship) is played once on a prepared store with every write to the
store's files counted (the preloaded library, tests/support/kill_at_write.c), its dump giving the
whole stored state between the purchases. Then it is played once for each of those writes, killed
(SIGKILL) just before it; the store left behind must open, with the game too, and hold exactly one
of the states between purchases: never the coins paid without what they bought, never a ship without
its level. Prints each position killed with the state found, and the count of split states.

At random moments (--random): autopilot runs that share one store are killed after a random time;
after each kill the store must open, hold the last level and balance the game reported as stored
(its --autoplay-trace prints "stored CurrentLevel=L CoinsCount=C") or a later state, and the next run
must resume at the stored level.

Exit status 0 when every kill passed.
"""
import argparse
import concurrent.futures
import json
import math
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


def random_kills(a):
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


# ---- a kill before every write ------------------------------------------------------------------

def whole_state(data):
    """Every stored key with its value, read with SQLite itself; raises when the store does not open."""
    path = os.path.join(data, "prefs.sqlite")
    if not os.path.exists(path):
        return {}
    db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
    try:
        if db.execute("pragma integrity_check").fetchone()[0] != "ok":
            raise RuntimeError("integrity_check failed")
        return dict(db.execute("select key, value from prefs").fetchall())
    finally:
        db.close()


def same_state(a, b):
    if a.keys() != b.keys():
        return False
    for k, v in a.items():
        w = b[k]
        if isinstance(v, float) or isinstance(w, float):
            # The dump writes a float as the shortest text that reads back as the same float.
            if not (isinstance(w, (int, float)) and isinstance(v, (int, float)) and math.isclose(v, w, rel_tol=1e-6)):
                return False
        elif v != w:
            return False
    return True


def describe(state, base):
    changed = {k: v for k, v in state.items() if base.get(k) != v}
    gone = [k for k in base if k not in state]
    return ", ".join([f"{k}={v}" for k, v in sorted(changed.items())] + [f"{k} deleted" for k in gone]) or "as prepared"


def run(cmd, env=None, timeout=120):
    return subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=timeout)


def kill_at(a, work, prepared, position, states):
    """Plays the scenario on a copy of the prepared store, killed before write `position`; returns a line of
    the report and whether it found a state between purchases."""
    data = os.path.join(work, f"kill-{position}")
    shutil.copytree(prepared, data)
    env = dict(os.environ, LD_PRELOAD=a.preload, HARBOR_KILL_AT_WRITE=str(position))
    p = run([a.exe, "--headless", "--scenario", a.scenario, "--data-dir", data], env)
    if p.returncode != -signal.SIGKILL:
        return f"write {position}: the run was not killed there (exit {p.returncode}): the writes differ between runs", False
    try:
        found = whole_state(data)
    except Exception as e:  # noqa: BLE001 - a store that does not open is the fault looked for
        return f"write {position}: the store does not open: {e}", False
    # The game itself must open what was left, move nothing aside, and find the same state.
    restart = run([a.exe, "--headless", "--seconds", "0.1", "--data-dir", data])
    moved = [n for n in os.listdir(data) if ".corrupt" in n]
    if restart.returncode != 0 or moved or "Prefs:" in restart.stdout:
        return f"write {position}: the game did not start cleanly on it (exit {restart.returncode}, moved aside {moved}): " \
               f"{restart.stdout.strip()[-400:]}", False
    after = whole_state(data)
    name = next((n for n, s in states if same_state(found, s)), None)
    shutil.rmtree(data, ignore_errors=True)
    if name is None:
        return f"write {position}: SPLIT STATE {describe(found, states[0][1])}", False
    if not same_state(found, after):
        return f"write {position}: the restart changed the store to {describe(after, found)}", False
    return f"write {position}: {name}", True


def every_write(a):
    work = tempfile.mkdtemp(prefix="harbor-kill-")
    try:
        # The prepared store holds what a start writes, so that a run's writes are the purchases'.
        prepared = os.path.join(work, "prepared")
        p = run([a.exe, "--headless", "--scenario", a.scenario, "--seconds", "0.1", "--data-dir", prepared])
        if p.returncode != 0:
            print(f"kill check: the preparing run failed (exit {p.returncode}): {p.stdout.strip()[-400:]}")
            return 1
        base = whole_state(prepared)
        whole = os.path.join(work, "whole")
        shutil.copytree(prepared, whole)
        log = os.path.join(work, "writes.log")
        dump = os.path.join(work, "dump.json")
        env = dict(os.environ, LD_PRELOAD=a.preload, HARBOR_KILL_WRITE_LOG=log)
        p = run([a.exe, "--headless", "--scenario", a.scenario, "--data-dir", whole, "--dump", dump], env)
        if p.returncode != 0:
            print(f"kill check: the uninterrupted run failed (exit {p.returncode}): {p.stdout.strip()[-400:]}")
            return 1
        writes = open(log).read().splitlines() if os.path.exists(log) else []
        states = [("as prepared", base)]
        for snap in json.load(open(dump))["snapshots"]:
            states.append((snap["name"], snap["prefs"]))
        states.append(("closed", whole_state(whole)))
        print(f"kill check: the uninterrupted run made {len(writes)} writes to the store and passed through:")
        for name, s in states:
            print(f"  {name}: {describe(s, base)}")
        if not writes:
            print("kill check: no write was counted: is the preload library loaded?")
            return 1
        last = states[-2][1]
        for key in ("LEVEL_CARGO", "LEVEL_FUEL", "Improvement0Level", "ShipLevel", "CurrentLevel"):
            if last.get(key, 0) < 1:
                print(f"kill check: the scenario did not buy what it should ({key} is {last.get(key)}); nothing to check")
                return 1
        with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
            results = list(pool.map(lambda n: kill_at(a, work, prepared, n, states), range(1, len(writes) + 1)))
        seen = {}
        for (line, ok), w in zip(results, writes):
            print(f"  {line}   [{' '.join(w.split()[1:])}]")
            if ok:
                name = line.split(": ", 1)[1]
                seen[name] = seen.get(name, 0) + 1
        split = sum(1 for line, _ in results if "SPLIT STATE" in line)
        failed = sum(1 for _, ok in results if not ok)
        print(f"kill check: {len(writes)} write positions killed (1-{len(writes)}); states seen: "
              + ", ".join(f"{n} x{c}" for n, c in seen.items()) + f"; {split} split states; {failed} failures")
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", default=os.path.join(ROOT, "build", "release", "harbor-run"))
    ap.add_argument("--preload", help="the write-counting library (kill before every write)")
    ap.add_argument("--scenario", default=os.path.join(ROOT, "tests", "fixtures", "kill", "purchases.json"))
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--random", type=int, metavar="RUNS", help="kill autopilot runs at random moments instead")
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    if a.random:
        a.runs = a.random
        return random_kills(a)
    if not a.preload:
        ap.error("give --preload LIBRARY (kill before every write) or --random RUNS")
    a.preload = os.path.abspath(a.preload)
    return every_write(a)


if __name__ == "__main__":
    sys.exit(main())
