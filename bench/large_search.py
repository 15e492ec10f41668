#!/usr/bin/env python3
"""Searches that find nothing in the large books of bench/large_books.py, on
a pseudo-terminal, beside grep on the same text in interleaved rounds: a text
(F, global) against grep -c -i -F, and patterns (/) against grep -c -i -E with
the same pattern. Times run from the last key to the failure message.

Usage: python3 bench/large_search.py [--build BUILD] [--folder FOLDER]
           [--sizes 100M,1G] [--rounds N]
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
import large_books  # noqa: E402
from large_reader import settled_ms, until  # noqa: E402
from terminal_bench import PtyProgram  # noqa: E402

TEXT = "zqx no such text jv"
# With a rare literal, with common letters only, with no letter every match
# must hold, and with a rare one among classes.
PATTERNS = ["xylo(phone|graph)s? of", "intens(e|ity) zq", "[0-9]{7}[a-z]{12}[0-9]",
            r"\bqz[a-z]*ing\b"]


def reader_ms(book, env, keys, search):
    """ms from the key that starts the search to its failure message."""
    p = PtyProgram([book], 24, 80, env)
    p.read_until_settled(settle=0.3)
    settled_ms(p, b"c")
    # A prompt takes no keys typed before it is there.
    for key in keys:
        settled_ms(p, key)
    sent = time.perf_counter()
    os.write(p.master, search)
    came = until(p, b"unsuccessful", 600.0)
    p.close()
    return (came - sent) * 1000.0 if came else float("nan")


def grep_ms(options, needle, text):
    t = time.perf_counter()
    done = subprocess.run(["grep", "-c", "-i", options, needle, text], stdout=subprocess.PIPE,
                          env=dict(os.environ, LC_ALL="C"))
    if done.stdout.strip() != b"0":
        raise SystemExit(f"grep finds {needle!r} in {text}")
    return (time.perf_counter() - t) * 1000.0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    ap.add_argument("--folder", default="/tmp/tome-large-books")
    ap.add_argument("--sizes", default="100M,1G")
    ap.add_argument("--rounds", type=int, default=3)
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
    env.pop("NO_COLOR", None)
    # The reader's F: the text, then global; its /: the pattern. grep's options.
    cases = [("F", TEXT, [b"f", TEXT.encode() + b"\r"], b"g", "-F")]
    cases += [("/", p, [b"/", p.encode()], b"\r", "-E") for p in PATTERNS]
    for size in args.sizes.split(","):
        size = large_books.parse_size(size)
        text = large_books.make_text(args.folder, size)
        book = large_books.book_for(args.folder, size, build)
        print(f"{large_books.size_name(size)} book, {os.path.getsize(text) / 1e6:.0f} MB of text, "
              f"{args.rounds} interleaved rounds, medians:", flush=True)
        for kind, needle, keys, search, options in cases:
            reader, grep = [], []
            for r in range(args.rounds):
                if r % 2:
                    grep.append(grep_ms(options, needle, text))
                reader.append(reader_ms(book, env, keys, search))
                if not r % 2:
                    grep.append(grep_ms(options, needle, text))
            t, g = statistics.median(reader), statistics.median(grep)
            print(f"  {kind} {needle!r:28} {t:8.1f} ms   grep -c -i {options}: {g:8.1f} ms   "
                  f"ratio {t / g:.2f}", flush=True)


if __name__ == "__main__":
    sys.exit(main())
