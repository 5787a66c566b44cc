#!/usr/bin/env bash
# The content files that scripts/make_layouts.py and scripts/make_menus.py write are what the scripts
# write today: both run again over a copy of content/, and any difference fails (someone edited a
# generated file by hand, or changed a script without running it). Every file a script writes whole
# says so in its "_generated" key. Usage: generated_content_is_current.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cp -r "$root/content" "$work/content"
cp "$root/scripts/make_layouts.py" "$root/scripts/make_menus.py" "$work/scripts/"
touch "$work/before"
sleep 1  # file times of the copy and of the scripts' writes must differ
cd "$work"
# The runs the README and the design page give: the layouts, and the menus placed into the game
# scene and into their preview scene.
python3 scripts/make_layouts.py > log.txt 2>&1 &&
  python3 scripts/make_menus.py --into Scenes/Game.json --preview Scenes/MenuPreview.json >> log.txt 2>&1 ||
  { cat log.txt; echo "FAIL: a generator script failed"; exit 1; }

if ! diff -r "$root/content" content > diff.txt; then
  head -c 4000 diff.txt
  echo
  echo "FAIL: generated content differs from what the scripts write now (above: < the tree, > the scripts);"
  echo "      edit the script rather than the file, then run: python3 scripts/make_layouts.py &&"
  echo "      python3 scripts/make_menus.py --into Scenes/Game.json --preview Scenes/MenuPreview.json"
  exit 1
fi

# The game scene is kept by hand; the script only places its blocks there. Every other file it
# touched it wrote whole, and says so.
written="$(cd content && find . -type f -newer ../before | sed 's|^\./||' | grep -v '^Scenes/Game\.json$' | sort)"
[ -n "$written" ] || { cat log.txt; echo "FAIL: the scripts wrote nothing"; exit 1; }
missing=0
for f in $written; do
  if ! grep -qE '^\{? *"_generated": "by scripts/make_(layouts|menus)\.py; edit the script, not this file"' "content/$f"; then
    echo "FAIL: content/$f is written by a script but does not say so (\"_generated\")"
    missing=1
  fi
done
[ $missing -eq 0 ] || exit 1
echo "generated content is current: $(echo "$written" | wc -l) files, each marked"
