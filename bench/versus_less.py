#!/usr/bin/env python3
"""tome side by side with less -R -S on the same text, in one run of interleaved
rounds on pseudo-terminals: start-up to the first complete frame (and the floor,
a static program that only writes tome's first frame), key-to-settled latency
(and its floor, the same program answering each key with tome's bytes) and
bytes per key, on a prose book with highlights and on the same prose without
colours; and the peak memory of a reader showing a layout-full book."""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from terminal_bench import PtyProgram, peak_rss_mb  # noqa: E402

KEYS = ["Down", "Up", "PgDn"]


def start_up_ms(argv, rows, cols, env):
    p = PtyProgram(argv, rows, cols, env)
    data, last = p.read_until_settled(settle=0.3)
    p.close()
    return (last - p.start) * 1000.0, data


def key_figures(argv, rows, cols, env, answers=None):
    """Bytes and ms of each key, once, after a PgDn so that Up has somewhere to go;
    with a list `answers`, the first frame and the bytes of the PgDn and of each
    key are added to it."""
    p = PtyProgram(argv, rows, cols, env)
    first, _ = p.read_until_settled(settle=0.3)
    _, _, data = p.key("PgDn")
    if answers is not None:
        answers += [first, data]
    figures = {}
    for k in KEYS:
        n, ms, data = p.key(k)
        figures[k] = (n, ms)
        if answers is not None:
            answers.append(data)
    p.close()
    return figures


def key_floor(build, work, book, reader, rows, cols, env):
    """The floor program for a book's keys: it writes the reader's first frame and
    answers the PgDn and each key with the reader's own bytes for it."""
    answers = []
    key_figures([reader], rows, cols, env, answers)
    paths = []
    for i, data in enumerate(answers):
        paths.append(os.path.join(work, f"{book}-answer-{i}"))
        with open(paths[-1], "wb") as f:
            f.write(data)
    return [os.path.join(build, "startup_floor")] + paths


def layout_full_source(path):
    """As many sections, menu entries and lines as the image has room for."""
    with open(path, "w") as f:
        f.write(".title Layout-full book\n")
        line = 0
        for section in range(140):
            f.write(f".section Section {section + 1}\n" if section < 56 else ".section\n")
            for _ in range(120):
                line += 1
                f.write(f"line {line} of it\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    ap.add_argument("--rows", type=int, default=25)
    ap.add_argument("--rounds", type=int, default=15)
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    rows, cols = args.rows, 80
    work = tempfile.mkdtemp(prefix="tome-versus-less-")
    image, text = os.path.join(work, "book.img"), os.path.join(work, "book.txt")
    subprocess.run([os.path.join(build, "make_bench_book"), image, text], check=True)
    tomec = os.path.join(build, "tomec")
    reader, plain = os.path.join(work, "reader"), os.path.join(work, "plain")
    quiet = dict(check=True, stdout=subprocess.DEVNULL)
    subprocess.run([tomec, "--bind", image, "-o", reader], **quiet)
    # The shown text as a source: the same prose without its highlights.
    plain_source = os.path.join(work, "plain.txt")
    with open(text) as f, open(plain_source, "w") as out:
        out.write(".pack off\n" + "".join(".text " + l if l.startswith(".") else l for l in f))
    subprocess.run([tomec, plain_source, "-o", plain], **quiet)
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
    env.pop("NO_COLOR", None)
    less_env = dict(env, LESS="", LESSHISTFILE="-")
    less = ["less", "-R", "-S", text]

    floors = {"highlighted": key_floor(build, work, "highlighted", reader, rows, cols, env),
              "plain": key_floor(build, work, "plain", plain, rows, cols, env)}
    # The start-up floor writes the highlighted reader's first frame alone.
    programs = {"floor": (floors["highlighted"][:2], env), "tome": ([reader], env),
                "less": (less, less_env)}
    starts = {name: [] for name in programs}
    key_runs = [(who, book, argv, e) for book, own in (("highlighted", reader), ("plain", plain))
                for who, argv, e in (("floor", floors[book], env), ("tome", [own], env),
                                     ("less", less, less_env))]
    keys = {(who, book): [] for who, book, _, _ in key_runs}
    for r in range(args.rounds):
        order = list(programs)[r % 3:] + list(programs)[:r % 3]
        for name in order:
            argv, e = programs[name]
            starts[name].append(start_up_ms(argv, rows, cols, e)[0])
        for who, book, argv, e in key_runs:
            keys[(who, book)].append(key_figures(argv, rows, cols, e))

    med = {name: statistics.median(v) for name, v in starts.items()}
    print(f"terminal {cols} x {rows}, TERM=xterm-256color, {args.rounds} interleaved rounds, "
          "medians")
    first_frame = os.path.getsize(floors["highlighted"][1])
    print(f"start-up to the first complete frame ({first_frame} bytes from tome):")
    print(f"  floor {med['floor']:.2f} ms   tome {med['tome']:.2f} ms "
          f"({med['tome'] - med['floor']:+.2f} above the floor)   less {med['less']:.2f} ms "
          f"({med['less'] - med['floor']:+.2f} above the floor)")
    print("\nkeys, with the floor: a program that answers each key with tome's own bytes")
    print(f"{'book':12} {'key':5} {'floor ms':>8} {'tome bytes':>10} {'tome ms':>8} "
          f"{'less bytes':>10} {'less ms':>8}")
    for book in ("highlighted", "plain"):
        for k in KEYS:
            f_ = [run[k] for run in keys[("floor", book)]]
            t = [run[k] for run in keys[("tome", book)]]
            l_ = [run[k] for run in keys[("less", book)]]
            print(f"{book:12} {k:5} {statistics.median(ms for _, ms in f_):8.2f} "
                  f"{statistics.median(n for n, _ in t):10.0f} "
                  f"{statistics.median(ms for _, ms in t):8.2f} "
                  f"{statistics.median(n for n, _ in l_):10.0f} "
                  f"{statistics.median(ms for _, ms in l_):8.2f}")

    full_source, full = os.path.join(work, "full.txt"), os.path.join(work, "full")
    layout_full_source(full_source)
    subprocess.run([tomec, full_source, "-o", full], **quiet)
    p = PtyProgram([full], rows, cols, env)
    p.read_until_settled(settle=0.3)
    for k in ("Enter", "End", "Home", "PgDn"):
        p.key("\r" if k == "Enter" else k)
    peak = peak_rss_mb(p.proc.pid)
    p.close()
    print(f"\npeak resident memory of a reader showing a layout-full book: {peak:.2f} MB")


if __name__ == "__main__":
    sys.exit(main())
