#!/usr/bin/env python3
"""Any file at once, in one run of interleaved rounds on pseudo-terminals: the
time from the command to its first complete frame for tome FILE on Markdown
(about 1 MB, and a size the classic image holds) against compiling a reader
first (tomec FILE -o X && X) and against less on the same file; and for text
piped in, a long git log with its patches in colour and man bash with its overstrikes,
against the same text piped into less -R; and, when bench/epub_bench.sh has
made its EPUB of some 5 MB of text, tome on it against less on its plain text
(made once by pandoc, kept beside it)."""

import argparse
import fcntl
import glob
import gzip
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import termios

sys.path.insert(0, os.path.dirname(__file__))
from terminal_bench import PtyProgram  # noqa: E402


class TtyProgram(PtyProgram):
    """A program whose controlling terminal is the pseudo-terminal, so that a
    pipeline's reader can open /dev/tty for its keys, as in a shell."""

    def __init__(self, argv, rows, cols, env):
        import pty
        import struct
        import time
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))

        def take_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.start = time.perf_counter()
        self.proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, env=env,
                                     preexec_fn=take_terminal)
        os.close(slave)
        self.app_cursor = False


def first_frame_ms(argv, rows, cols, env):
    """Milliseconds to the last byte of the first settled screen, and whether the
    program still runs then (a refused book has ended with its messages)."""
    p = TtyProgram(argv, rows, cols, env)
    # Silence before the first byte is the book being made, not a settled screen.
    select.select([p.master], [], [], 20.0)
    data, last = p.read_until_settled(settle=0.3, limit=20.0)
    running = p.proc.poll() is None
    p.close()
    return (last - p.start) * 1000.0, running, data


def markdown_of_size(size, path):
    """Documentation prose as Markdown, chapter after chapter, until size bytes."""
    root = os.path.join(os.path.dirname(__file__), "..")
    texts = []
    for name in [os.path.join(root, "README.md"), os.path.join(root, "docs", "book-format.md")] + \
            sorted(glob.glob("/usr/share/doc/*/*.md")) + sorted(glob.glob("/usr/share/doc/*/*.md.gz")):
        try:
            raw = gzip.open(name).read() if name.endswith(".gz") else open(name, "rb").read()
            texts.append(raw.decode("utf-8", "replace"))
        except OSError:
            pass
    out, n = [], 0
    while sum(len(t) for t in out) < size:
        text = texts[n % len(texts)]
        n += 1
        out.append(f"# Chapter {n}\n\n" + text.replace("\n#", "\n##") + "\n\n")
    with open(path, "w") as f:
        f.write("".join(out)[:size])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    ap.add_argument("--rows", type=int, default=25)
    ap.add_argument("--cols", type=int, default=80)
    ap.add_argument("--rounds", type=int, default=7)
    ap.add_argument("--markdown-size", type=int, default=1 << 20)
    ap.add_argument("--classic-size", type=int, default=150 << 10,
                    help="a Markdown size that the classic image holds")
    ap.add_argument("--git-dir", default=os.path.join(os.path.dirname(__file__), ".."),
                    help="the repository whose log is piped")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    tome, tomec = os.path.join(build, "tome"), os.path.join(build, "tomec")
    work = tempfile.mkdtemp(prefix="tome-any-file-")
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", MAN_KEEP_FORMATTING="1",
               LESS="", LESSHISTFILE="-", TMPDIR=work)
    env.pop("NO_COLOR", None)

    git_log = os.path.join(work, "git.log")
    with open(git_log, "wb") as f:
        subprocess.run(["git", "-C", args.git_dir, "log", "-p", "--color=always"], stdout=f,
                       check=True)
    man_bash = os.path.join(work, "bash.man")
    with open(man_bash, "wb") as f:
        subprocess.run(["man", "bash"], stdout=f, env=dict(env, MANWIDTH="80"), check=True)

    programs = {}
    for label, size in (("1 MB", args.markdown_size), ("classic", args.classic_size)):
        md = os.path.join(work, f"{label.replace(' ', '')}.md")
        markdown_of_size(size, md)
        reader = os.path.join(work, f"{label.replace(' ', '')}-reader")
        kb = f"Markdown {size >> 10} KB"
        programs[(kb, "tome FILE")] = [tome, md]
        programs[(kb, "tomec -o X && X")] = ["sh", "-c", f"'{tomec}' '{md}' -o '{reader}' "
                                              f">/dev/null && exec '{reader}'"]
        programs[(kb, "less FILE")] = ["less", md]
    epub = os.path.join(build, "bench-epub", "docs.epub")
    if os.path.exists(epub):
        plain = os.path.join(build, "bench-epub", "docs.txt")
        if not os.path.exists(plain):
            subprocess.run(["pandoc", epub, "-t", "plain", "-o", plain], check=True)
        what = f"EPUB ({os.path.getsize(plain) >> 10} KB of text)"
        programs[(what, "tome FILE")] = [tome, epub]
        programs[(what, "less on its text")] = ["less", plain]
    for label, path in ((f"git log ({os.path.getsize(git_log) >> 10} KB)", git_log),
                        (f"man bash ({os.path.getsize(man_bash) >> 10} KB)", man_bash)):
        programs[(label, "| tome")] = ["sh", "-c", f"cat '{path}' | '{tome}'"]
        programs[(label, "| less -R")] = ["sh", "-c", f"cat '{path}' | less -R"]

    times = {k: [] for k in programs}
    refused = {k: False for k in programs}
    names = list(programs)
    for r in range(args.rounds):
        for k in names[r % len(names):] + names[:r % len(names)]:
            ms, running, _ = first_frame_ms(programs[k], args.rows, args.cols, env)
            times[k].append(ms)
            refused[k] = refused[k] or not running

    print(f"terminal {args.cols} x {args.rows}, TERM=xterm-256color, {args.rounds} interleaved "
          "rounds, median ms from the command to its first complete frame")
    for k in names:
        what, how = k
        note = "  (refused: too large for the book's image; the time to the messages)" \
            if refused[k] else ""
        print(f"  {what:24} {how:18} {statistics.median(times[k]):8.1f}{note}")
    left = sorted(os.listdir(work))
    print("temporary files left in TMPDIR:", [f for f in left if f.startswith("tomec-run")] or "none")
    shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
