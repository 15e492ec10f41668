#!/usr/bin/env python3
"""Writes substitution_table.inc: for every character that code page 437 lacks
and that has a near equivalent, that equivalent and the kind of replacement.

Run from the repository root: tools/tomec/make_substitution_table.py
"""
import re
import unicodedata

SOURCE = open("src/format/cp437.cc", encoding="utf-8").read()


def table(name):
    body = re.search(name + r" = \{(.*?)\};", SOURCE, re.S).group(1)
    return [int(x, 16) for x in re.findall(r"0x([0-9A-Fa-f]+)", body)]


CP437 = set(range(32, 127)) | set(table("HighGlyphs")) | set(table("LowGlyphs")[1:]) | {0x2302}

TYPOGRAPHY = {
    0x2018: "'", 0x2019: "'", 0x201A: "'", 0x201B: "'", 0x2032: "'", 0x2035: "`",
    0x201C: '"', 0x201D: '"', 0x201E: '"', 0x201F: '"', 0x2033: '"', 0x2036: '"',
    0x2039: "<", 0x203A: ">",
    0x2010: "-", 0x2011: "-", 0x2012: "-", 0x2013: "-", 0x2014: "--", 0x2015: "--",
    0x2212: "-", 0x2043: "-", 0x2E3A: "--", 0x2E3B: "---",
    0x2026: "...", 0x2025: "..", 0x2024: ".",
    0x00AD: "", 0x200B: "", 0x200C: "", 0x200D: "", 0x2060: "", 0xFEFF: "",
    0x1680: " ", 0x202F: " ", 0x205F: " ", 0x3000: " ",
    0x2023: ">", 0x25E6: "o", 0x25CF: "*", 0x2981: "*", 0x25AA: "\u25A0", 0x25AB: "\u25A0",
    0x2122: "(TM)", 0x00A9: "(C)", 0x00AE: "(R)", 0x20AC: "EUR", 0x00D7: "x",
    0x2260: "!=", 0x21D2: "=>", 0x21D0: "<=", 0x21D4: "<=>", 0x2044: "/", 0x2215: "/",
    0x2022: "\u2022", 0x00A6: "|", 0x00B4: "'", 0x02BC: "'", 0x02C6: "^", 0x02DC: "",
    0x00A8: "", 0x00B8: "", 0x00AF: "", 0x02C7: "", 0x02D8: "", 0x02D9: "", 0x02DA: "",
    0x02DB: "", 0x02DD: "",
    0x00D0: "D", 0x00F0: "d", 0x00D8: "O", 0x00F8: "o", 0x0110: "D", 0x0111: "d",
    0x0126: "H", 0x0127: "h", 0x0131: "i", 0x0141: "L", 0x0142: "l", 0x0152: "OE",
    0x0153: "oe", 0x00DE: "Th", 0x00FE: "th", 0x0166: "T", 0x0167: "t", 0x0138: "k",
    0x0189: "D", 0x0256: "d", 0x0180: "b", 0x0197: "I", 0x0268: "i", 0x01B5: "Z", 0x01B6: "z",
    0x0237: "j", 0x0250: "a", 0x0259: "e", 0x018F: "E", 0x014A: "N", 0x014B: "n",
    0x1E9E: "SS",
}
# No replacement may say something else in a book line: "~" hides, "{" starts markup.
for text in TYPOGRAPHY.values():
    assert "~" not in text and "{" not in text


def in_cp437(text):
    return all(ord(c) in CP437 for c in text)


def letter_with_marks(c):
    """The same letter with those of its marks that code page 437 can show, else the letter."""
    d = unicodedata.normalize("NFD", c)
    base, marks = d[0], d[1:]
    if not ("A" <= base <= "Z" or "a" <= base <= "z") or not marks:
        return None
    if any(unicodedata.category(m) != "Mn" for m in marks):
        return None
    for keep in range(len(marks), 0, -1):
        for start in range(len(marks) - keep + 1):
            composed = unicodedata.normalize("NFC", base + marks[start:start + keep])
            if len(composed) == 1 and in_cp437(composed):
                return composed
    return base


def replacement(c):
    code = ord(c)
    if code in TYPOGRAPHY:
        return TYPOGRAPHY[code]
    if unicodedata.category(c) == "Mn":
        return ""
    lettered = letter_with_marks(c)
    if lettered is not None:
        return lettered
    compat = unicodedata.normalize("NFKD", c)
    if compat == c:
        return None
    out = ""
    for part in compat:
        if in_cp437(part):
            out += part
        elif unicodedata.category(part) == "Mn":
            continue
        elif ord(part) in TYPOGRAPHY:
            out += TYPOGRAPHY[ord(part)]
        else:
            return None
    return out if out.strip() or c.isspace() else None


RANGES = [(0x00A0, 0x2FFF), (0x3000, 0x3000), (0xFB00, 0xFB4F), (0xFE50, 0xFE6F),
          (0xFEFF, 0xFEFF), (0xFF01, 0xFF5E)]
rows = []
for lo, hi in RANGES:
    for code in range(lo, hi + 1):
        c = chr(code)
        if code in CP437 or unicodedata.category(c) in ("Cn", "Cs", "Co"):
            continue
        r = replacement(c)
        if r is None or "~" in r or "{" in r or not in_cp437(r):
            continue
        kind = "Letter" if unicodedata.category(c).startswith("L") or unicodedata.category(c) == "Mn" else "Typography"
        rows.append((code, r, kind))


def literal(text):
    return 'U"' + "".join("\\\\" if ch == "\\" else '\\"' if ch == '"' else ch if 32 <= ord(ch) < 127 else "\\u%04X" % ord(ch) for ch in text) + '"'


with open("tools/tomec/substitution_table.inc", "w", encoding="utf-8") as out:
    out.write("// Written by tools/tomec/make_substitution_table.py from Unicode %s; do not edit.\n"
              % unicodedata.unidata_version)
    out.write("// code point, replacement, kind; in code point order.\n")
    for code, r, kind in rows:
        out.write("{0x%04X, %s, SubstitutionKind::%s},\n" % (code, literal(r), kind))
print(len(rows), "substitutions")
