"""The help box and the info window on the real reader, at 80x24 and 80x25."""

import os
import tempfile
import unittest

from tmux_session import TmuxSession, bind_test_reader, styled_rows

YELLOW, BLUE = 227, 19


def setUpModule():
    global _dir, SAMPLE
    _dir = tempfile.TemporaryDirectory()
    SAMPLE = bind_test_reader("sample", _dir.name)
    with open(os.path.join(_dir.name, "HELP.DOC"), "wb") as f:
        f.write(b"Keys: what they do\r\n" + b"w" * 100 + b"\r\nlast line\n")


def tearDownModule():
    _dir.cleanup()


class HelpAndInfo(unittest.TestCase):
    def run_at(self, rows):
        s = TmuxSession(height=rows)
        self.addCleanup(s.close)
        s.send_line(f"cd {_dir.name}")
        s.start_reader(reader=SAMPLE)
        s.wait_for_text("Welcome to tome")
        page = s.lines()

        s.keys("h")
        s.wait_for_text(" Help ")
        lines = s.lines()
        self.assertEqual(lines[0][:3], "┌──")
        self.assertIn(" Help ", lines[0])
        self.assertEqual(lines[2], "│Keys: what they do" + " " * 60 + "│")
        self.assertEqual(lines[3], "│" + "w" * 78 + "│", "a long line stops at the frame")
        self.assertEqual(lines[4][:10], "│last line")
        self.assertIn(" Press any key ", lines[rows - 1])
        self.assertEqual(lines[rows - 1][0], "└")
        label = styled_rows(s.screen(colours=True))[2][1][1]
        self.assertEqual((label.fg, label.bg), (YELLOW, BLUE))
        s.keys("Space")
        s.wait_for(lambda t: "Welcome to tome" in t, what="the page again")
        self.assertEqual(s.lines(), page)

        s.keys("i")
        s.wait_for(lambda t: t.split("\n")[5][8:9] == "┌", what="the info window")
        self.assertEqual(s.lines()[19][8:9], "└")
        s.keys("Escape")
        s.wait_for(lambda t: t.split("\n") == page, what="the page as it was")
        s.keys("q")
        self.assertEqual(s.exit_code(), 0)

    def test_at_25_rows(self):
        self.run_at(25)

    def test_at_24_rows(self):
        self.run_at(24)


if __name__ == "__main__":
    unittest.main()
