"""The reader on terminals as users have them: 80 x 24, job control, signals, vt100."""

import os
import re
import signal
import tempfile
import unittest

from tmux_session import TmuxSession, compile_reader

ENTRIES = 56


def compile_book(directory):
    """A reader whose contents menu has every entry the menu can hold."""
    source = os.path.join(directory, "parts.txt")
    with open(source, "w") as f:
        f.write(".title Parts\n")
        for i in range(1, ENTRIES + 1):
            f.write(f".section Part {i}\n")
            for j in range(1, 31):
                f.write(f"part {i} line {j}\n")
    return compile_reader(source, os.path.join(directory, "parts"))


class Terminals(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.reader = compile_book(cls.dir.name)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def session(self, **kwargs):
        s = TmuxSession(**kwargs)
        self.addCleanup(s.close)
        return s

    def open_page(self, s):
        """Starts the reader and goes from its menu to the page of part 2."""
        s.start_reader(reader=self.reader)
        s.wait_for_text(f"Part {ENTRIES}")
        s.keys("Down", "Enter")
        return s.wait_for(lambda t: t.split("\n")[1].startswith("part 2 line 1"), what="part 2")

    def expect_terminal_given_back(self, s):
        """The terminal's own screen, the cursor shown, keypad mode off."""
        flags = "#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}"
        s.wait_for(lambda _: s.pane(flags) == "0 1 0", what="the terminal given back")

    def test_every_entry_of_a_56_entry_menu_shows_at_80_by_24(self):
        s = self.session(height=24)
        s.start_reader(reader=self.reader)
        s.wait_for_text(f"Part {ENTRIES}")
        lines = s.lines()
        shown = sorted(int(n) for n in re.findall(r"Part (\d+)", "\n".join(lines[:23])))
        self.assertEqual(shown, list(range(1, ENTRIES + 1)), "\n".join(lines))
        self.assertIn("Select with arrow keys", lines[23])
        s.keys("End", "Enter")
        s.wait_for(lambda t: t.split("\n")[1].startswith(f"part {ENTRIES} line 1"),
                   what="the last part's page")

    def test_ctrl_z_and_sigtstp_stop_and_fg_gives_the_page_back_whole(self):
        s = self.session()
        page = self.open_page(s)
        pid = s.reader_pid(self.reader)
        for stops, stop in enumerate(("Ctrl+Z", "SIGTSTP"), 1):
            with self.subTest(stop=stop):
                if stop == "Ctrl+Z":
                    s.keys("C-z")
                else:
                    os.kill(pid, signal.SIGTSTP)
                s.wait_for(lambda t: t.count("Stopped") == stops, what="the shell's report")
                self.expect_terminal_given_back(s)
                s.send_line("fg")
                back = s.wait_for(lambda t: "part 2 line 1" in t, what="the page again")
                self.assertEqual(back, page)
                self.assertEqual(s.pane("#{alternate_on}"), "1")
        s.keys("q")
        # The shell went on when the reader first stopped; fg gives the exit code now.
        s.wait_for(lambda _: s.pane("#{alternate_on}") == "0", what="the reader to end")
        s.send_line("echo rc=$?")
        s.wait_for_text("rc=0")

    def test_sigpipe_and_sigquit_restore_the_terminal_and_end_the_reader_by_them(self):
        for sig in (signal.SIGPIPE, signal.SIGQUIT):
            with self.subTest(signal=sig.name):
                s = self.session()
                modes = [os.path.join(s.dir, name) for name in ("before", "after")]
                # No core file from SIGQUIT.
                s.send_line(f"ulimit -c 0; stty -a > {modes[0]}")
                self.open_page(s)
                os.kill(s.reader_pid(self.reader), sig)
                self.assertEqual(s.exit_code(), 128 + sig)
                self.expect_terminal_given_back(s)
                s.send_line(f"stty -a > {modes[1]}.part && mv {modes[1]}.part {modes[1]}")
                s.wait_for(lambda _: os.path.exists(modes[1]), what="stty -a")
                with open(modes[0]) as before, open(modes[1]) as after:
                    self.assertEqual(after.read(), before.read())

    def test_a_terminal_without_an_alternate_screen_is_left_cleared(self):
        s = self.session(env={"TERM": "vt100"})
        self.open_page(s)
        s.keys("q")
        self.assertEqual(s.exit_code(), 0)
        lines = [line for line in s.lines() if line.strip()]
        self.assertEqual(len(lines), 1, "nothing but the shell's prompt:\n" + "\n".join(lines))
        self.assertEqual(s.pane("#{cursor_y}"), "0")


if __name__ == "__main__":
    unittest.main()
