#!/usr/bin/env bash
# scripts/format --check passes a file in the tree's style, fails on one that is not and names it;
# scripts/format then rewrites it so that the check passes. Usage: format_check_finds_misformatted.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

cat > tidy.cpp <<'CPP'
// A guard, a short case and a long call, as the tree writes them.
int Sign(int v) {
  if (v < 0) return -1;
  switch (v) {
    case 0: return 0;
    default: return 1;
  }
}
CPP
"$root/scripts/format" --check tidy.cpp > out.txt 2>&1 || { cat out.txt; echo "FAIL: a file in the style fails the check"; exit 1; }

# The same code with a wrong indent and a brace on its own line.
sed -e 's/^  if/      if/' -e 's/^int Sign(int v) {/int Sign(int v)\n{/' tidy.cpp > messy.cpp
status=0
"$root/scripts/format" --check tidy.cpp messy.cpp > out.txt 2>&1 || status=$?
[ $status -eq 1 ] || { cat out.txt; echo "FAIL: a misformatted file gives status $status, not 1"; exit 1; }
grep -q "not in the style of .clang-format: messy.cpp" out.txt || { cat out.txt; echo "FAIL: the misformatted file is not named"; exit 1; }
grep -q "tidy.cpp" out.txt && { cat out.txt; echo "FAIL: a file in the style is named"; exit 1; }

"$root/scripts/format" messy.cpp
cmp -s messy.cpp tidy.cpp || { diff tidy.cpp messy.cpp; echo "FAIL: scripts/format does not give the tree's style back"; exit 1; }
echo "format check names the misformatted file, and the formatter mends it"
