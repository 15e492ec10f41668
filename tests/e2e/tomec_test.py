"""tomec as an author uses it: previewing a book, and what a stripped reader says."""

import os
import shutil
import subprocess
import tempfile
import unittest

from tmux_session import BUILD, TmuxSession

TOMEC = os.path.abspath(os.path.join(BUILD, "tomec"))
UNBOUND = os.path.abspath(os.path.join(BUILD, "tome_unbound"))


class Preview(unittest.TestCase):
    def test_run_shows_the_book_at_once_and_leaves_nothing_behind(self):
        with tempfile.TemporaryDirectory() as work:
            tmp = os.path.join(work, "tmp")
            os.mkdir(tmp)
            source = os.path.join(work, "draft.txt")
            with open(source, "w") as f:
                f.write(".title Draft\nA draft with “quotes” — and a dash.\n")
            before = sorted(os.listdir(work))
            s = TmuxSession(env={"TMPDIR": tmp})
            self.addCleanup(s.close)
            s.start_reader(source, "--run", "--substitute", "--reader", UNBOUND, reader=TOMEC)
            s.wait_for_text('A draft with "quotes" -- and a dash.')
            self.assertEqual(os.listdir(tmp), [], "the reader's file went as it started")
            s.keys("q")
            self.assertEqual(s.exit_code(), 0)
            self.assertEqual(sorted(os.listdir(work)), before)

    def test_run_ends_as_the_reader_does_and_a_bad_source_starts_nothing(self):
        with tempfile.TemporaryDirectory() as work:
            source = os.path.join(work, "bad.txt")
            with open(source, "w") as f:
                f.write("5 €\n")
            out = subprocess.run([TOMEC, source, "--run", "--reader", UNBOUND],
                                 capture_output=True, timeout=10)
            self.assertEqual(out.returncode, 1)
            self.assertIn(b"--substitute", out.stderr)
            self.assertEqual(out.stdout, b"")

            # Without a terminal the reader refuses to start, and tomec says what it said.
            with open(source, "w") as f:
                f.write("fine\n")
            out = subprocess.run([TOMEC, source, "--run", "--reader", UNBOUND],
                                 capture_output=True, timeout=10, stdin=subprocess.DEVNULL)
            self.assertEqual(out.returncode, 1)
            self.assertIn(b"tome: standard output must be a terminal", out.stderr)
            self.assertEqual(os.listdir(work), ["bad.txt"])


class StrippedReader(unittest.TestCase):
    def test_a_stripped_reader_says_that_stripping_removed_its_book(self):
        with tempfile.TemporaryDirectory() as work:
            reader = os.path.join(work, "book")
            shutil.copy(os.path.join(BUILD, "tome"), reader)
            subprocess.run(["strip", reader], check=True)
            out = subprocess.run([reader], capture_output=True, timeout=10, stdin=subprocess.DEVNULL)
            self.assertEqual(out.returncode, 1)
            self.assertIn(b"stripping a reader removes its book", out.stderr)
            self.assertIn(b"tomec SOURCE -o READER", out.stderr)
            self.assertEqual(out.stdout, b"")
            # tomec binds to the stripped program again, which is still a reader.
            image = os.path.join(work, "book.img")
            subprocess.run([TOMEC, os.path.join(os.path.dirname(__file__), "..", "..", "books", "guide", "guide.txt"),
                            "--image-only", "-o", image], check=True, capture_output=True)
            subprocess.run([TOMEC, "--bind", image, "--reader", reader, "-o", reader + "2"],
                           check=True, capture_output=True)
            self.assertEqual(os.path.getsize(reader + "2"),
                             os.path.getsize(reader) + os.path.getsize(image) + 16)


if __name__ == "__main__":
    unittest.main()
