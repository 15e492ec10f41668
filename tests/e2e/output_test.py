"""Sending text to a file and printing from the real reader in a real terminal:
the file it writes, the job a printer destination gets, the job a real print
spooler (a private CUPS scheduler) gets, and the printer that is not there."""

import fcntl
import os
import shutil
import tempfile
import time
import unittest

from cups_scheduler import CupsScheduler, free_port
from tmux_session import BoundReaderTest, TmuxSession, bind_test_reader

SPAN_QUESTION = " <W>hole manuscript, <S>ection, s<C>reen, or <M>arked text? (or Esc) S "
TYPE_QUESTION = " <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ? E "


def sectioned_line(i):
    part = "beginning" if i <= 100 else "middle" if i <= 200 else "end"
    return f"Line {i} of the {part}, " + "." * (i % 7 * 12) + "|"


def plain_job(lines, hp, length=66):
    """The job for lines without style codes, tabs or page marks."""
    out = b"\x1b&l%dP" % length if hp else b"\x1bC" + bytes([length])

    def header(page):
        return str(page).rjust(73).encode() + b"." + b"\r\n" * 6

    page, on_page = 1, 0
    out += header(page)
    for line in lines:
        if on_page == length - 12:
            out += b"\r\n" * 6 if hp else b"\x0c"
            page += 1
            out += header(page)
            on_page = 0
        out += line.encode() + b"\r\n"
        on_page += 1
    return out + b"\r\n" * (length - 6 - on_page)


def read(path):
    with open(path, "rb") as f:
        return f.read()


class OutputTest(BoundReaderTest):
    def setUp(self):
        super().setUp()
        self.tmp = tempfile.mkdtemp(prefix="tome-out-", dir="/tmp")
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def bottom(self):
        return self.row(25)

    def wait_bottom(self, start, what=None):
        self.wait_row_starts(25, start, what)

    def open_first_section(self):
        self.s.start_reader(reader=self.reader)
        self.s.wait_for_text("Select with arrow keys")
        self.s.keys("Enter")
        self.wait_row_starts(2, "Line 1 of the beginning", what="the first section")

    def answer_print_questions(self, printer_type, span):
        s = self.s
        s.keys("p")
        self.wait_bottom(TYPE_QUESTION, "the printer type question")
        s.keys(printer_type)
        self.wait_bottom(SPAN_QUESTION, "the span question")
        s.keys(span)
        self.wait_bottom(" Printing page length: 66 ", "the page length prompt")
        s.keys("Enter")
        self.wait_bottom(" Pause after each page ? (Y/N) N ", "the pause question")
        s.keys("Enter")
        self.wait_bottom(" Use alternative line drawing characters ? (Y/N) N ",
                         "the line drawing question")
        s.keys("Enter")


class SendToFile(OutputTest):
    def test_t_writes_the_section_and_asks_before_overwriting(self):
        s = self.s
        out = os.path.join(self.tmp, "part1.txt")
        self.open_first_section()
        s.keys("t")
        self.wait_bottom(SPAN_QUESTION)
        self.assertEqual(self.bottom(), SPAN_QUESTION.ljust(80))
        s.keys("s")
        self.wait_bottom(" Filename to send to: ", "the name prompt")
        s.keys("-l", out)
        s.keys("Enter")
        self.wait_bottom(" L:", "the status row after sending")
        expected = b"\n\n" + b"".join(sectioned_line(i).encode() + b"\n" for i in range(1, 101))
        self.assertEqual(read(out), expected)

        # The name is offered again; the file exists now.
        s.keys("t", "w")
        self.wait_bottom(" Filename to send to: " + out, "the name offered again")
        s.keys("Enter")
        self.wait_bottom(" File already exists, Overwrite? (Y/N) Y ", "the overwrite question")
        s.keys("n")
        self.wait_bottom(" L:", "the status row after no")
        self.assertEqual(read(out), expected)
        s.keys("q")
        self.assertEqual(s.exit_code(), 0)


class SendToAFifo(OutputTest):
    def test_a_fifo_whose_reader_goes_away_is_a_write_error(self):
        fifo = os.path.join(self.tmp, "fifo")
        os.mkfifo(fifo)
        fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        fcntl.fcntl(fd, fcntl.F_SETPIPE_SZ, 4096)
        s = self.s
        self.open_first_section()
        s.keys("t", "w")
        self.wait_bottom(" Filename to send to: ", "the name prompt")
        s.keys("-l", fifo)
        s.keys("Enter")
        self.wait_bottom(" File already exists, Overwrite? (Y/N) Y ", "the overwrite question")
        s.keys("y")
        self.wait_bottom(" . . . sending text to ", "the wait for the full FIFO")
        # No reader any more: the next write would raise SIGPIPE.
        os.close(fd)
        self.wait_bottom("  File write error.  Press any key.  ", "the write error")
        s.keys("x")
        self.wait_bottom(" L:", "the status row after the message")
        s.keys("q")
        self.assertEqual(s.exit_code(), 0)


class SendGlyphsToFile(OutputTest):
    BOOK = "sample"

    def send_screen(self, out, env):
        s = TmuxSession(env=env)
        self.addCleanup(s.close)
        s.start_reader(reader=self.reader)
        s.wait_for_text("Welcome to tome")
        s.keys("t", "c")
        s.wait_for_text("Filename to send to:")
        s.keys("-l", out)
        s.keys("Enter")
        s.wait_for_row(25, lambda r: r.startswith(" L:"), what="the status row after sending")
        s.keys("q")
        self.assertEqual(s.exit_code(), 0)
        return read(out)

    def test_t_writes_utf8_with_lf_and_with_tome_text_dos_the_classic_bytes(self):
        utf8 = self.send_screen(os.path.join(self.tmp, "utf8.txt"), {})
        dos = self.send_screen(os.path.join(self.tmp, "dos.txt"), {"TOME_TEXT": "dos"})
        text = utf8.decode("utf-8")
        self.assertNotIn("\r", text)
        self.assertIn("  ╔═════", text)
        self.assertIn("draws its own box: ┌───┐ │ └───┘\n", text)
        self.assertIn("café, naïve, ¿qué?", text)
        self.assertIn(b"box: \xda\xc4\xc4\xc4\xbf \xb3 \xc0\xc4\xc4\xc4\xd9\r\n", dos)
        self.assertIn(b"caf\x82, na\x8bve, \xa8qu\x82?", dos)
        self.assertEqual(dos.count(b"\n"), dos.count(b"\r\n"))
        # The same text, byte for byte, as Python's own code page 437 reads it.
        self.assertEqual(dos.decode("cp437").replace("\r\n", "\n"), text)


class PrintToDestinations(OutputTest):
    def test_p_with_a_file_destination_writes_the_job(self):
        job = os.path.join(self.tmp, "job.prn")
        self.s.env["TOME_PRINTER"] = job
        self.open_first_section()
        self.answer_print_questions("h", "s")
        self.wait_bottom(" L:", "the status row after printing")
        self.assertEqual(read(job), plain_job([sectioned_line(i) for i in range(1, 101)], hp=True))
        self.s.keys("q")
        self.assertEqual(self.s.exit_code(), 0)

    def test_p_with_an_unusable_destination_says_printer_not_ready(self):
        self.s.env["TOME_PRINTER"] = os.path.join(self.tmp, "no-such-folder", "lp0")
        self.open_first_section()
        self.s.keys("p")
        self.wait_bottom("  Printer not ready.  Press any key.  ", "the message")
        self.s.keys("x")
        self.wait_bottom(" L:", "the status row after the message")
        self.assertFalse(os.path.exists(os.path.join(self.tmp, "no-such-folder")))
        self.s.keys("q")
        self.assertEqual(self.s.exit_code(), 0)


class PrintThroughCups(unittest.TestCase):
    """P with TOME_PRINTER unset goes to lp, and through a CUPS scheduler to its
    default queue: the job equals the one a file destination gets."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.reader = bind_test_reader("sample", cls.dir.name)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def answer_questions(self, env, unset=()):
        s = TmuxSession(env=env)
        self.addCleanup(s.close)
        if unset:
            s.send_line("unset " + " ".join(unset))
        s.start_reader(reader=self.reader)
        s.wait_for_text("Welcome to tome")
        s.keys("p")
        s.wait_for_text(TYPE_QUESTION.strip())
        s.keys("e")
        s.wait_for_text(SPAN_QUESTION.strip())
        s.keys("w")
        s.wait_for_text("Printing page length: 66")
        s.keys("Enter")
        s.wait_for_text("Pause after each page ? (Y/N) N")
        s.keys("Enter")
        s.wait_for_text("Use alternative line drawing characters ? (Y/N) N")
        s.keys("Enter")
        return s

    def print_whole_book(self, env, unset=()):
        s = self.answer_questions(env, unset)
        s.wait_for_row(25, lambda r: r.startswith(" L:"), timeout=20,
                       what="the status row after printing")
        screen = s.screen()
        s.keys("q")
        self.assertEqual(s.exit_code(), 0)
        return screen

    def test_a_job_through_cups_equals_the_file_job(self):
        job = os.path.join(self.dir.name, "job.prn")
        self.print_whole_book({"TOME_PRINTER": job})
        file_job = read(job)
        self.assertTrue(file_job.startswith(b"\x1bCB"), file_job[:20])
        self.assertIn(b"\x1b-\x00", file_job)

        cups = CupsScheduler()
        self.addCleanup(cups.stop)
        try:
            cups.start()
        except RuntimeError as e:
            self.fail(f"the CUPS scheduler did not start: {e}")
        self.assertIsNotNone(shutil.which("lp"), "lp (Debian package cups-client) is not on PATH")
        # A home of its own: no lpoptions of the user's name another default printer.
        home = os.path.join(self.dir.name, "home")
        os.makedirs(home, exist_ok=True)
        screen = self.print_whole_book({"CUPS_SERVER": cups.server, "HOME": home},
                                       unset=("TOME_PRINTER", "LPDEST", "PRINTER"))
        self.assertNotIn("request id", screen, "what lp says stays off the screen")
        self.assertNotIn("Printer error", screen)
        [spooled] = cups.wait_for_jobs(1)
        self.assertEqual(spooled, file_job)
        time.sleep(0.2)
        self.assertEqual(len([n for n in os.listdir(cups.jobs) if n.endswith(".prn")]), 1,
                         "one print command, one job")

    def test_lp_without_a_default_destination_says_why(self):
        self.assertIsNotNone(shutil.which("lp"), "lp (Debian package cups-client) is not on PATH")
        # No scheduler answers there, and no lpoptions of the user's name a printer.
        home = os.path.join(self.dir.name, "home")
        os.makedirs(home, exist_ok=True)
        env = {"CUPS_SERVER": f"127.0.0.1:{free_port()}", "HOME": home}
        s = self.answer_questions(env, unset=("TOME_PRINTER", "LPDEST", "PRINTER"))
        message = "  Printer not ready: lp: Error - No default destination.  Press any key.  "
        s.wait_for_row(25, lambda r: r.startswith(message), timeout=20, what="the message")
        s.keys("x")
        s.wait_for_row(25, lambda r: r.startswith(" L:"), what="the status row after the message")
        s.keys("q")
        self.assertEqual(s.exit_code(), 0)


if __name__ == "__main__":
    unittest.main()
