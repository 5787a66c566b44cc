#!/usr/bin/env bash
# scripts/tidy fails on a function over 100 lines and on a bugprone finding, naming each, and passes
# the same code once they are mended. Usage: tidy_check_finds_findings.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/engine" "$work/build"
cp "$root/.clang-tidy" "$work/.clang-tidy"

# A 101-line function, and a copy of a vector passed by value that is only read.
{
  echo '#include <vector>'
  echo 'int Long(int v) {'
  for i in $(seq 1 99); do echo "  v += $i;"; done
  echo '  return v;'
  echo '}'
  echo 'int Sum(std::vector<int> values) {'
  echo '  int s = 0;'
  echo '  for (int x : values) s += x;'
  echo '  return s;'
  echo '}'
} > "$work/engine/messy.cpp"
printf '[{"directory": "%s", "file": "%s", "command": "c++ -std=c++20 -c %s"}]\n' \
  "$work" "$work/engine/messy.cpp" "$work/engine/messy.cpp" > "$work/build/compile_commands.json"

status=0
HARBOR_TIDY_BUILD="$work/build" HARBOR_TIDY_JOBS=1 "$root/scripts/tidy" "$work/engine/" > "$work/out.txt" 2>&1 || status=$?
[ $status -eq 1 ] || { cat "$work/out.txt"; echo "FAIL: findings give status $status, not 1"; exit 1; }
grep -q "function 'Long' exceeds" "$work/out.txt" || { cat "$work/out.txt"; echo "FAIL: the long function is not named"; exit 1; }
grep -q "performance-unnecessary-value-param" "$work/out.txt" || { cat "$work/out.txt"; echo "FAIL: the copied parameter is not named"; exit 1; }

# Mended: the function split in two, the vector by reference.
{
  echo '#include <vector>'
  echo 'int Half(int v) {'
  for i in $(seq 1 50); do echo "  v += $i;"; done
  echo '  return v;'
  echo '}'
  echo 'int Long(int v) { return Half(Half(v)); }'
  echo 'int Sum(const std::vector<int>& values) {'
  echo '  int s = 0;'
  echo '  for (int x : values) s += x;'
  echo '  return s;'
  echo '}'
} > "$work/engine/messy.cpp"
HARBOR_TIDY_BUILD="$work/build" HARBOR_TIDY_JOBS=1 "$root/scripts/tidy" "$work/engine/" > "$work/out.txt" 2>&1 ||
  { cat "$work/out.txt"; echo "FAIL: the mended file still fails"; exit 1; }
echo "tidy check names a long function and a bugprone finding, and passes them mended"
