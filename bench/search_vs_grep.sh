#!/usr/bin/env bash
# A global search that finds nothing in a book at the layout's limits, against
# grep -c -i -F over the same text repeated to about 100 MB: median time and
# rates of both, and the reader's share of grep's rate.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp)
trap 'rm -f "$out"' EXIT
build/tome_bench --benchmark_filter='BM_GlobalSearchFindingNothing|BM_GrepCountIgnoreCase' \
  --benchmark_format=json >"$out"
python3 - "$out" <<'PY'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"]
rates = {}
for b in runs:
    kind = "reader" if b["name"].startswith("BM_GlobalSearch") else "grep"
    needle = b["label"].split(";")[0]
    rates[(kind, needle)] = b["bytes_per_second"] / 1e6
    if kind == "reader":
        print(f"search for {needle!r}: median {b['real_time']:.0f} {b['time_unit']}  ({b['label']})")
for (kind, needle), rate in sorted(rates.items()):
    if kind == "reader":
        grep = rates.get(("grep", needle))
        share = f", {rate / grep:.2f} of grep's {grep:.0f} MB/s" if grep else ""
        print(f"scan rate for {needle!r}: {rate:.0f} MB/s{share}")
PY
