#!/usr/bin/env python3
"""What the terminal receives from tome, measured on a pseudo-terminal, with less
on the same text at the same size for comparison: bytes and time to a settled
screen per key, the first frame, start-up time and peak memory."""

import argparse
import fcntl
import os
import pty
import re
import select
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

SETTLE = 0.15  # seconds of silence that count as a settled screen


class PtyProgram:
    def __init__(self, argv, rows, cols, env):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.start = time.perf_counter()
        self.proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, env=env,
                                     start_new_session=True)
        os.close(slave)
        self.app_cursor = False

    def read_until_settled(self, settle=SETTLE, limit=5.0):
        """Bytes until settle seconds pass without output; and the time of the last byte."""
        data = b""
        last = time.perf_counter()
        deadline = last + limit
        while time.perf_counter() < deadline:
            r, _, _ = select.select([self.master], [], [], settle)
            if not r:
                break
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                break
            if not chunk:
                break
            data += chunk
            last = time.perf_counter()
        if b"\x1b[?1h" in data:
            self.app_cursor = True
        if b"\x1b[?1l" in data:
            self.app_cursor = False
        return data, last

    def key(self, name):
        seqs = {
            "Down": b"\x1bOB" if self.app_cursor else b"\x1b[B",
            "Up": b"\x1bOA" if self.app_cursor else b"\x1b[A",
            "PgDn": b"\x1b[6~",
            "PgUp": b"\x1b[5~",
            "End": b"\x1b[F" if not self.app_cursor else b"\x1bOF",
            "Home": b"\x1b[H" if not self.app_cursor else b"\x1bOH",
        }
        seq = seqs.get(name, name.encode())
        sent = time.perf_counter()
        os.write(self.master, seq)
        data, last = self.read_until_settled()
        return len(data), (last - sent) * 1000.0 if data else 0.0, data

    def close(self):
        try:
            os.killpg(self.proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        self.proc.wait()
        os.close(self.master)


SGR = re.compile(rb"\x1b\[[0-9;]*m")
CONTROL = re.compile(rb"\x1b(\[[0-9;?]*[@-~]|[()][0-9A-B]|[=>78])")


def breakdown(data):
    """Bytes of style changes, of other control sequences, and of text."""
    sgr = sum(len(m) for m in SGR.findall(data))
    control = sum(len(m.group(0)) for m in CONTROL.finditer(data)) - sgr
    return sgr, control, len(data) - sgr - control


def peak_rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


def visible_chars(lines):
    return sum(len(l.rstrip()) for l in lines)


def bench_reader(build, work):
    """The bench book built into work and bound to the build's reader: the reader's
    path, the image's and the book's text's."""
    image, text, reader = (os.path.join(work, n) for n in ("book.img", "book.txt", "reader"))
    subprocess.run([os.path.join(build, "make_bench_book"), image, text], check=True)
    subprocess.run([os.path.join(build, "tomec"), "--bind", image, "--reader",
                    os.path.join(build, "tome_unbound"), "-o", reader], check=True,
                   stdout=subprocess.DEVNULL)
    return reader, image, text


def measure_keys(argv, keys, rows, cols, env, repeats):
    results = {k: [] for k in keys}
    for _ in range(repeats):
        p = PtyProgram(argv, rows, cols, env)
        p.read_until_settled(settle=0.3)
        for k in keys:
            if k == "End":
                p.key("Home")
            n, ms, _ = p.key(k)
            results[k].append((n, ms))
        p.close()
    return {k: (statistics.median(n for n, _ in v), statistics.median(ms for _, ms in v))
            for k, v in results.items()}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    ap.add_argument("--rows", type=int, default=25)
    ap.add_argument("--repeats", type=int, default=5)
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    reader, _, text = bench_reader(build, tempfile.mkdtemp(prefix="tome-bench-"))
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
    env.pop("NO_COLOR", None)
    rows, cols = args.rows, 80
    with open(text) as f:
        lines = f.read().split("\n")

    # The first frame, a present that changes nothing, a new page.
    starts, firsts, unchanged, newpage, peaks = [], [], [], [], []
    for _ in range(args.repeats):
        p = PtyProgram([reader], rows, cols, env)
        data, last = p.read_until_settled(settle=0.3)
        starts.append((last - p.start) * 1000.0)
        firsts.append(len(data))
        unchanged.append(p.key("x")[0])
        n, _, pgdn = p.key("PgDn")
        newpage.append(n)
        p.key("End")
        peaks.append(peak_rss_mb(p.proc.pid))
        p.close()
    page = rows - 2
    print(f"terminal {cols} x {rows}, TERM=xterm-256color, {args.repeats} runs, medians")
    print(f"first frame: {statistics.median(firsts):.0f} bytes, "
          f"start to first complete frame {statistics.median(starts):.1f} ms")
    print(f"unchanged page redrawn: {statistics.median(unchanged):.0f} bytes")
    sgr, control, text_bytes = breakdown(pgdn)
    print(f"new page (PgDn): {statistics.median(newpage):.0f} bytes: {text_bytes} of text "
          f"(UTF-8), {sgr} of colour changes, {control} of cursor moves and erases; "
          f"the page's visible characters: {visible_chars(lines[page - 1:2 * page - 1])}")
    print(f"peak resident memory of the reader: {statistics.median(peaks):.1f} MB")

    keys = ["Down", "Up", "PgDn", "End"]
    tome_keys = measure_keys([reader], ["PgDn", "Down", "Up", "End"], rows, cols, env, args.repeats)
    less = "/usr/bin/less"
    print(f"\n{'key':6} {'tome bytes':>10} {'tome ms':>8} {'less bytes':>10} {'less ms':>8}")
    if os.path.exists(less):
        less_keys = measure_keys([less, "-R", "-S", text], ["PgDn", "Down", "Up", "End"], rows,
                                 cols, dict(env, LESS="", LESSHISTFILE="-"), args.repeats)
    else:
        less_keys = {}
    for k in keys:
        tb, tm = tome_keys[k]
        lb, lm = less_keys.get(k, (float("nan"), float("nan")))
        print(f"{k:6} {tb:10.0f} {tm:8.2f} {lb:10.0f} {lm:8.2f}")


if __name__ == "__main__":
    sys.exit(main())
