#!/usr/bin/env bash
# All benchmarks: CPU time in-process, then what the terminal receives.
set -euo pipefail
cd "$(dirname "$0")/.."
build/tome_bench
python3 bench/terminal_bench.py --build build
python3 bench/program_start_bench.py --build build
python3 bench/kept_place_start.py --build build
python3 bench/large_books.py /tmp/tome-large-books --build build
python3 bench/large_reader.py --build build
bench/markdown_corpus.sh
python3 bench/any_file_bench.py --build build

# EPUB and HTML books, when pandoc is there to make the EPUB.
if command -v pandoc >/dev/null 2>&1; then bench/epub_bench.sh; fi
