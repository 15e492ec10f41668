#!/usr/bin/env bash
# Fuzzes the reader for SECONDS, then the Markdown layout for a quarter of that:
# builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, writes a fresh seed corpus, and runs
# on it and on what earlier runs kept. Exits non-zero when a target fails,
# leaving the failing input in build-fuzz/fuzz-work/crashes/.
set -euo pipefail

if [ $# -ne 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh SECONDS" >&2
  exit 2
fi
seconds=$1
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
work=$build/fuzz-work

missing() {
  echo "fuzz.sh: $1; install it with: sudo apt-get install $2" >&2
  exit 1
}
command -v cmake >/dev/null 2>&1 || missing "cmake is not installed" cmake
command -v ninja >/dev/null 2>&1 || missing "ninja is not installed" ninja-build
command -v clang++ >/dev/null 2>&1 || missing "clang++ is not installed" clang
clang_major=$(clang++ -dumpversion | cut -d. -f1)
runtime_package=libclang-rt-$clang_major-dev

# libFuzzer and the sanitizer runtimes come in a package of their own.
mkdir -p "$work"
probe=$work/probe
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
  clang++ -x c++ -fsanitize=fuzzer,address,undefined -o "$probe" - >/dev/null 2>&1 ||
  missing "clang++ cannot link libFuzzer with the sanitizers" "$runtime_package"
rm -f "$probe"

if ! grep -q '^TOME_FUZZ:BOOL=ON$' "$build/CMakeCache.txt" 2>/dev/null; then
  cmake -S "$root" -B "$build" -G Ninja -DTOME_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target reader_fuzz fuzz_seeds markdown_fuzz

rm -rf "$work/seeds"
"$build/fuzz_seeds" "$work/seeds"
mkdir -p "$work/corpus" "$work/crashes"

# Run where no HELP.DOC lies, so that every run finds the same files. Slow
# inputs (a store without line ends is read whole for every row) get less time.
cd "$work"
status=0
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ASAN_OPTIONS=detect_stack_use_after_return=1 \
  "$build/reader_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=25 \
  -entropic_scale_per_exec_time=1 -print_final_stats=1 -artifact_prefix="$work/crashes/" \
  "$work/corpus" "$work/seeds" ||
  status=$?
if [ "$status" -ne 0 ]; then
  echo "fuzz.sh: the reader failed on an input (exit $status); it is in $work/crashes/" >&2
  echo "fuzz.sh: run it again with: $build/reader_fuzz $work/crashes/<file>" >&2
  exit 1
fi

# The Markdown layout, for a quarter of the time, from its own seeds.
mkdir -p "$work/markdown-corpus"
"$build/markdown_fuzz" -max_total_time=$((seconds / 4 + 1)) -max_len=8192 -timeout=25 \
  -print_final_stats=1 -artifact_prefix="$work/crashes/markdown-" "$work/markdown-corpus" \
  "$root/fuzz/markdown_seeds" || status=$?
if [ "$status" -ne 0 ]; then
  echo "fuzz.sh: the Markdown layout failed on an input (exit $status); it is in $work/crashes/" >&2
  echo "fuzz.sh: run it again with: $build/markdown_fuzz $work/crashes/<file>" >&2
  exit 1
fi
