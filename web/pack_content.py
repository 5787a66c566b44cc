#!/usr/bin/env python3
"""Packs the content folder into the site's one data file, with the fonts cut to the glyphs the game
can show.

    python3 web/pack_content.py CONTENT OUT.data

The file is a little-endian uint32 N, N bytes of UTF-8 JSON listing the files
([{"path": "Fonts/DejaVuSans.ttf", "start": S, "end": E}, ...], offsets into what follows), then
the files' bytes one after the other. The page writes them into /content before the game starts.

Fonts: every .ttf and .otf under Fonts/ keeps only the characters of the language files
(Resources/Lang/*.txt, every line), of every text in the content's JSON (labels, names), and of
printable ASCII and Latin-1 (numbers, the log console, file names in messages). A language added
later brings its characters with its file; a font that lacks some of them keeps what it has. Hints
go too (the engine rasterises without them). Every other file is packed as it is, so the page reads
the same bytes as the desktop.
"""
import json
import struct
import sys
from io import BytesIO
from pathlib import Path

from fontTools.ttLib import TTFont

# The build's own cutter, so both keep the same shaping features and tables.
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "scripts"))
from cut_fonts import cut_font  # noqa: E402

FONT_SUFFIXES = {".ttf", ".otf"}


def strings_of(value, out):
    if isinstance(value, str):
        out.update(value)
    elif isinstance(value, list):
        for v in value:
            strings_of(v, out)
    elif isinstance(value, dict):
        for k, v in value.items():
            out.update(k)
            strings_of(v, out)


def characters(content: Path) -> set[str]:
    chars = {chr(c) for c in range(0x20, 0x7F)} | {chr(c) for c in range(0xA0, 0x100)}
    chars.update("\u2026\u2019\u201c\u201d\u2013\u2014\u00b7\u2022\u20ac")  # typography the texts may use
    for lang in sorted((content / "Resources" / "Lang").glob("*.txt")):
        chars.update(lang.read_text(encoding="utf-8"))
    for f in sorted(content.rglob("*.json")):
        try:
            strings_of(json.loads(f.read_text(encoding="utf-8")), chars)
        except (UnicodeDecodeError, json.JSONDecodeError):
            pass  # --check-content names a broken file; the packer packs it as it is
    # The spaces too (Python counts only " " as printable): French puts a no-break space before "!".
    return {c for c in chars if c.isprintable() or c in " \u00a0\u202f\u3000"}


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    content, target = Path(sys.argv[1]), Path(sys.argv[2])
    chars = characters(content)
    listing, blobs, at = [], [], 0
    for f in sorted(p for p in content.rglob("*") if p.is_file()):
        rel = f.relative_to(content).as_posix()
        data = f.read_bytes()
        # Fonts/Noto/ was cut by the build (scripts/cut_fonts.py), each face to its own languages.
        if f.suffix.lower() in FONT_SUFFIXES and rel.startswith("Fonts/") and not rel.startswith("Fonts/Noto/"):
            cut = cut_font(TTFont(BytesIO(data)), chars)
            print(f"pack_content: {rel} cut to {len(chars)} characters, {len(data)} -> {len(cut)} bytes")
            data = cut
        listing.append({"path": rel, "start": at, "end": at + len(data)})
        blobs.append(data)
        at += len(data)
    head = json.dumps(listing, separators=(",", ":")).encode("utf-8")
    tmp = target.with_suffix(target.suffix + ".tmp")
    with open(tmp, "wb") as out:
        out.write(struct.pack("<I", len(head)))
        out.write(head)
        for b in blobs:
            out.write(b)
    tmp.replace(target)
    print(f"pack_content: {len(listing)} files, {at} bytes, into {target}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
