#!/usr/bin/env bash
# Compiles every Markdown file under a folder (default /usr/share/doc, gzip-
# compressed ones too) and fails if any is refused for a reason other than
# being too large for a book. Prints the counts and the time taken.
set -euo pipefail
cd "$(dirname "$0")/.."
tomec=$PWD/build/tomec
root=${1:-/usr/share/doc}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
total=0 made=0 large=0 failed=0
start=$(date +%s%N)
while IFS= read -r -d '' file; do
  total=$((total + 1))
  zcat -f "$file" > "$work/in.md"
  if "$tomec" "$work/in.md" --image-only -o "$work/out.img" > /dev/null 2> "$work/err"; then
    made=$((made + 1))
  elif grep -q -e "at most 16800 lines" -e "the book is full" -e "text stores are full" -e "the book does not fit" "$work/err"; then
    large=$((large + 1))
  else
    failed=$((failed + 1))
    echo "refused: $file" >&2
    sed "s|^$work/in.md|$file|" "$work/err" | grep -v warning >&2
  fi
done < <(find "$root" \( -name '*.md' -o -name '*.md.gz' -o -name '*.markdown' \
  -o -name '*.markdown.gz' \) -type f -print0)
end=$(date +%s%N)
printf 'markdown corpus %s: %d files, %d books made, %d too large, %d refused otherwise, %d ms\n' \
  "$root" "$total" "$made" "$large" "$failed" "$(((end - start) / 1000000))"
[ "$failed" -eq 0 ]
