#!/usr/bin/env python3
"""Time from the key X to the start of the program a book line names, and from
that program's end to the reader's redrawn screen, measured from outside the
reader on a pseudo-terminal with a program that exits at once (-P: no pause).
The program stamps both moments on the clock the bench reads (CLOCK_MONOTONIC)."""

import argparse
import fcntl
import os
import pty
import select
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

PROBE = r"""
#include <stdio.h>
#include <time.h>
static long long now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}
int main(int argc, char **argv) {
  long long start = now();
  FILE *f = fopen(argv[1], "a");
  if (!f) return 1;
  fprintf(f, "%lld %lld\n", start, now());
  return fclose(f) != 0;
}
"""

GOAL_MS = 20.0


def build_probe(directory):
    source = os.path.join(directory, "probe.c")
    with open(source, "w") as f:
        f.write(PROBE)
    probe = os.path.join(directory, "probe")
    subprocess.run(["cc", "-O2", "-o", probe, source], check=True)
    return probe


def bind_book(build, directory, options, stamps):
    source = os.path.join(directory, "book.txt")
    with open(source, "w") as f:
        f.write(f".title Program start bench\n\n[X {options} :probe {stamps}]Run the probe\n")
    reader = os.path.join(directory, "reader")
    subprocess.run([os.path.join(build, "tomec"), source, "--reader",
                    os.path.join(build, "tome_unbound"), "-o", reader], check=True,
                   capture_output=True)
    return reader


def read_until(master, marker, limit=5.0):
    """Reads until marker has arrived; the moment it did."""
    data = b""
    deadline = time.monotonic() + limit
    while marker not in data:
        left = deadline - time.monotonic()
        if left <= 0:
            raise RuntimeError(f"no {marker!r} within {limit} s; got {data[-200:]!r}")
        r, _, _ = select.select([master], [], [], left)
        if r:
            data += os.read(master, 65536)
    return time.monotonic_ns(), data


def measure(build, options, runs):
    with tempfile.TemporaryDirectory() as directory:
        probe = build_probe(directory)
        stamps = os.path.join(directory, "stamps")
        reader = bind_book(build, directory, options, stamps)
        tmp = os.path.join(directory, "tmp")
        os.mkdir(tmp)
        env = dict(os.environ, TERM="xterm-256color", TOME_STATE="off", PATH=directory + ":" + os.environ["PATH"],
                   TMPDIR=tmp)
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        proc = subprocess.Popen([reader], stdin=slave, stdout=slave, stderr=slave, env=env,
                                start_new_session=True)
        os.close(slave)
        to_start, to_screen = [], []
        try:
            read_until(master, b"<Q>uit")
            time.sleep(0.2)
            for _ in range(runs):
                pressed = time.monotonic_ns()
                os.write(master, b"x")
                redrawn, _ = read_until(master, b"<Q>uit")
                # Whatever else the frame sends arrives before the next key.
                time.sleep(0.05)
                while select.select([master], [], [], 0)[0]:
                    os.read(master, 65536)
                with open(stamps) as f:
                    started, ended = map(int, f.readlines()[-1].split())
                to_start.append((started - pressed) / 1e6)
                to_screen.append((redrawn - ended) / 1e6)
            os.write(master, b"q")
            proc.wait(timeout=5)
        finally:
            if proc.poll() is None:
                proc.kill()
            os.close(master)
        return to_start, to_screen


def describe(name, samples):
    samples = sorted(samples)
    p90 = samples[int(len(samples) * 0.9) - 1]
    verdict = "meets" if p90 < GOAL_MS else "MISSES"
    print(f"  {name:<34} median {statistics.median(samples):6.2f} ms   p90 {p90:6.2f} ms   "
          f"max {samples[-1]:6.2f} ms   ({verdict} the {GOAL_MS:.0f} ms goal)")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=40)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    for label, options in (("swapped out to the file (-P)", "-P"),
                           ("staying in memory (-P -S)", "-P -S")):
        to_start, to_screen = measure(build, options, args.runs)
        print(f"program start, {label}, {args.runs} runs, 80x25:")
        describe("key X to the program's start", to_start)
        describe("program's end to the redrawn screen", to_screen)
    return 0


if __name__ == "__main__":
    sys.exit(main())
