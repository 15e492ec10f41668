#!/usr/bin/env python3
"""Hostile Markdown against tomec: each input must be accepted or refused
within 2 s and 256 MB of peak memory. Generates each input (at the size it was
first measured at, and just below tomec's 2 MiB cap), compiles it with the
built tomec under /usr/bin/time, and prints one row per input: its size, the
seconds and peak megabytes taken, tomec's exit code and the first error it
gave.

  --edge       makes each input instead as large as tomec takes it without
               refusing it for a bound (by bisection): the worst that gets
               through to the parser
  --ulimit KB  gives each run that much address space at most (ulimit -v);
               an exit code of 134 (cmark's abort) is a failure
  --tomec      the tomec to measure (default build/tomec)

Exits 1 when an input takes more time or memory than it may, or kills tomec."""

import argparse
import os
import re
import subprocess
import sys
import tempfile

SECONDS = 2.0
MEGABYTES = 256
# What tomec says when it refuses a source for the bounds themselves.
BOUNDS = re.compile(r"source has at most|pieces for the parser|nested [0-9]+ deep|"
                    r"table row of|links to references|web addresses|e-mail addresses|"
                    r"image brackets|more memory than|rows of dashes")

MB = 1 << 20
CAP = 2 * MB  # tomec's Markdown size cap


def rep(unit, size):
    return unit * (size // len(unit))


def lines(make, size):
    out, n = [], 0
    for i in range(size):
        line = make(i)
        if n + len(line) > size:
            break
        out.append(line)
        n += len(line)
    return b"".join(out)


def table(cells, size):
    head = b"a|" * cells + b"\n" + b"-|" * cells + b"\n"
    return head + rep(b"a|" * cells + b"\n", size - len(head))


def reference(length, size):
    definition = b"[r]: /" + b"a" * length + b"\n\n"
    return definition + rep(b"[r] ", size - len(definition))


# name, the size it was measured at (None: only just below the cap), and a
# maker of about that much of it, never more.
# The first six are the measurements this script was written for.
CASES = [
    ("star-underscore", 8 * MB, lambda n: rep(b"*_", n)),
    ("emphasis", 8 * MB, lambda n: rep(b"*a* ", n)),
    ("a-newline", 8 * MB, lambda n: rep(b"a\n", n)),
    ("bracket", 8 * MB, lambda n: rep(b"[", n)),
    ("1 MB reference x2000", 1056585, lambda n: reference(MB, min(n, MB + 8003))),
    ("table row 40000 cells", 240003, lambda n: table(min(40000, n // 6), n)),
    ("64 KB reference", None, lambda n: reference(64 << 10, n)),
    ("1 KB reference", None, lambda n: reference(1 << 10, n)),
    ("table 128 cells", None, lambda n: table(128, n)),
    ("table 128 cells, empty rows", None, lambda n: table(128, 2000) + rep(b"a\n", n - 2000)),
    ("table 2 cells", None, lambda n: table(2, n)),
    ("tables with CR", None, lambda n: rep(b"aaa\rbbb\n-\v\n", n)),
    ("delimiter rows and lines in turn", None, lambda n: rep(b"a|b|c\n-|-\n", n)),
    ("a long paragraph, then a delimiter row", None, lambda n: rep(b"a\n", n - 4) + b"-|-\n"),
    ("table with separator rows", None, lambda n: rep(b"|a|b|\n|-|-|\n", n)),
    ("w", None, lambda n: rep(b"w", n)),
    ("words", None, lambda n: rep(b"word ", n)),
    ("prose paragraphs", None, lambda n: rep(b"Some words of ordinary prose, as a book has them. " * 20
                                            + b"\n\n", n)),
    ("blank lines", None, lambda n: rep(b"\n", n)),
    ("headings", None, lambda n: rep(b"#\n", n)),
    ("list items", None, lambda n: rep(b"- a\n", n)),
    ("nested quotes", None, lambda n: rep(b">", n)),
    ("nested quotes, then brackets", None, lambda n: rep(b"> ", n // 2) + b"a " + rep(b"[a]", n // 2 - 2)),
    ("nested lists", None, lambda n: lines(lambda i: b" " * (2 * i) + b"- a\n", n)),
    ("nested strong emphasis", None, lambda n: rep(b"*a **a ", n // 2) + b"b" + rep(b" a** a*", n // 2)),
    ("backticks", None, lambda n: rep(b"`", n)),
    ("backtick runs", None, lambda n: lines(lambda i: b"e" + b"`" * (i + 1), n)),
    ("less-than", None, lambda n: rep(b"<", n)),
    ("ampersand", None, lambda n: rep(b"&", n)),
    ("escapes", None, lambda n: rep(b"\\*", n)),
    ("tildes", None, lambda n: rep(b"~", n)),
    ("image brackets", None, lambda n: rep(b"![", n)),
    ("image brackets and links", None, lambda n: rep(b"![[]()", n)),
    ("open links", None, lambda n: rep(b"[a](", n)),
    ("unclosed links", None, lambda n: rep(b"[a](<b", n)),
    ("links", None, lambda n: rep(b"[a](b) ", n)),
    ("web addresses", None, lambda n: rep(b"www.a.b ", n)),
    ("web addresses without blanks", None, lambda n: rep(b"<http://a", n)),
    ("web address and parentheses", None, lambda n: b"http://a" + rep(b")", n - 8)),
    ("e-mail addresses", None, lambda n: rep(b"a@b.c ", n)),
    ("e-mail addresses, short lines", None, lambda n: rep(b"a@b.c " * 1000 + b"\n", n)),
    ("footnote references", None, lambda n: rep(b"[^1]", n - 10) + b"\n\n[^1]: x\n"),
    ("footnote definitions", None, lambda n: lines(lambda i: b"[^%d]: x\n" % i, n)),
    ("reference definitions", None, lambda n: lines(lambda i: b"[%d]: /a\n" % i, n)),
    ("html comments", None, lambda n: b"a" + rep(b"<!--", n - 1)),
    ("html block", None, lambda n: b"<div>\n" + rep(b"a\n", n - 6)),
    ("entity starts in an html block", None, lambda n: b"<div>\n" + rep(b"&#", n - 6)),
    ("code block", None, lambda n: b"```\n" + rep(b"a\n", n - 8) + b"```\n"),
    ("long line", None, lambda n: rep(b"a", n)),
]


def run(tomec, path, ulimit):
    command = ["/usr/bin/time", "-f", "%e %M", tomec, path, "--image-only", "-o", "/dev/null"]
    if ulimit:
        command = ["sh", "-c", 'ulimit -v %d && exec "$@"' % ulimit, "sh"] + command
    try:
        done = subprocess.run(command, capture_output=True, timeout=120)
    except subprocess.TimeoutExpired:
        return None
    lines = done.stderr.decode(errors="replace").splitlines()
    seconds, kilobytes = 0.0, 0
    for line in reversed(lines):
        m = re.fullmatch(r"([0-9.]+) ([0-9]+)", line)
        if m:
            seconds, kilobytes = float(m.group(1)), int(m.group(2))
            break
    said = next((l for l in lines if "error" in l or "tomec:" in l or "[cmark]" in l), "")
    said = said.replace(path, "IN")
    return seconds, kilobytes / 1024, done.returncode, said


def edge(tomec, path, make, most):
    """The largest size up to `most` at which tomec does not refuse the input
    for a bound, found by bisection."""
    lo, hi = 0, most
    while lo < hi:
        mid = (lo + hi + 1) // 2
        with open(path, "wb") as f:
            f.write(make(mid))
        got = run(tomec, path, 0)
        if got is not None and not BOUNDS.search(got[3]):
            lo = mid
        else:
            hi = mid - 1
    return lo


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tomec", default=os.path.join(os.path.dirname(__file__), "..",
                                                        "build", "tomec"))
    parser.add_argument("--ulimit", type=int, default=0, help="address space, KB")
    parser.add_argument("--cap", type=int, default=CAP,
                        help="the size each input is made at too, just below it (default 2 MiB)")
    parser.add_argument("--edge", action="store_true",
                        help="make each input as large as tomec still takes it whole or refuses "
                             "it for other reasons than the bounds: the worst that gets through")
    parser.add_argument("only", nargs="*", help="names of the cases to run (substrings)")
    args = parser.parse_args()
    failed = 0
    print("%-34s %9s %7s %8s %4s  %s" % ("input", "bytes", "s", "MB", "exit", "first message"))
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "in.md")
        for name, size, make in CASES:
            if args.only and not any(o in name for o in args.only):
                continue
            sizes = sorted({size or args.cap - 1, args.cap - 1})
            if args.edge:
                sizes = [edge(args.tomec, path, make, args.cap - 1)]
            made = set()
            for n in sizes:
                data = make(n)
                if len(data) in made:
                    continue
                made.add(len(data))
                with open(path, "wb") as f:
                    f.write(data)
                got = run(args.tomec, path, args.ulimit)
                if got is None:
                    print("%-34s %9d %7s" % (name, len(data), "timeout"))
                    failed += 1
                    continue
                seconds, megabytes, code, said = got
                bad = seconds > SECONDS or megabytes > MEGABYTES or code not in (0, 1)
                failed += bad
                print("%-34s %9d %7.2f %8.1f %4d  %s%s" % (name, len(data), seconds, megabytes, code,
                                                          said[:60], "  <-- over" if bad else ""))
                sys.stdout.flush()
    print("%d over the bounds" % failed)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
