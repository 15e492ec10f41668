#!/usr/bin/env bash
# Searches that find nothing in a book at the layout's limits: a text (F)
# against grep -c -i -F and a pattern (/) against grep -c -i -E with the same
# pattern, over the same text repeated to about 100 MB; median times and
# rates, and the reader's rate as a share of grep's. Then the pages with every
# match of a search marked against unmarked: the reader's drawing per key, and
# the bytes and time the terminal frame takes for them.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp)
trap 'rm -f "$out"' EXIT
build/tome_bench --benchmark_filter='FindingNothing|GrepCountIgnoreCase|GrepExtended|PagesMarked' \
  --benchmark_format=json >"$out"
python3 - "$out" <<'PY'
import json, sys
benchmarks = json.load(open(sys.argv[1]))["benchmarks"]
runs = [b for b in benchmarks if b.get("aggregate_name") == "median"]
rates = {}
for b in runs:
    name = b["name"]
    kind = ("text" if name.startswith("BM_GlobalSearch") else
            "pattern" if name.startswith("BM_PatternSearch") else
            "grep -F" if name.startswith("BM_GrepCount") else "grep -E")
    needle = b["label"].split(";")[0]
    rates[(kind, needle)] = b["bytes_per_second"] / 1e6
    if kind in ("text", "pattern"):
        print(f"{kind} search for {needle!r}: median {b['real_time']:.0f} {b['time_unit']}"
              f"  ({b['label']})")
for (kind, needle), rate in sorted(rates.items()):
    grep = rates.get(({"text": "grep -F", "pattern": "grep -E"}.get(kind), needle))
    if kind in ("text", "pattern"):
        tool = 'grep -F' if kind == 'text' else 'grep -E'
        share = f", {rate / grep:.2f} x {tool}'s {grep:.0f} MB/s" if grep else ""
        print(f"{kind} scan rate for {needle!r}: {rate:.0f} MB/s{share}")
marks = {}
for b in benchmarks:
    if "PagesMarked" in b["name"] and b.get("run_type") != "aggregate":
        marks[(b["name"].split("/")[0], b["label"])] = b
print("\npage down and up on the prose book, 80 x 25, xterm-256color:")
plain = marks.get(("BM_FramePagesMarked", "unmarked"))
for (name, label), b in sorted(marks.items()):
    per_key = 1e6 / b["items_per_second"]
    line = f"{'drawing' if 'Draw' in name else 'frame'} {label:14} {per_key:6.1f} us/key"
    if "bytes/key" in b:
        line += f", {b['bytes/key']:.0f} bytes/key"
        if plain:
            line += f" ({b['bytes/key'] / plain['bytes/key']:.2f} x unmarked)"
    print(line)
PY
