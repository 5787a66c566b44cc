#!/usr/bin/env bash
# The Game scene's headless frame benchmark, native and built to wasm under node, in one run:
# alternating rounds of each so that both see the same load on a shared machine; the medians and
# their ratio. After `cmake --build --preset release` and `scripts/web --build --node`.
#   bench/web_frame.sh [ROUNDS] [FILTER]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
filter=${2:-BM_HeadlessGameFrameShipSailing}
native=build/release/harbor_bench
wasm=build/web-build/harbor_bench.js
for f in "$native" "$wasm"; do [ -f "$f" ] || { echo "web_frame: $f is missing" >&2; exit 2; }; done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for i in $(seq "$rounds"); do
  "$native" --benchmark_filter="$filter" --benchmark_format=json >"$out/native-$i.json" 2>/dev/null
  node --no-experimental-fetch "$wasm" --benchmark_filter="$filter" --benchmark_format=json >"$out/wasm-$i.json" 2>/dev/null
done
node -e '
const fs = require("fs"), [dir, rounds] = process.argv.slice(1);
const read = (kind) => { const v = [];
  for (let i = 1; i <= rounds; i++) for (const b of JSON.parse(fs.readFileSync(`${dir}/${kind}-${i}.json`)).benchmarks) v.push(b.real_time);
  v.sort((a, b) => a - b); return { all: v, median: v[Math.floor(v.length / 2)], unit: JSON.parse(fs.readFileSync(`${dir}/${kind}-1.json`)).benchmarks[0].time_unit }; };
const n = read("native"), w = read("wasm");
console.log(`native: ${n.all.map((x) => x.toFixed(1)).join(" ")} ${n.unit}; median ${n.median.toFixed(1)} ${n.unit}`);
console.log(`wasm:   ${w.all.map((x) => x.toFixed(1)).join(" ")} ${w.unit}; median ${w.median.toFixed(1)} ${w.unit}`);
console.log(`wasm / native: ${(w.median / n.median).toFixed(2)}`);
' "$out" "$rounds"
