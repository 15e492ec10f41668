#!/usr/bin/env python3
"""Start-up of a reader with its kept place against the same reader without, in
one run of interleaved rounds on pseudo-terminals: from the start of the
process to its complete first frame, with no state file, with a state file
present, and with TOME_STATE=off. The first frame's length is learnt once;
each round then reads until it has that many bytes."""

import argparse
import os
import select
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
from terminal_bench import PtyProgram  # noqa: E402

GOAL_MS = 0.1


def first_frame_ms(argv, env, length):
    p = PtyProgram(argv, 25, 80, env)
    data = b""
    deadline = time.perf_counter() + 5
    while len(data) < length and time.perf_counter() < deadline:
        r, _, _ = select.select([p.master], [], [], 1)
        if not r:
            break
        data += os.read(p.master, 65536)
    done = time.perf_counter()
    p.close()
    return (done - p.start) * 1000.0


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--build", default="build")
    ap.add_argument("--rounds", type=int, default=200)
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    with tempfile.TemporaryDirectory() as work:
        # A book of one section, so that the first frame is its page with the
        # note of a kept place, or without it.
        source = os.path.join(work, "book.txt")
        with open(source, "w") as f:
            f.write(".title Kept place bench\n")
            for i in range(1, 2001):
                f.write(f"Line {i} of a book that is read, left and read again.\n")
        reader = os.path.join(work, "reader")
        subprocess.run([os.path.join(build, "tomec"), source, "--reader",
                        os.path.join(build, "tome_unbound"), "-o", reader], check=True,
                       capture_output=True)
        base = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
        base.pop("TOME_STATE", None)
        states = {name: os.path.join(work, name) for name in ("empty", "kept")}
        # A run that pages on and quits leaves the kept place.
        p = PtyProgram([reader], 25, 80, dict(base, XDG_STATE_HOME=states["kept"]))
        p.read_until_settled(settle=0.3)
        p.key("PgDn")
        os.write(p.master, b"q")
        p.proc.wait(5)
        p.close()
        kept = os.listdir(os.path.join(states["kept"], "tome"))
        if len(kept) != 1:
            sys.exit("kept_place_start: the first run kept no place")
        cases = {
            "TOME_STATE=off": dict(base, XDG_STATE_HOME=states["empty"], TOME_STATE="off"),
            "no state file": dict(base, XDG_STATE_HOME=states["empty"]),
            "state file present": dict(base, XDG_STATE_HOME=states["kept"]),
        }
        lengths = {}
        for name, env in cases.items():
            p = PtyProgram([reader], 25, 80, env)
            data, _ = p.read_until_settled(settle=0.3)
            p.close()
            lengths[name] = len(data)
        times = {name: [] for name in cases}
        for _ in range(args.rounds):
            for name, env in cases.items():
                times[name].append(first_frame_ms([reader], env, lengths[name]))
        med = {name: statistics.median(v) for name, v in times.items()}
        print(f"start-up to the complete first frame, median of {args.rounds} interleaved rounds:")
        for name in cases:
            print(f"  {name:20} {med[name]:7.3f} ms  ({lengths[name]} bytes)")
        extra = med["state file present"] - med["no state file"]
        print(f"  state file present against none: {extra * 1000:+.0f} us "
              f"(goal: within {GOAL_MS * 1000:.0f} us); against TOME_STATE=off: "
              f"{(med['state file present'] - med['TOME_STATE=off']) * 1000:+.0f} us")


if __name__ == "__main__":
    main()
