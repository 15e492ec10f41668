#!/usr/bin/env bash
# tomec on a large EPUB: about 5 MB of text, the Markdown documentation under
# /usr/share/doc concatenated and made into an EPUB by pandoc (once; kept in
# build/bench-epub/). Measures the whole tomec run with time(1), then the
# reading and layout alone (build/epub_layout). Goal: the whole run under 2 s
# and 256 MB; the book is a large image.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
work=$build/bench-epub
epub=$work/docs.epub
command -v pandoc >/dev/null 2>&1 || {
  echo "epub_bench.sh: pandoc makes the EPUB; install it with: sudo apt-get install pandoc" >&2
  exit 1
}
mkdir -p "$work"
if [ ! -s "$epub" ]; then
  : > "$work/docs.md"
  while IFS= read -r -d '' file; do
    [ "$(stat -c %s "$work/docs.md")" -gt 5000000 ] && break
    printf '\n\n# %s\n\n' "${file#/usr/share/doc/}" >> "$work/docs.md"
    # Images would make pandoc fetch them from the network.
    zcat -f "$file" | sed -e 's/!\[/[/g' -e 's/<img[^>]*>//g' >> "$work/docs.md"
  done < <(find /usr/share/doc \( -name '*.md' -o -name '*.md.gz' \) -type f -print0 | sort -z)
  pandoc -f gfm "$work/docs.md" --metadata title="Documentation" -o "$epub"
fi
printf 'EPUB: %s bytes, of %s bytes of Markdown\n' "$(stat -c %s "$epub")" \
  "$(stat -c %s "$work/docs.md" 2>/dev/null || echo '?')"

status=0
/usr/bin/time -f '%e %M' -o "$work/time" "$build/tomec" "$epub" --image-only \
  -o "$work/docs.img" > "$work/out" 2> "$work/err" || status=$?
read -r seconds kilobytes < <(tail -n 1 "$work/time")
megabytes=$((kilobytes / 1024))
if [ "$status" -ne 0 ]; then
  grep -v warning "$work/err" >&2
  echo "epub_bench.sh: tomec failed (exit $status)" >&2
  exit 1
fi
echo "tomec, whole run: $seconds s, $megabytes MB peak; $(head -n 1 < "$work/out")"
"$build/epub_layout" "$epub"
awk -v s="$seconds" -v m="$megabytes" 'BEGIN { exit !(s < 2 && m < 256) }' || {
  echo "epub_bench.sh: past the goal of 2 s and 256 MB" >&2
  exit 1
}
