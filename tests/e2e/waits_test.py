"""Waits with a way out, in the real reader in a real terminal: a printer that
takes nothing, a print command that runs on, a program stopped with Ctrl+Z
under an interactive bash, and the end after a damaged swap file."""

import fcntl
import os
import signal
import stat
import subprocess
import tempfile
import time
import unittest

from tmux_session import BoundReaderTest, TmuxSession, compile_reader

TYPE_QUESTION = " <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ? E "
PRINTING = "  PRINTING (press Esc to cancel)  "
WAITING = " Waiting for the print command to end; Esc stops it "
PROMPT = "Press any key to return to text viewer"
# A sleep no other test runs, so that it can be found by its command line.
SLEEP = "sleep 7313"


def pids_of(command_line):
    out = subprocess.run(["pgrep", "-f", "-x", command_line], capture_output=True,
                         text=True).stdout
    return [int(p) for p in out.split()]


def process_state(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def at_prompt(screen):
    return screen.rstrip().endswith(("$", "#"))


def wait_until(test, what, timeout=5.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if test():
            return
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


class PrinterWaits(BoundReaderTest):
    def setUp(self):
        super().setUp()
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def bottom_starts(self, start, what=None, timeout=5.0):
        self.wait_row_starts(25, start, what, timeout)

    def start_on_page(self):
        self.s.start_reader(reader=self.reader)
        self.s.wait_for_text("Select with arrow keys")
        self.s.keys("Enter")
        self.wait_row_starts(2, "Line 1 of the beginning", what="the first section")

    def print_whole_book(self):
        s = self.s
        s.keys("p")
        self.bottom_starts(TYPE_QUESTION, "the printer type question")
        for key, question in (("e", " <W>hole"), ("w", " Printing page length: 66 "),
                              ("Enter", " Pause after each page"),
                              ("Enter", " Use alternative line drawing")):
            s.keys(key)
            self.bottom_starts(question)
        s.keys("Enter")

    def ends_by_sigterm(self):
        os.kill(self.s.reader_pid(self.reader), signal.SIGTERM)
        self.assertEqual(self.s.exit_code(), 255)
        self.assertEqual(self.s.pane("#{alternate_on}"), "0", "the terminal's own screen is back")
        self.assertIn("^C", self.s.screen())

    def test_a_fifo_without_a_reader_is_not_ready(self):
        fifo = os.path.join(self.tmp.name, "lp0")
        os.mkfifo(fifo)
        self.s.env["TOME_PRINTER"] = fifo
        self.start_on_page()
        self.s.keys("p")
        self.bottom_starts("  Printer not ready.  Press any key.  ", "the message")
        self.s.keys("x")
        self.bottom_starts(" L:", "the status row")
        self.s.keys("q")
        self.assertEqual(self.s.exit_code(), 0)

    def test_a_fifo_nobody_reads_waits_until_esc_or_a_signal(self):
        fifo = os.path.join(self.tmp.name, "lp0")
        os.mkfifo(fifo)
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        # Smaller than the job, so that the job fills it.
        capacity = fcntl.fcntl(reader, fcntl.F_SETPIPE_SZ, 4096)
        self.s.env["TOME_PRINTER"] = fifo
        self.start_on_page()
        self.print_whole_book()
        self.bottom_starts(PRINTING, "the printing notice")
        time.sleep(0.5)
        self.assertTrue(self.row(25).startswith(PRINTING), "still waiting for the FIFO")
        self.s.keys("Escape")
        self.bottom_starts(" L:", "the status row after Esc")
        self.assertNotIn("Printer error", self.s.screen())
        # What the FIFO took, and then the end of the job.
        self.assertEqual(len(os.read(reader, capacity + 1)), capacity)
        self.assertEqual(os.read(reader, 1), b"")
        self.s.keys("Down")
        self.wait_row_starts(2, "Line 2 of the beginning", what="the reader going on")

        # Full again, and this time the reader is sent SIGTERM.
        self.print_whole_book()
        self.bottom_starts(PRINTING, "the printing notice")
        self.ends_by_sigterm()

    def test_a_print_command_that_runs_on_is_waited_for_until_esc_or_a_signal(self):
        self.s.env["TOME_PRINTER"] = "|" + SLEEP
        self.start_on_page()
        self.print_whole_book()
        self.bottom_starts(WAITING, "the bottom row saying it waits")
        self.assertEqual(len(pids_of(SLEEP)), 1)
        self.s.keys("Escape")
        self.bottom_starts(" L:", "the status row after Esc")
        self.assertNotIn("Printer error", self.s.screen())
        wait_until(lambda: not pids_of(SLEEP), "the print command to be gone")

        self.print_whole_book()
        self.bottom_starts(WAITING, "the bottom row saying it waits again")
        self.ends_by_sigterm()
        wait_until(lambda: not pids_of(SLEEP), "the print command to be gone with the reader")


DAMAGE = '#!/bin/sh\ntruncate -s 1000 "$TMPDIR/pgswap1.\\$\\$\\$"\n'
BOOKS = {
    "cat": "[X :cat]Run cat",
    "damage": "[X :damage]Damage the swap file",
}


class Programs(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.bin = os.path.join(cls.dir.name, "bin")
        os.mkdir(cls.bin)
        damage = os.path.join(cls.bin, "damage")
        with open(damage, "w") as f:
            f.write(DAMAGE)
        os.chmod(damage, stat.S_IRWXU)
        cls.readers = {}
        for kind, line in BOOKS.items():
            source = os.path.join(cls.dir.name, kind + ".txt")
            with open(source, "w") as f:
                f.write(f".title Programs: {kind}\n\n{line}\n")
            # Not named as a program: the reader's own folder is searched first.
            cls.readers[kind] = compile_reader(source, os.path.join(cls.dir.name, "book-" + kind))

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.s = TmuxSession(env={"PATH": self.bin + ":" + os.environ["PATH"],
                                  "TMPDIR": self.tmp.name})
        self.addCleanup(self.s.close)

    def test_ctrl_z_stops_the_reader_with_its_program_and_fg_brings_both_back(self):
        s = self.s
        reader = self.readers["cat"]
        s.send_line("export " + " ".join(f"{k}={v}" for k, v in s.env.items()))
        # Alone on its line: bash would go on to the rest of a list once the job stops.
        s.send_line(reader)
        s.wait_for_text("Run cat")
        s.keys("x")
        s.wait_for_text("Executing CAT")
        reader_pid = s.reader_pid(reader)
        [cat_pid] = [int(p) for p in subprocess.run(["pgrep", "-P", str(reader_pid)],
                                                    capture_output=True, text=True).stdout.split()]
        s.keys("C-z")
        s.wait_for(lambda t: "Stopped" in t and at_prompt(t), what="the shell's prompt")
        self.assertEqual(process_state(reader_pid), "T")
        self.assertEqual(process_state(cat_pid), "T")
        s.send_line("jobs")
        s.wait_for(lambda t: any(l.startswith("[1]+") and "Stopped" in l and reader in l
                                 for l in t.split("\n")), what="the job stopped")

        s.send_line("fg")
        s.send_line("typed after fg")
        # The terminal's echo, then cat's copy: the program has the terminal again.
        s.wait_for(lambda t: t.count("typed after fg") >= 2, what="cat reading the terminal")
        s.keys("C-d")
        s.wait_for_text(PROMPT)
        s.keys("Enter")
        s.wait_for(lambda t: t.startswith("Programs: cat") and PROMPT not in t,
                   what="the reader's page again")
        s.keys("q")
        s.wait_for(at_prompt, what="the shell after the reader")
        s.send_line("echo EXIT=$?")
        s.wait_for_text("EXIT=0")

    def test_a_damaged_swap_file_ends_the_reader_with_a_message(self):
        self.s.start_reader(reader=self.readers["damage"])
        self.s.wait_for_text("Damage the swap file")
        self.s.keys("x")
        self.assertEqual(self.s.exit_code(), 254)
        self.assertEqual(self.s.pane("#{alternate_on}"), "0")
        screen = self.s.screen()
        self.assertIn("tome: the book could not be read back after the program: the swap file "
                      "was changed", screen.replace("\n", ""))
        self.assertEqual(os.listdir(self.tmp.name), [], "the swap file outlived the reader")


if __name__ == "__main__":
    unittest.main()
