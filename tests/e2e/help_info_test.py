"""The help box and the info window on the real reader, at 80x24 and 80x25, and
the help text that a reader made by tomec carries."""

import os
import tempfile
import unittest

from tmux_session import TmuxSession, bind_test_reader, compile_reader, styled_rows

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


GUIDE_HELP = os.path.join(os.path.dirname(__file__), "..", "..", "books", "guide", "HELP.DOC")


class CarriedHelp(unittest.TestCase):
    """Readers that tomec writes, started in an empty folder with no HELP.DOC
    along the PATH: H shows the help text they carry."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.empty = os.path.join(self.dir.name, "empty")
        os.mkdir(self.empty)
        self.source = os.path.join(self.dir.name, "book.txt")
        with open(self.source, "w") as f:
            f.write(".title Carried help\nThe only page.\n")

    def compile(self, name, *args):
        return compile_reader(self.source, os.path.join(self.dir.name, name), *args)

    def open_help(self, reader):
        s = TmuxSession(height=24, env={"PATH": "/usr/bin:/bin"})
        self.addCleanup(s.close)
        s.send_line(f"cd {self.empty}")
        s.start_reader(reader=reader)
        s.wait_for_text("The only page.")
        s.keys("h")
        s.wait_for_text(" Help ")
        return s

    def test_the_guides_help_scrolls_to_its_last_line_at_24_rows(self):
        with open(GUIDE_HELP, encoding="ascii") as f:
            guide = f.read().splitlines()
        s = self.open_help(self.compile("reader"))
        lines = s.lines()
        self.assertEqual(lines[2], "│" + guide[0].ljust(78) + "│")
        self.assertEqual(lines[21], "│" + guide[19].ljust(78) + "│")
        self.assertTrue(lines[23].endswith(" ↓ more ──┘"), lines[23])
        self.assertTrue(lines[0].endswith("────────┐"), lines[0])

        s.keys("End")
        s.wait_for_row(22, lambda r: guide[-1] in r, what="the help's last line")
        lines = s.lines()
        self.assertEqual(lines[2], "│" + guide[1].ljust(78) + "│")
        self.assertTrue(lines[0].endswith(" ↑ more ──┐"), lines[0])
        self.assertTrue(lines[23].endswith("────────┘"), lines[23])

        s.keys("Home")
        s.wait_for_row(3, lambda r: guide[0] in r, what="the help's first line")
        s.keys("Down")
        s.wait_for_row(22, lambda r: guide[-1] in r, what="the last line a line down")
        s.keys("Space")
        s.wait_for_text("The only page.")
        s.keys("q")
        self.assertEqual(s.exit_code(), 0)

    def test_an_authors_help_text_comes_with_the_book(self):
        with open(os.path.join(self.dir.name, "keys.txt"), "w", encoding="utf-8") as f:
            f.write("Keys: café\n" + "".join(f"line {n}\n" for n in range(2, 51)))
        s = self.open_help(self.compile("authored", "--help-doc",
                                        os.path.join(self.dir.name, "keys.txt")))
        self.assertEqual(s.lines()[2][:12], "│Keys: café ")
        s.keys("PgDn")
        s.wait_for_row(3, lambda r: r.startswith("│line 21 "), what="the next page")
        s.keys("End")
        s.wait_for_row(22, lambda r: r.startswith("│line 50 "), what="the text's end")
        s.keys("Escape")
        s.wait_for_text("The only page.")
        s.keys("q")
        self.assertEqual(s.exit_code(), 0)


if __name__ == "__main__":
    unittest.main()
