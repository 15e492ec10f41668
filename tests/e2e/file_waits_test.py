"""Files that could make the real reader wait for ever: a FIFO that nobody
reads or that stops reading, as the T command's file, and a FIFO as HELP.DOC."""

import fcntl
import os
import shutil
import signal
import tempfile
import unittest

from tmux_session import BoundReaderTest

SPAN_QUESTION = " <W>hole manuscript, <S>ection, s<C>reen, or <M>arked text? (or Esc) S "


class FileWaits(BoundReaderTest):
    def setUp(self):
        super().setUp()
        self.tmp = tempfile.mkdtemp(prefix="tome-waits-", dir="/tmp")
        self.addCleanup(shutil.rmtree, self.tmp, True)
        self.fifo = os.path.join(self.tmp, "fifo")
        os.mkfifo(self.fifo)
        self.s.send_line(f"cd {self.tmp}")

    def bottom(self, start, what):
        self.s.wait_for_row(25, lambda r: r.startswith(start), what=what)

    def open_first_section(self):
        self.s.start_reader(reader=self.reader)
        self.s.wait_for_text("Select with arrow keys")
        self.s.keys("Enter")
        self.s.wait_for_row(2, lambda r: r.startswith("Line 1 of the beginning"),
                            what="the first section")

    def send_whole_book_to_the_fifo(self):
        s = self.s
        s.keys("t")
        self.bottom(SPAN_QUESTION, "the span question")
        s.keys("w")
        self.bottom(" Filename to send to: ", "the name prompt")
        s.keys("-l", "fifo")
        s.keys("Enter")
        self.bottom(" File already exists, Overwrite? (Y/N) Y ", "the overwrite question")
        s.keys("y")

    def reader_that_never_reads(self):
        """The FIFO held open for reading, taking one page of the book's 20 KB."""
        fd = os.open(self.fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, fd)
        fcntl.fcntl(fd, fcntl.F_SETPIPE_SZ, 4096)
        return fd

    def test_a_fifo_without_a_reader_cannot_be_created(self):
        self.open_first_section()
        self.send_whole_book_to_the_fifo()
        self.bottom("  Cannot create fifo.  Press any key.  ", "the message")
        self.s.keys("x")
        self.bottom(" L:", "the status row")
        self.s.keys("q")
        self.assertEqual(self.s.exit_code(), 0)

    def test_esc_ends_the_wait_for_a_fifo_that_stops_reading(self):
        fd = self.reader_that_never_reads()
        self.open_first_section()
        self.send_whole_book_to_the_fifo()
        self.bottom(" . . . sending text to FIFO ", "the sending line")
        self.s.keys("Escape")
        self.bottom(" L:", "the status row after Esc")
        self.assertEqual(len(os.read(fd, 1 << 16)), 4096)
        self.assertTrue(os.path.exists(self.fifo))
        self.s.keys("q")
        self.assertEqual(self.s.exit_code(), 0)

    def test_a_signal_ends_the_wait_and_restores_the_terminal(self):
        self.reader_that_never_reads()
        self.open_first_section()
        self.send_whole_book_to_the_fifo()
        self.bottom(" . . . sending text to FIFO ", "the sending line")
        os.kill(self.s.reader_pid(self.reader), signal.SIGTERM)
        self.assertEqual(self.s.exit_code(), 255)
        self.assertEqual(self.s.pane("#{alternate_on}"), "0")
        screen = self.s.screen()
        self.assertIn("BEFORE-THE-READER", screen)
        self.assertIn("^C", screen)

    def test_a_help_doc_that_has_become_a_fifo_is_passed_over(self):
        help_doc = os.path.join(self.tmp, "HELP.DOC")
        with open(help_doc, "wb") as f:
            f.write(b"Keys: what they do\r\n")
        self.open_first_section()
        # There at start; a FIFO when help is asked for, which is looked for
        # then: the reader's own help shows, and nothing waits for a writer.
        os.remove(help_doc)
        os.mkfifo(help_doc)
        self.s.keys("h")
        self.s.wait_for_row(3, lambda r: "Up, Down, Space:" in r, what="the reader's own help")
        self.s.keys("x")
        self.bottom(" L:", "the status row")
        self.s.keys("q")
        self.assertEqual(self.s.exit_code(), 0)


if __name__ == "__main__":
    unittest.main()
