#!/usr/bin/env bash
# Fuzzes for SECONDS in all, split between seven targets: the reader on book
# images and key scripts, the terminal frame against a model terminal (about
# a third each), tomec's Markdown layout and the reader's start-up on damaged
# programs and trailers (a sixth each), and tomec's HTML and EPUB reading and
# the backend's terminfo entries and parameterized strings and the reader's
# regular expressions against RE2 (a twelfth each, from the reader's share).
# Builds them
# with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-fuzz/, writes a fresh seed corpus for the reader, and runs each on what
# earlier runs kept. Exits non-zero when a target fails, leaving the failing
# input in build-fuzz/fuzz-work/crashes/.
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
cmake --build "$build" --target reader_fuzz frame_fuzz markdown_fuzz startup_fuzz html_fuzz \
  terminfo_fuzz regex_fuzz fuzz_seeds

rm -rf "$work/seeds" "$work/startup-seeds"
"$build/fuzz_seeds" "$work/seeds" "$work/startup-seeds"
mkdir -p "$work/corpus" "$work/crashes"

mkdir -p "$work/frame-corpus" "$work/markdown-corpus" "$work/startup-corpus" "$work/html-corpus" \
  "$work/terminfo-corpus" "$work/terminfo-seeds" "$work/regex-corpus"
# Entries of both of tic's formats, with extended capabilities and without.
for entry in x/xterm-256color t/tmux-256color s/screen l/linux v/vt100; do
  if [ -f "/lib/terminfo/$entry" ]; then cp "/lib/terminfo/$entry" "$work/terminfo-seeds/"; fi
done
markdown_seconds=$((seconds / 6 + 1))
startup_seconds=$((seconds / 6 + 1))
frame_seconds=$(((seconds - markdown_seconds - startup_seconds) / 2))
html_seconds=$((seconds / 12 + 1))
terminfo_seconds=$((seconds / 12 + 1))
regex_seconds=$((seconds / 12 + 1))
reader_seconds=$((seconds - markdown_seconds - startup_seconds - frame_seconds - html_seconds -
  terminfo_seconds - regex_seconds))

# Runs a target with its log in fuzz-work/; says in one line what it did, and
# shows the log's end when it failed.
run_target() {
  local target=$1
  shift
  local log=$work/$target.log status=0
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ASAN_OPTIONS=detect_stack_use_after_return=1 \
    "$build/$target" -timeout=25 -print_final_stats=1 "$@" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log" >&2
    echo "fuzz.sh: $target failed on an input (exit $status); it is in $work/crashes/" >&2
    echo "fuzz.sh: run it again with: $build/$target $work/crashes/<file>" >&2
    exit 1
  fi
  local runs rate cov
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  echo "fuzz.sh: $target: ${runs:-?} inputs, ${rate:-?} a second, coverage ${cov:-?}, no finding"
}

# Run where no HELP.DOC lies, so that every run finds the same files. Slow
# inputs (a store without line ends is read whole for every row) get less time.
cd "$work"
run_target reader_fuzz -max_total_time="$reader_seconds" -max_len=4096 \
  -entropic_scale_per_exec_time=1 -artifact_prefix="$work/crashes/" "$work/corpus" "$work/seeds"
run_target frame_fuzz -max_total_time="$frame_seconds" -max_len=2048 \
  -artifact_prefix="$work/crashes/frame-" "$work/frame-corpus"
run_target markdown_fuzz -max_total_time="$markdown_seconds" -max_len=8192 \
  -artifact_prefix="$work/crashes/markdown-" "$work/markdown-corpus" "$root/fuzz/markdown_seeds"
# Inputs carry a program's headers; a reader's image is added by the target.
run_target startup_fuzz -max_total_time="$startup_seconds" -max_len=4096 \
  -artifact_prefix="$work/crashes/startup-" "$work/startup-corpus" "$work/startup-seeds"
run_target html_fuzz -max_total_time="$html_seconds" -max_len=8192 \
  -artifact_prefix="$work/crashes/html-" "$work/html-corpus" "$root/fuzz/html_seeds"
run_target terminfo_fuzz -max_total_time="$terminfo_seconds" -max_len=8192 \
  -artifact_prefix="$work/crashes/terminfo-" "$work/terminfo-corpus" "$work/terminfo-seeds"
# A pattern, a line end, and the line it is matched against.
run_target regex_fuzz -max_total_time="$regex_seconds" -max_len=600 \
  -artifact_prefix="$work/crashes/regex-" "$work/regex-corpus" "$root/fuzz/regex_seeds"
