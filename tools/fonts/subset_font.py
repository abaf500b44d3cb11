#!/usr/bin/env python3
"""Cuts one of Debian's fonts down to the characters the game can show.

  subset_font.py <latin|japanese> <source.ttf> <out.ttf> <text folder or file>...

The characters in use are every character of the given text files (the radio's
text sets) and of every string literal in the given C++ sources (menu labels,
the yen sign, the loading panel). To them each kind of face adds a margin, so a
writer's small edit does not lose glyphs:

  latin     Latin-1 and the common typographic punctuation
  japanese  ASCII, the CJK punctuation, the full hiragana and katakana blocks
            and the full-width forms; the kanji are the ones in use

Hinting is dropped (stb_truetype does not use it). The tool reads the cut
font back and fails when a character in use that the source font has is
missing from it. Needs Debian's python3-fonttools.
"""
import pathlib
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

LATIN_MARGIN = [*range(0x20, 0x7F), *range(0xA0, 0x100),
                0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026]
JAPANESE_MARGIN = [*range(0x20, 0x7F), *range(0x3000, 0x3040), *range(0x3040, 0x30A0),
                   *range(0x30A0, 0x3100), *range(0xFF01, 0xFF5F)]
# Below this a character belongs to the Latin faces, from it to the Japanese one.
FIRST_CJK = 0x2E80

SOURCE_SUFFIXES = {".cpp", ".h"}
STRING_LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPE = re.compile(rb"\\(x[0-9a-fA-F]{1,2}|u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|.)")


def decode_literal(body):
    """A C++ string literal's text: \\x bytes make UTF-8 sequences, \\u names a
    character; other escapes do not name characters a font must have."""
    def replace(match):
        code = match.group(1)
        if code[:1] == b"x":
            return bytes([int(code[1:], 16)])
        if code[:1] in (b"u", b"U"):
            return chr(int(code[1:], 16)).encode("utf-8")
        return b" "
    return ESCAPE.sub(replace, body.encode("utf-8")).decode("utf-8", "replace")


def characters_in_use(paths):
    used = set()
    for root in map(pathlib.Path, paths):
        files = sorted(root.rglob("*")) if root.is_dir() else [root]
        for path in files:
            if not path.is_file():
                continue
            text = path.read_text(encoding="utf-8")
            if path.suffix in SOURCE_SUFFIXES:
                for body in STRING_LITERAL.findall(text):
                    used.update(decode_literal(body))
            else:
                used.update(text)
    return {ord(c) for c in used if c.isprintable() and c != "\ufffd"}


def wanted_codepoints(kind, used):
    if kind == "latin":
        return set(LATIN_MARGIN) | {c for c in used if c < FIRST_CJK}
    if kind == "japanese":
        return set(JAPANESE_MARGIN) | {c for c in used if c >= FIRST_CJK}
    raise SystemExit(f"[Fonts] unknown kind {kind!r} (latin or japanese)")


def cut(source, out, codepoints):
    options = subset.Options()
    options.hinting = False
    options.legacy_kern = True
    options.layout_features = ["kern"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    # FontForge's timestamp table, which fontTools cannot cut.
    options.drop_tables += ["FFTM"]
    font = subset.load_font(source, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(codepoints))
    subsetter.subset(font)
    pathlib.Path(out).parent.mkdir(parents=True, exist_ok=True)
    subset.save_font(font, out, options)


def check(source, out, used):
    """The characters in use that the source font has must all survive."""
    had = TTFont(source).getBestCmap()
    kept = TTFont(out).getBestCmap()
    lost = sorted(c for c in used if c in had and c not in kept)
    if lost:
        raise SystemExit(f"[Fonts] {out} lost {''.join(map(chr, lost))}")
    return len(kept)


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    kind, source, out, texts = argv[0], argv[1], argv[2], argv[3:]
    used = wanted_codepoints(kind, characters_in_use(texts))
    cut(source, out, used)
    glyphs = check(source, out, used)
    print(f"[Fonts] {pathlib.Path(out).name}: {glyphs} characters, {pathlib.Path(out).stat().st_size} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
