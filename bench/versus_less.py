#!/usr/bin/env python3
"""tome side by side with less -R -S on the same text, in one run of interleaved
rounds on pseudo-terminals: start-up to the first complete frame (and two
floors: a static program that only writes tome's first frame, and one that
first reads the terminfo entry and maps the book), key-to-settled latency (and
its floor, the same program answering each key with tome's bytes), the CPU time
each key takes and bytes per key, on a prose book with highlights and on the same prose without
colours; and the peak memory of a reader showing a layout-full book."""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from terminal_bench import PtyProgram, bench_reader, peak_rss_mb  # noqa: E402

KEYS = ["Down", "Up", "PgDn"]


def start_up_ms(argv, rows, cols, env):
    p = PtyProgram(argv, rows, cols, env)
    data, last = p.read_until_settled(settle=0.3)
    p.close()
    return (last - p.start) * 1000.0, data


def cpu_us(pid):
    """The CPU time the process has had, in microseconds: the scheduler's count,
    finer than the clock ticks of /proc/PID/stat."""
    try:
        with open(f"/proc/{pid}/schedstat") as f:
            return int(f.read().split()[0]) / 1000.0
    except OSError:
        return float("nan")


def key_figures(argv, rows, cols, env, answers=None):
    """Bytes, ms and CPU µs of each key, once, after a PgDn so that Up has somewhere to go;
    with a list `answers`, the first frame and the bytes of the PgDn and of each
    key are added to it."""
    p = PtyProgram(argv, rows, cols, env)
    first, _ = p.read_until_settled(settle=0.3)
    _, _, data = p.key("PgDn")
    if answers is not None:
        answers += [first, data]
    figures = {}
    for k in KEYS:
        before = cpu_us(p.proc.pid)
        n, ms, data = p.key(k)
        figures[k] = (n, ms, cpu_us(p.proc.pid) - before)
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
    ap.add_argument("--cols", type=int, default=80)
    ap.add_argument("--rounds", type=int, default=15)
    ap.add_argument("--before", metavar="READER",
                    help="an unbound reader to measure beside the build's, as 'before'")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    rows, cols = args.rows, args.cols
    work = tempfile.mkdtemp(prefix="tome-versus-less-")
    reader, image, text = bench_reader(build, work)
    tomec = os.path.join(build, "tomec")
    plain = os.path.join(work, "plain")
    quiet = dict(check=True, stdout=subprocess.DEVNULL)
    # The shown text as a source: the same prose without its highlights.
    plain_source = os.path.join(work, "plain.txt")
    with open(text) as f, open(plain_source, "w") as out:
        out.write(".pack off\n" + "".join(".text " + l if l.startswith(".") else l for l in f))
    subprocess.run([tomec, plain_source, "-o", plain], **quiet)
    own = {"tome": {"highlighted": reader, "plain": plain}}
    if args.before:
        b_reader, b_plain = os.path.join(work, "before-reader"), os.path.join(work, "before-plain")
        subprocess.run([tomec, "--bind", image, "--reader", args.before, "-o", b_reader], **quiet)
        subprocess.run([tomec, plain_source, "--reader", args.before, "-o", b_plain], **quiet)
        own["before"] = {"highlighted": b_reader, "plain": b_plain}
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
    env.pop("NO_COLOR", None)
    less_env = dict(env, LESS="", LESSHISTFILE="-")
    less = ["less", "-R", "-S", text]

    floors = {"highlighted": key_floor(build, work, "highlighted", reader, rows, cols, env),
              "plain": key_floor(build, work, "plain", plain, rows, cols, env)}
    # The start-up floor writes the highlighted reader's first frame alone.
    floor = floors["highlighted"]
    programs = {"floor": (floor[:2], env),
                "floor+map": ([floor[0], "--map", reader, floor[1]], env),
                **{who: ([books["highlighted"]], env) for who, books in own.items()},
                "less": (less, less_env)}
    starts = {name: [] for name in programs}
    key_runs = [(who, book, argv, e) for book in ("highlighted", "plain")
                for who, argv, e in ([("floor", floors[book], env)] +
                                     [(who, [books[book]], env) for who, books in own.items()] +
                                     [("less", less, less_env)])]
    keys = {(who, book): [] for who, book, _, _ in key_runs}
    for r in range(args.rounds):
        order = list(programs)[r % len(programs):] + list(programs)[:r % len(programs)]
        for name in order:
            argv, e = programs[name]
            starts[name].append(start_up_ms(argv, rows, cols, e)[0])
        for who, book, argv, e in key_runs:
            keys[(who, book)].append(key_figures(argv, rows, cols, e))

    med = {name: statistics.median(v) for name, v in starts.items()}
    print(f"terminal {cols} x {rows}, TERM=xterm-256color, {args.rounds} interleaved rounds, "
          "medians")
    first_frame = os.path.getsize(floors["highlighted"][1])
    print(f"start-up to the first complete frame ({first_frame} bytes from tome); floor+map "
          "also reads terminfo and maps the book:")
    for name in programs:
        print(f"  {name:10} {med[name]:6.3f} ms  ({med[name] - med['floor+map']:+.3f} "
              "above floor+map)")
    print("\nkeys, with the floor: a program that answers each key with tome's own bytes; "
          "CPU: the program's own µs per key")
    who_all = ["floor"] + list(own) + ["less"]
    print(f"{'book':12} {'key':5} " + " ".join(f"{w + ' bytes':>12} {w + ' ms':>9} {w + ' cpu':>10}"
                                            for w in who_all))
    for book in ("highlighted", "plain"):
        for k in KEYS:
            cells = []
            for w in who_all:
                runs = [run[k] for run in keys[(w, book)]]
                cells.append(f"{statistics.median(n for n, _, _ in runs):12.0f} "
                             f"{statistics.median(ms for _, ms, _ in runs):9.2f} "
                             f"{statistics.median(c for _, _, c in runs):10.1f}")
            print(f"{book:12} {k:5} " + " ".join(cells))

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
