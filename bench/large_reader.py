#!/usr/bin/env python3
"""The reader on large books, side by side in one run of interleaved rounds on
pseudo-terminals: start-up to the first complete frame beside the sample
guide's; End, and a jump to a section from the contents menu, until the
screen has settled, beside less -R -S doing G on the same text; a search that
finds nothing beside grep -c -i -F on the text; and the reader's peak resident
memory apart from the pages of its mapped book.

The books are those of bench/large_books.py: this machine's documentation,
cycled to 1 MB, 100 MB and 1 GB, a section for each document; less and grep
read the same lines as plain text.

Usage: python3 bench/large_reader.py [--build BUILD] [--folder FOLDER]
           [--sizes 1M,100M,1G] [--rounds N]
"""

import argparse
import os
import re
import select
import statistics
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
import large_books  # noqa: E402
from terminal_bench import PtyProgram  # noqa: E402

MISSING = "zqx no such text jv"


def image_start(book):
    """Where the book's image starts in the reader's file, from its trailer."""
    size = os.path.getsize(book)
    with open(book, "rb") as f:
        f.seek(size - 16)
        magic, length, _ = struct.unpack("<8sII", f.read(16))
    assert magic == b"TOMEBOOK", book
    return size - 16 - length


def counts(book):
    """The large image's lines and sections, from its header."""
    with open(book, "rb") as f:
        f.seek(image_start(book) + 24)
        return struct.unpack("<II", f.read(8))


def resident_kb_apart_from_book(pid, book, start):
    """Resident kB of every mapping but the pages of the mapped image."""
    total, skip = 0, False
    real = os.path.realpath(book)
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            fields = line.split()
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                path = fields[5] if len(fields) > 5 else ""
                skip = path == real and int(fields[2], 16) + 4096 > start
            elif fields[0] == "Rss:" and not skip:
                total += int(fields[1])
    return total


def until(p, pattern, limit):
    """Reads until pattern has come; the time it came, or None."""
    data, deadline = b"", time.perf_counter() + limit
    while time.perf_counter() < deadline:
        r, _, _ = select.select([p.master], [], [], 0.5)
        if r:
            chunk = os.read(p.master, 65536)
            data += chunk
            if pattern in data:
                return time.perf_counter()
    return None


def settled_ms(p, keys, limit=300.0):
    """ms from sending keys to the last byte before a settled screen."""
    sent = time.perf_counter()
    os.write(p.master, keys)
    # The first byte may come later than a settled screen's silence (less
    # reading a gigabyte); the silence counts from it.
    r, _, _ = select.select([p.master], [], [], limit)
    if not r:
        return float("nan")
    _, last = p.read_until_settled(limit=limit)
    return (last - sent) * 1000.0


def start_up_ms(argv, env):
    p = PtyProgram(argv, 24, 80, env)
    _, last = p.read_until_settled(settle=0.3)
    p.close()
    return (last - p.start) * 1000.0


def reader_round(book, env, memory):
    """End, a menu jump, and a search that finds nothing; memory sampled on the way."""
    start = image_start(book)
    p = PtyProgram([book], 24, 80, env)
    p.read_until_settled(settle=0.3)
    samples = [resident_kb_apart_from_book(p.proc.pid, book, start)]
    settled_ms(p, b"c")
    end = settled_ms(p, b"\x1b[F")
    samples.append(resident_kb_apart_from_book(p.proc.pid, book, start))
    settled_ms(p, b"m")
    settled_ms(p, b"\x1b[6~" * 40)
    jump = settled_ms(p, b"\r")
    samples.append(resident_kb_apart_from_book(p.proc.pid, book, start))
    settled_ms(p, b"f")
    settled_ms(p, MISSING.encode() + b"\r")
    sent = time.perf_counter()
    os.write(p.master, b"g")
    came = until(p, b"unsuccessful", 600.0)
    search = (came - sent) * 1000.0 if came else float("nan")
    samples.append(resident_kb_apart_from_book(p.proc.pid, book, start))
    with open(f"/proc/{p.proc.pid}/status") as f:
        status = dict(l.split(":", 1) for l in f)
    p.close()
    memory.append((max(samples), int(status["RssAnon"].split()[0]),
                   int(status["VmHWM"].split()[0])))
    return end, jump, search


def less_g_ms(text, env):
    p = PtyProgram(["less", "-R", "-S", text], 24, 80, env)
    p.read_until_settled(settle=0.3)
    ms = settled_ms(p, b"G")
    p.close()
    return ms


def grep_ms(text):
    t = time.perf_counter()
    subprocess.run(["grep", "-c", "-i", "-F", MISSING, text], stdout=subprocess.DEVNULL)
    return (time.perf_counter() - t) * 1000.0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    ap.add_argument("--folder", default="/tmp/tome-large-books")
    ap.add_argument("--sizes", default="1M,100M,1G")
    ap.add_argument("--rounds", type=int, default=5)
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    sizes = [large_books.parse_size(s) for s in args.sizes.split(",")]
    books = {large_books.size_name(s): (large_books.make_text(args.folder, s),
                                        large_books.book_for(args.folder, s, build))
             for s in sizes}
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
    env.pop("NO_COLOR", None)
    less_env = dict(env, LESS="", LESSHISTFILE="-")
    guide = os.path.join(build, "tome")

    starts = {"guide": [], **{name: [] for name in books}}
    figures = {name: {"end": [], "jump": [], "search": [], "grep": [], "less": []}
               for name in books}
    memory = {name: [] for name in books}
    for r in range(args.rounds):
        order = list(starts)[r % len(starts):] + list(starts)[:r % len(starts)]
        for name in order * 3:
            starts[name].append(start_up_ms([guide if name == "guide" else books[name][1]], env))
        for name, (text, book) in books.items():
            fig = figures[name]
            if r % 2:
                fig["grep"].append(grep_ms(text))
            end, jump, search = reader_round(book, env, memory[name])
            fig["end"].append(end)
            fig["jump"].append(jump)
            fig["search"].append(search)
            if not r % 2:
                fig["grep"].append(grep_ms(text))
            fig["less"].append(less_g_ms(text, less_env))

    med = statistics.median
    print(f"terminal 80 x 24, TERM=xterm-256color, {args.rounds} interleaved rounds (start-up "
          "three times in each), medians")
    print("start-up to the first complete frame:")
    for name, v in starts.items():
        print(f"  {name:6} {med(v):8.3f} ms  ({med(v) - med(starts['guide']):+.3f} beside the "
              "guide)")
    for name, (text, book) in books.items():
        fig = figures[name]
        lines, sections = counts(book)
        print(f"{name} book ({os.path.getsize(book) / 1e6:.0f} MB reader, {lines} lines, "
              f"{sections} sections):")
        print(f"  End, settled:              {med(fig['end']):9.3f} ms   less -R -S, G: "
              f"{med(fig['less']):9.3f} ms")
        print(f"  menu jump (Enter), settled: {med(fig['jump']):8.3f} ms")
        print(f"  search that finds nothing: {med(fig['search']):9.1f} ms   grep -c -i -F: "
              f"{med(fig['grep']):9.1f} ms   ratio {med(fig['search']) / med(fig['grep']):.2f}")
        apart = max(m[0] for m in memory[name]) / 1024.0
        anon = max(m[1] for m in memory[name]) / 1024.0
        hwm = max(m[2] for m in memory[name]) / 1024.0
        print(f"  resident apart from the mapped book: {apart:.2f} MB at most "
              f"(anonymous {anon:.2f} MB; with the book's pages {hwm:.1f} MB)")


if __name__ == "__main__":
    sys.exit(main())
