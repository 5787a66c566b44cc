#!/usr/bin/env bash
# This tree's speed and memory figures beside another commit's, measured in one run: the other
# commit is checked out into build/compare/COMMIT (a git worktree) and built there once; then every
# figure runs alternately on both builds, pinned to one core, so that both see the same load on a
# shared machine. Prints each figure's runs, their medians and the ratio (other / this: above 1 is
# this tree being faster or smaller). After `cmake --build --preset release`.
#   bench/compare.sh [COMMIT] [ROUNDS] [CORE]      (defaults: main, 5, the last core)
# Figures: the headless autopilot's game seconds per wall second (seeds 1-3, every hazard on), the
# benchmarks named in BENCHES below, and the windowed game's peak resident memory at 1080 x 1920
# (under Xvfb; skipped when xvfb-run is missing or PEAK=0). BENCHES="" leaves the benchmarks out.
set -euo pipefail
cd "$(dirname "$0")/.."
commit=${1:-main}
rounds=${2:-5}
core=${3:-$(($(nproc) - 1))}
BENCHES=${BENCHES-"BM_ConeFrameFanQuery BM_ConeFrameBulletRayTest BM_SharksFrame/40 BM_HeadlessGameStartToFirstFrame BM_HeadlessGameFrameShipSailing"}
AUTOPILOT_SECONDS=${AUTOPILOT_SECONDS:-300}

this=build/release
[ -x "$this/harbor-run" ] && [ -x "$this/harbor_bench" ] || { echo "compare: build this tree first ($this)" >&2; exit 2; }
sha=$(git rev-parse --short "$commit^{commit}")
other=build/compare/$sha
if [ ! -d "$other/src" ]; then
  mkdir -p "$other"
  git worktree add --detach "$other/src" "$sha" >/dev/null
fi
if [ ! -x "$other/src/build/release/harbor_bench" ]; then
  echo "compare: building $sha in $other/src" >&2
  (cd "$other/src" && cmake --preset release -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null &&
     cmake --build --preset release -j "${JOBS:-6}" --target harbor-run harbor_bench >/dev/null)
fi
that=$other/src/build/release
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
pin() { taskset -c "$core" "$@"; }

# One value per line into $out/NAME-{this,that}.
record() { echo "$2" >>"$out/$1-$3"; }

autopilot() {  # build, seed -> game seconds per wall second
  local data
  data=$(mktemp -d)
  pin "$1/harbor-run" --headless --autoplay --seed "$2" --seconds "$AUTOPILOT_SECONDS" --data-dir "$data" 2>/dev/null |
    sed -n 's/.* s of game time in .* s, \([0-9.]*\)x real time/\1/p'
  rm -rf "$data"
}

bench() {  # build, filter -> real time of the one benchmark, in its own unit
  pin "$1/harbor_bench" --benchmark_filter="^$2\$" --benchmark_format=json 2>/dev/null |
    python3 -c 'import json,sys
try: b=json.load(sys.stdin)["benchmarks"]
except ValueError: b=[]
print(b[0]["real_time"] if b else "nan")'
}

peak() {  # build -> the windowed game's peak resident memory in MB, ten seconds of play at 1080 x 1920
  local data
  data=$(mktemp -d)
  env -u DISPLAY xvfb-run -a -s "-screen 0 1080x1920x24" /usr/bin/time -f "%M" -o "$data/rss" \
    taskset -c "$core" "$1/harbor-run" --seconds 10 --data-dir "$data" >/dev/null 2>&1 || true
  awk '{printf "%.1f\n", $1 / 1024}' "$data/rss"
  rm -rf "$data"
}

for r in $(seq "$rounds"); do
  echo "compare: round $r of $rounds" >&2
  for side in this that; do
    build=${!side}
    for seed in 1 2 3; do record "autopilot-seed$seed" "$(autopilot "$build" "$seed")" "$side"; done
    for b in $BENCHES; do record "${b//\//_}" "$(bench "$build" "$b")" "$side"; done
    if [ "${PEAK:-1}" = 1 ] && command -v xvfb-run >/dev/null && [ "$r" -le 3 ]; then record windowed-peak-MB "$(peak "$build")" "$side"; fi
  done
done

python3 - "$out" "$sha" <<'EOF'
import os, statistics, sys
out, sha = sys.argv[1], sys.argv[2]
higher_is_better = lambda name: name.startswith("autopilot")
def read(name, side):
    path = os.path.join(out, f"{name}-{side}")
    if not os.path.exists(path): return []
    return [float(x) for x in open(path).read().split() if x not in ("", "nan")]
names = sorted({f.rsplit("-", 1)[0] for f in os.listdir(out)})
print(f"{'figure':36} {'this (median)':>14} {sha + ' (median)':>16} {'ratio':>7}   runs this | {sha}")
for n in names:
    a, b = read(n, "this"), read(n, "that")
    if not a or not b: continue
    ma, mb = statistics.median(a), statistics.median(b)
    ratio = (ma / mb) if higher_is_better(n) else (mb / ma)
    runs = " ".join(f"{x:.4g}" for x in a) + " | " + " ".join(f"{x:.4g}" for x in b)
    print(f"{n:36} {ma:14.4g} {mb:16.4g} {ratio:6.2f}x   {runs}")
print("ratio: how many times faster (or smaller) this tree is; autopilot in game s per wall s, benchmarks in their own unit")
EOF
