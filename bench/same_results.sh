#!/usr/bin/env bash
# Whether this tree plays exactly as another commit does (after bench/compare.sh has built it in
# build/compare/COMMIT): for each seed, an autopilot run of the other build is recorded as a replay
# and played back by this build on the other's content (a replay refuses other content), and the
# two dumps must be equal; then both builds play the autopilot on their own content and their
# reports must be equal, and so must the inputs it gave, frame by frame (its recordings, the content's
# hash aside), since it answers what it sees of the whole game every frame; then the balance report of RUNS runs of each must be equal. Reports are
# compared without what they measure of the machine (wall times, resident and heap KiB).
#   bench/same_results.sh [COMMIT] [SECONDS] [RUNS]      (defaults: main, 300, 6)
set -euo pipefail
cd "$(dirname "$0")/.."
commit=${1:-main}
seconds=${2:-300}
runs=${3:-6}
sha=$(git rev-parse --short "$commit^{commit}")
this=build/release
that=build/compare/$sha/src/build/release
thatContent=build/compare/$sha/src/content
[ -x "$that/harbor-run" ] || { echo "same_results: run bench/compare.sh $commit first (it builds $sha)" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0

# A report without what it measures of the machine rather than of the play, in place.
measured() {
  python3 -c '
import json, sys
def strip(o):
    if isinstance(o, dict):
        return {k: strip(v) for k, v in o.items() if not any(w in k.lower() for w in ("wall", "elapsed", "kib"))}
    if isinstance(o, list): return [strip(v) for v in o]
    return o
r = strip(json.load(open(sys.argv[1])))
json.dump(r, open(sys.argv[1], "w"), sort_keys=True, indent=1)' "$1"
}

same() {
  if [ -s "$1" ] && cmp -s "$1" "$2"; then echo "equal"; return; fi
  status=1
  echo "DIFFERENT ($(diff "$1" "$2" 2>&1 | head -c 300 | tr '\n' ' '))"
}

for seed in 1 2 3; do
  d=$out/$seed
  mkdir -p "$d/a" "$d/b" "$d/c" "$d/d" "$d/e"
  "$that/harbor-run" --headless --autoplay --seed "$seed" --seconds "$seconds" --data-dir "$d/a" \
    --record "$d/run.replay.json" >/dev/null 2>&1
  "$that/harbor-run" --headless --replay "$d/run.replay.json" --data-dir "$d/b" --dump "$d/that.json" >/dev/null 2>&1
  "$this/harbor-run" --headless --replay "$d/run.replay.json" --content "$thatContent" --data-dir "$d/c" \
    --dump "$d/this.json" >/dev/null 2>&1
  echo "seed $seed: $sha's replay played by $sha and by this tree: $(same "$d/that.json" "$d/this.json")"
  "$that/harbor-run" --headless --autoplay --seed "$seed" --seconds "$seconds" --data-dir "$d/d" \
    --autoplay-report "$d/that-report.json" --record "$d/that-inputs.json" >/dev/null 2>&1
  "$this/harbor-run" --headless --autoplay --seed "$seed" --seconds "$seconds" --data-dir "$d/e" \
    --autoplay-report "$d/this-report.json" --record "$d/this-inputs.json" >/dev/null 2>&1
  for f in "$d/that-inputs.json" "$d/this-inputs.json"; do
    python3 -c 'import json, sys; r = json.load(open(sys.argv[1])); r.pop("contentHash", None); json.dump(r, open(sys.argv[1], "w"))' "$f"
  done
  echo "seed $seed: the autopilot's inputs frame by frame, $sha and this tree: $(same "$d/that-inputs.json" "$d/this-inputs.json")"
  measured "$d/that-report.json"
  measured "$d/this-report.json"
  echo "seed $seed: autopilot reports of $sha and this tree, each on its own content: $(same "$d/that-report.json" "$d/this-report.json")"
done

for side in this that; do
  build=${!side}
  "$build/harbor-run" --balance "$runs" --balance-out "$out/balance-$side" --jobs 3 >/dev/null 2>&1 || true
  cp "$out/balance-$side/report.json" "$out/balance-$side.json" 2>/dev/null || : >"$out/balance-$side.json"
  [ -s "$out/balance-$side.json" ] && measured "$out/balance-$side.json"
done
echo "balance report of $runs runs, $sha and this tree: $(same "$out/balance-that.json" "$out/balance-this.json")"
exit $status
