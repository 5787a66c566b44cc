#!/usr/bin/env bash
# scripts/play run from another directory: the relative paths the user gives land there, not in the
# repository. Usage: play_resolves_paths.sh (with harbor-run built).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run"
cp "$root/tests/fixtures/app/sandbox_run.json" "$work/run/steps.json"
cd "$work/run"
HARBOR_PLAY_NO_BUILD=1 "$root/scripts/play" --headless --scene Sandbox --seconds 0.5 --scenario steps.json \
  --dump out/dump.json --data-dir data --content "$(realpath --relative-to=. "$root/content")" > log.txt 2>&1 ||
  { cat log.txt; echo "FAIL: play failed"; exit 1; }
[ -s out/dump.json ] || { cat log.txt; echo "FAIL: the dump is not in the caller's directory"; exit 1; }
[ -f data/prefs.sqlite ] || { ls -R; echo "FAIL: the data folder is not in the caller's directory"; exit 1; }
[ ! -e "$root/out/dump.json" ] || { echo "FAIL: the dump landed in the repository"; exit 1; }
echo "play keeps the caller's relative paths"
