#!/usr/bin/env bash
# Runs every test in BUILD (default build/): the unit and end-to-end tests under
# ctest; then builds BUILD-clang with the other compiler in Release and runs its
# unit tests; then a fuzz run of FUZZ_SECONDS (default 45) whose output goes to
# BUILD/fuzz.log. Ends with one line that says what passed; exits non-zero when
# anything failed.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
fuzz_seconds=${2:-45}
fuzz_log=$build/fuzz.log
total=0
failed=0

# Runs ctest in DIR with its output also in LOG, and adds what ran and what
# failed to the totals, from ctest's own verdict ("100% tests passed, 0 tests
# failed out of 230").
run_ctest() {
  local dir=$1 log=$2
  shift 2
  (cd "$dir" && ctest --output-on-failure -j2 "$@") 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]} verdict ran failed_here
  verdict=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$verdict" ]; then
    echo "ctest in $dir ended (exit $status) without a verdict; see $log"
    total=$((total + 1))
    failed=$((failed + 1))
    return
  fi
  ran=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$verdict")
  failed_here=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$verdict")
  # ctest failed without a failing test (a test it could not list, say).
  if [ "$status" -ne 0 ] && [ "$failed_here" -eq 0 ]; then failed_here=1; fi
  total=$((total + ran))
  failed=$((failed + failed_here))
}

# The xterm.js that an end-to-end test replays the reader's output in, at the
# version its package-lock.json pins; the test installs it itself when missing.
"$root/tests/xterm/install.sh" "$build" || echo "installing xterm.js into $build/xterm failed"

run_ctest "$build" "$build/ctest.log"

# The other compiler, in Release: the unit tests (the end-to-end ones drive the
# first build's binaries).
clang_build=$build-clang
clang_log=$build/clang-build.log
if cmake -S "$root" -B "$clang_build" -G Ninja -DTOME_WERROR=ON -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Release >"$clang_log" 2>&1 && cmake --build "$clang_build" >>"$clang_log" 2>&1; then
  run_ctest "$clang_build" "$clang_build/ctest.log" -E '^e2e$'
else
  tail -n 20 "$clang_log"
  echo "the clang++ Release build failed; its output is in $clang_log"
  total=$((total + 1))
  failed=$((failed + 1))
fi

echo "fuzzing for $fuzz_seconds s; its output goes to $fuzz_log"
total=$((total + 1))
if ! "$root/scripts/fuzz.sh" "$fuzz_seconds" >"$fuzz_log" 2>&1; then
  failed=$((failed + 1))
  tail -n 5 "$fuzz_log"
  echo "the fuzz run failed; its whole output is in $fuzz_log"
fi

# The verdict alone on the last line, in the form CI reads.
echo "counted: ctest with g++, ctest with clang++ in Release, and the fuzz run"
echo "tests: $((total - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
