#!/usr/bin/env python3
"""The benchmark texts and books of large books, and tomec measured on them.

The texts are this machine's documentation: the plain texts and the Markdown
under /usr/share/doc (compressed ones read uncompressed), in the order of
their paths, concatenated and cycled to the size, cut at a line's end. Lines
a source would read as directives or program lines ("[X") are left out, so
that the text is a plain book source as it stands; characters that code page 437 lacks are replaced
as tomec --substitute replaces them.

The book's source is the same text with a section before each document, its
menu entry the document's path under /usr/share/doc: text-SIZE.txt holds the
book's lines exactly (for grep and less), source-SIZE.txt the source tomec
compiles.

Usage:
  python3 bench/large_books.py FOLDER [--build BUILD] [--sizes 1M,100M,1G]
      makes FOLDER/text-SIZE.txt, FOLDER/source-SIZE.txt and the book
      FOLDER/book-SIZE (a tome reader carrying it) for each size, then
      measures tomec: its throughput and peak
      memory on the 100 MB text, and the packing of the 1 MB text against the
      classic book of its first 200 KB.
  python3 bench/large_books.py make FOLDER SIZE [--build BUILD]
      makes (or keeps, when it is there) the text and the book for one size
      and prints the book's path: the reader's benchmark calls this, or
      book_for(folder, size, build) from Python.

BUILD is the build folder holding tomec and tome (default: build). SIZE is a
number of bytes with an optional K, M or G (powers of 1000: 1M is 1,000,000).
"""

import gzip
import os
import re
import subprocess
import sys
import tempfile

DOC = "/usr/share/doc"
DIRECTIVE = re.compile(rb"^(\.[a-z-]+( |$)|\[X)")
PLAIN = re.compile(r"(README|NEWS|CHANGES|changelog|copyright|AUTHORS|THANKS|TODO|"
                   r"\.txt|\.md|\.markdown)(\.gz)?$", re.IGNORECASE)


def parse_size(text):
    units = {"K": 10**3, "M": 10**6, "G": 10**9}
    if text[-1].upper() in units:
        return int(float(text[:-1]) * units[text[-1].upper()])
    return int(text)


def documents():
    """The documentation's texts, each as its path and bytes of UTF-8 lines."""
    for root, dirs, files in os.walk(DOC):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            if not PLAIN.search(name) or os.path.islink(path):
                continue
            try:
                data = gzip.open(path).read() if name.endswith(".gz") else open(path, "rb").read()
                text = data.decode("utf-8")
            except (OSError, UnicodeDecodeError, EOFError):
                continue
            # A control character would be an error in a source; such a file is no text.
            if any(ord(c) < 32 and c not in "\t\n\f" or c == "\x7f" for c in text):
                continue
            yield os.path.relpath(path, DOC), text.replace("\r\n", "\n").encode("utf-8")


def corpus():
    """The documents once, directive-shaped lines left out, as (name, text)."""
    docs = []
    for name, doc in documents():
        lines = [l for l in doc.split(b"\n") if not DIRECTIVE.match(l)]
        while lines and not lines[-1]:
            lines.pop()
        if lines:
            docs.append((name.encode("utf-8"), b"\n".join(lines) + b"\n"))
    return docs


def make_text(folder, size):
    """The text of this size and the source made of it; the text's path."""
    path = os.path.join(folder, "text-%s.txt" % size_name(size))
    source = os.path.join(folder, "source-%s.txt" % size_name(size))
    if os.path.exists(path) and os.path.getsize(path) == size and os.path.exists(source):
        return path
    docs = corpus()
    with open(path + ".part", "wb") as out, open(source + ".part", "wb") as src:
        written = 0
        while written < size:
            for name, text in docs:
                piece = text[:size - written]
                if written + len(piece) == size and not piece.endswith(b"\n"):
                    piece = piece[:piece.rfind(b"\n") + 1] if b"\n" in piece else b""
                    piece += b"x" * (size - written - len(piece) - 1) + b"\n"
                out.write(piece)
                src.write(b".section " + name + b"\n" + piece)
                written += len(piece)
                if written == size:
                    break
    os.replace(path + ".part", path)
    os.replace(source + ".part", source)
    return path


def size_name(size):
    for unit, n in (("G", 10**9), ("M", 10**6), ("K", 10**3)):
        if size >= n and size % n == 0:
            return "%d%s" % (size // n, unit)
    return str(size)


def tomec(build, args, timed=False):
    command = [os.path.join(build, "tomec")] + args
    if timed:
        command = ["/usr/bin/time", "-v"] + command
    run = subprocess.run(command, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("tomec failed: %s\n%s" % (" ".join(args), run.stderr[-2000:]))
    return run


def book_for(folder, size, build="build"):
    """The book (a reader carrying it) of the benchmark text of this size."""
    os.makedirs(folder, exist_ok=True)
    text = make_text(folder, size)
    source = os.path.join(folder, "source-%s.txt" % size_name(size))
    book = os.path.join(folder, "book-%s" % size_name(size))
    if not os.path.exists(book) or os.path.getmtime(book) < os.path.getmtime(source):
        tomec(build, [source, "--substitute", "-o", book,
                      "--reader", os.path.join(build, "tome")])
    return book


def packed(report):
    """The text lines' packing from tomec's report, as a percentage of their size."""
    m = re.search(r"text lines: (\d+) bytes as written, (\d+) packed", report)
    return 100.0 * int(m.group(2)) / int(m.group(1))


def measure(folder, build, sizes):
    texts = {size: make_text(folder, size) for size in sizes}
    sources = {size: os.path.join(folder, "source-%s.txt" % size_name(size)) for size in sizes}
    reader = os.path.join(build, "tome")
    for size in sizes:
        book_for(folder, size, build)
        print("book-%s: %d bytes" % (size_name(size),
                                    os.path.getsize(os.path.join(folder, "book-" + size_name(size)))))
    if 10**8 in texts:
        out = os.path.join(folder, "timed-book")
        run = tomec(build, [sources[10**8], "--substitute", "-o", out, "--reader", reader], True)
        elapsed = re.search(r"Elapsed \(wall clock\) time.*: (?:(\d+):)?(\d+):([\d.]+)", run.stderr)
        seconds = (int(elapsed.group(1) or 0) * 3600 + int(elapsed.group(2)) * 60 +
                   float(elapsed.group(3)))
        peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", run.stderr).group(1))
        size = os.path.getsize(sources[10**8])
        print("tomec on the 100 MB source (%d bytes): %.2f s, %.1f MB/s, peak memory %.1f MB "
              "(%.2f x the source)" % (size, seconds, size / 1e6 / seconds, peak * 1024 / 1e6,
                                       peak * 1024 / size))
        os.unlink(out)
    if 10**6 in texts:
        with tempfile.TemporaryDirectory() as tmp:
            first = os.path.join(tmp, "first-200K.txt")
            with open(texts[10**6], "rb") as f:
                head = f.read(200_000)
            with open(first, "wb") as f:
                f.write(head[:head.rfind(b"\n") + 1])
            whole = tomec(build, [texts[10**6], "--substitute", "--image-only", "-o",
                                  os.path.join(tmp, "whole")]).stdout
            classic = tomec(build, [first, "--substitute", "--image-only", "-o",
                                    os.path.join(tmp, "classic")]).stdout
            forced = tomec(build, [first, "--substitute", "--large", "--image-only", "-o",
                                   os.path.join(tmp, "large")]).stdout
            kind = "large" if "as a large image" in classic else "classic"
            print("packing of text lines: 1 MB text (large image) %.1f%%; its first 200 KB as "
                  "the %s image %.1f%%, as a large image %.1f%%"
                  % (packed(whole), kind, packed(classic), packed(forced)))


def main(argv):
    build = "build"
    if "--build" in argv:
        i = argv.index("--build")
        build = argv[i + 1]
        del argv[i:i + 2]
    sizes = [10**6, 10**8, 10**9]
    if "--sizes" in argv:
        i = argv.index("--sizes")
        sizes = [parse_size(s) for s in argv[i + 1].split(",")]
        del argv[i:i + 2]
    if len(argv) == 3 and argv[0] == "make":
        print(book_for(argv[1], parse_size(argv[2]), build))
    elif len(argv) == 1:
        os.makedirs(argv[0], exist_ok=True)
        measure(argv[0], build, sizes)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
