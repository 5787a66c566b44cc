#!/usr/bin/env python3
"""Cuts Debian's Noto fonts to the characters the game's language files draw with them.

    python3 scripts/cut_fonts.py CONTENT [--check]

The big scripts' fonts (Japanese, Korean and Chinese from fonts-noto-cjk; Arabic and Devanagari from
fonts-noto-core) are tens of megabytes whole; a language draws a few hundred characters. Each font of
the table below is written to CONTENT/Fonts/Noto/ holding only:
  - the characters of every language file whose header names a font asset (through
    Settings/ArtInstaller.json's LanguageFonts) that uses this file, and
  - printable ASCII (numbers, "<sprite>" tags that failed, names a log shows).
The shaping tables of the default features stay for what is kept (joining forms, conjuncts, marks, ligatures), so the
shaper finds every form a kept word needs. Hints go (the engine rasterises without them).

A character that the whole font lacks is reported by --check-content, not here; a font whose
language files changed is cut again by the build (the files are its dependencies).
"""
import json
import sys
from io import BytesIO
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

NOTO_CJK = Path("/usr/share/fonts/opentype/noto")
NOTO_CORE = Path("/usr/share/fonts/truetype/noto")

# Output file under Fonts/Noto -> (Debian file, face index in a collection or None).
FONTS = {
    "NotoSansJP-Regular.otf": (NOTO_CJK / "NotoSansCJK-Regular.ttc", 0),
    "NotoSansJP-Bold.otf": (NOTO_CJK / "NotoSansCJK-Bold.ttc", 0),
    "NotoSansKR-Regular.otf": (NOTO_CJK / "NotoSansCJK-Regular.ttc", 1),
    "NotoSansKR-Bold.otf": (NOTO_CJK / "NotoSansCJK-Bold.ttc", 1),
    "NotoSansSC-Regular.otf": (NOTO_CJK / "NotoSansCJK-Regular.ttc", 2),
    "NotoSansSC-Bold.otf": (NOTO_CJK / "NotoSansCJK-Bold.ttc", 2),
    "NotoSansArabic-Regular.ttf": (NOTO_CORE / "NotoSansArabic-Regular.ttf", None),
    "NotoSansArabic-Bold.ttf": (NOTO_CORE / "NotoSansArabic-Bold.ttf", None),
    "NotoSansDevanagari-Regular.ttf": (NOTO_CORE / "NotoSansDevanagari-Regular.ttf", None),
    "NotoSansDevanagari-Bold.ttf": (NOTO_CORE / "NotoSansDevanagari-Bold.ttf", None),
}


# The features the shaper applies by default for horizontal text, for every script the game writes
# (the rest, such as vertical forms or width variants, would only pull in glyphs nothing draws).
FEATURES = [
    "ccmp", "locl", "mark", "mkmk", "kern", "liga", "calt", "clig", "rlig", "rclt", "curs",
    "isol", "init", "medi", "fina", "med2", "fin2", "fin3", "stch",  # Arabic joining
    "nukt", "akhn", "rphf", "rkrf", "pref", "blwf", "abvf", "half", "pstf", "vatu", "cjct",  # Indic
    "pres", "abvs", "blws", "psts", "haln", "dist", "abvm", "blwm",
]


def lang_headers(content: Path):
    """(font index, text of the file) for every language file."""
    for f in sorted((content / "Resources" / "Lang").glob("*.txt")):
        text = f.read_text(encoding="utf-8")
        lines = [l for l in text.replace("\r", "\n").split("\n") if l.strip() and not l.startswith("#")]
        if not lines:
            continue
        fields = [x for x in lines[0].split(";") if x]
        try:
            yield int(fields[3]), text
        except (IndexError, ValueError):
            continue  # --check-content names the broken header


def files_of_font_asset(content: Path, asset: str) -> list[str]:
    try:
        data = json.loads((content / asset).read_text(encoding="utf-8"))
    except (OSError, json.JSONDecodeError):
        return []
    return [data[k] for k in ("file", "boldFile") if isinstance(data.get(k), str)]


def characters_by_file(content: Path) -> dict[str, set[str]]:
    art = json.loads((content / "Settings" / "ArtInstaller.json").read_text(encoding="utf-8"))
    fonts = art.get("LanguageFonts", [])
    base = {chr(c) for c in range(0x20, 0x7F)}
    out: dict[str, set[str]] = {}
    for index, text in lang_headers(content):
        if not 0 <= index < len(fonts):
            continue
        for file in files_of_font_asset(content, fonts[index]):
            chars = out.setdefault(Path(file).name, set(base))
            chars.update(c for c in text if c.isprintable())
    return out


def cut_font(font: TTFont, chars: set[str]) -> bytes:
    options = subset.Options()
    options.hinting = False
    options.layout_features = FEATURES
    options.name_IDs = ["*"]  # the licence's names stay
    options.notdef_outline = True
    options.drop_tables += ["DSIG", "FFTM", "VORG", "vhea", "vmtx"]
    subsetter = subset.Subsetter(options=options)
    subsetter.populate(unicodes=sorted(ord(c) for c in chars))
    subsetter.subset(font)
    out = BytesIO()
    font.save(out)
    return out.getvalue()


def open_face(path: Path, index):
    if index is None:
        return TTFont(path)
    return TTCollection(path).fonts[index]


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    content = Path(sys.argv[1])
    wanted = characters_by_file(content)
    target = content / "Fonts" / "Noto"
    target.mkdir(parents=True, exist_ok=True)
    for name, (source, index) in FONTS.items():
        if not source.exists():
            print(f"cut_fonts: {source} is missing (scripts/setup installs fonts-noto-cjk and fonts-noto-core)", file=sys.stderr)
            return 1
        chars = wanted.get(name, {chr(c) for c in range(0x20, 0x7F)})
        data = cut_font(open_face(source, index), chars)
        out = target / name
        tmp = out.with_suffix(out.suffix + ".tmp")
        tmp.write_bytes(data)
        tmp.replace(out)
        print(f"cut_fonts: {name}: {len(chars)} characters, {source.stat().st_size} -> {len(data)} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
