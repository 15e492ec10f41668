#!/usr/bin/env bash
# Runs every test in BUILD (default build/): the unit and end-to-end tests under
# ctest, then a fuzz run of FUZZ_SECONDS (default 45) whose output goes to
# BUILD/fuzz.log. Ends with one line that says what passed; exits non-zero when
# anything failed.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
fuzz_seconds=${2:-45}
ctest_log=$build/ctest.log
fuzz_log=$build/fuzz.log

(cd "$build" && ctest --output-on-failure -j2) 2>&1 | tee "$ctest_log"
ctest_status=${PIPESTATUS[0]}
# ctest's own verdict: "100% tests passed, 0 tests failed out of 230".
verdict=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$ctest_log" | tail -n 1)

echo "fuzzing for $fuzz_seconds s; its output goes to $fuzz_log"
if "$root/scripts/fuzz.sh" "$fuzz_seconds" >"$fuzz_log" 2>&1; then
  fuzz_failed=0
else
  fuzz_failed=1
  tail -n 5 "$fuzz_log"
  echo "the fuzz run failed; its whole output is in $fuzz_log"
fi

if [ -z "$verdict" ]; then
  echo "make test: ctest ended (exit $ctest_status) without a verdict; see $ctest_log"
  exit 1
fi
ctest_total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$verdict")
ctest_failed=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$verdict")
if [ "$ctest_status" -ne 0 ] && [ "$ctest_failed" -eq 0 ]; then
  # ctest failed without a failing test (a test it could not list, say).
  ctest_failed=1
fi
passed=$((ctest_total - ctest_failed + 1 - fuzz_failed))
failed=$((ctest_failed + fuzz_failed))
echo "make test: $passed passed, $failed failed ($ctest_total unit and end-to-end tests under ctest, and the fuzz run)"
[ "$failed" -eq 0 ]
