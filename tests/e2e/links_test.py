"""A Markdown book's links followed in a real terminal: a link to a heading and
a footnote reference lead there, Backspace and Alt+Left come back, and an
outside link shows its address."""

import os
import tempfile
import unittest

from tmux_session import TmuxSession, compile_reader

README = ("# Guide\n\nSee [the setup](#set-up) or [the site](https://example.org/guide),"
          " and a note[^n].\n\n" + "".join(f"Filler paragraph {i}.\n\n" for i in range(30))
          + "# Set up\n\nRun the setup.\n\n[^n]: The note's own text.\n")


class Links(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        source = os.path.join(cls.dir.name, "guide.md")
        with open(source, "w") as f:
            f.write(README)
        cls.reader = compile_reader(source, os.path.join(cls.dir.name, "guide"))

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def test_follow_and_come_back(self):
        s = TmuxSession()
        self.addCleanup(s.close)
        s.start_reader(reader=self.reader)
        s.wait_for_text("Select with arrow keys")
        s.keys("Enter")
        s.wait_for_text("See the setup")
        row2 = lambda text: lambda t: t.split("\n")[1].strip() == text  # noqa: E731

        s.keys("l", "Enter")
        s.wait_for(row2("Set up"), what="the heading the link leads to")
        s.keys("BSpace")
        s.wait_for(row2("Guide"), what="back at the start")

        s.keys("l", "l", "l", "Enter")
        s.wait_for(row2("[^1] The note's own text."), what="the footnote")
        s.keys("M-Left")
        s.wait_for(row2("Guide"), what="back from the note")

        s.keys("l", "l", "Enter")
        s.wait_for(lambda t: " Link: https://example.org/guide" in t.split("\n")[24],
                   what="the outside link's address on the bottom row")
        s.keys("Down")
        s.wait_for(lambda t: t.split("\n")[24].startswith(" L: "), what="the status row again")
        s.keys("q")
        self.assertEqual(s.exit_code(), 0)


if __name__ == "__main__":
    unittest.main()
