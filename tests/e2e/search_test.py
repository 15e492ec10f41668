"""Searching the book in a real terminal: the prompts, the highlight as the
terminal shows it, Enter repeating the search, Esc stopping a scan, patterns
forward and back with every match marked."""

import os
import shutil
import tempfile
import time
import unittest

from tmux_session import BoundReaderTest, TmuxSession, styled_rows

# The VGA colours of FoundAttr (black on cyan) as the 256-colour palette shows them.
BLACK, CYAN = 16, 37


class Search(BoundReaderTest):
    def test_find_highlight_repeat_and_esc(self):
        s = self.s
        s.start_reader(reader=self.reader)
        s.wait_for_text("Select with arrow keys")
        s.keys("Enter")
        self.wait_row_starts(2, "Line 1 of the beginning", "the first section")

        s.keys("f")
        self.wait_row_starts(25, " Text to find: ", "the text prompt")
        s.keys("-l", "of the END")
        self.wait_row_starts(25, " Text to find: of the END", "the typed text")
        s.keys("Enter")
        self.wait_row_starts(25, " <G>lobal or <L>ocal search? G ", "the global/local question")
        s.keys("Enter")
        self.wait_row_starts(12, "Line 201 of the end", "the match on row 12")
        self.assertTrue(self.row(2).startswith("Line 191 of the middle"), self.row(2))
        self.assertTrue(self.row(25).startswith(" L:  213"), self.row(25))

        cells = styled_rows(s.screen(colours=True))[11]
        found = [(ch, st.fg, st.bg) for ch, st in cells[9:19]]
        self.assertEqual("".join(ch for ch, _, _ in found), "of the end")
        for ch, fg, bg in found:
            self.assertEqual((fg, bg), (BLACK, CYAN), ch)
        self.assertNotEqual(cells[8][1].bg, CYAN, "the blank before the match")
        self.assertNotEqual(cells[19][1].bg, CYAN, "the comma after it")

        # Enter goes on from the line after the match, again and again.
        s.keys("Enter")
        self.wait_row_starts(12, "Line 202 of the end", "the first repeat")
        s.keys("Enter")
        self.wait_row_starts(12, "Line 203 of the end", "the second repeat")
        s.keys("r")
        self.wait_row_starts(12, "Line 204 of the end", "R repeating")

        # Typed ahead of a scan, Esc stops it at line 80: no failure message, the
        # page as it was, and the contents menu (what Esc opens from the page) not opened.
        s.keys("f", *"nowhere", "Enter", "Enter", "Escape")
        deadline = time.time() + 2.5
        while time.time() < deadline:
            screen = s.screen()
            self.assertNotIn("unsuccessful", screen)
            self.assertNotIn("Select with arrow keys", screen)
            time.sleep(0.05)
        self.assertTrue(self.row(12).startswith("Line 204 of the end"), self.row(12))
        self.assertTrue(self.row(25).startswith(" L:  216"), self.row(25))

        # A search that finds nothing says so for a moment on the bottom row.
        s.keys("f", *"nowhere", "Enter", "Enter")
        s.wait_for_text("- Global search unsuccessful -")
        self.wait_row_starts(25, " L:  216", "the status row back after the message")

        s.keys("q")
        self.assertEqual(s.exit_code(), 0)

    def test_pattern_forward_back_and_every_match_marked(self):
        s = self.s
        s.start_reader(reader=self.reader)
        s.wait_for_text("Select with arrow keys")
        s.keys("Enter")
        self.wait_row_starts(2, "Line 1 of the beginning", "the first section")

        s.keys("/")
        self.wait_row_starts(25, " Pattern to find: ", "the pattern prompt")
        s.keys("-l", "^line 1[0-9]5 ")
        s.keys("Enter")
        self.wait_row_starts(12, "Line 105 of the middle", "the match on row 12")
        s.wait_for_row(25, lambda r: "match 1 of 10 " in r, what="the count")
        # The background each cell shows, reverse video or not.
        rows = [[st.fg if st.reverse else st.bg for _, st in r]
                for r in styled_rows(s.screen(colours=True))]
        self.assertEqual(rows[11][0:10], [CYAN] * 9 + [rows[11][10]], "the match found")
        self.assertEqual(len(set(rows[21][0:9])), 1, "another match")
        self.assertNotIn(rows[21][0], (CYAN, rows[21][9]), "a background of its own")

        s.keys("n")
        self.wait_row_starts(12, "Line 115 of the middle", "N")
        s.wait_for_row(25, lambda r: "match 2 of 10 " in r, what="the count after N")
        s.keys("u")
        self.wait_row_starts(12, "Line 105 of the middle", "U")

        s.keys("?")
        s.keys("-l", "of the end")
        s.keys("Enter")
        s.wait_for_text("- Pattern search backward unsuccessful -")
        self.wait_row_starts(25, " L:  117", "the status row back after the message")

        s.keys("/")
        s.keys("-l", "(")
        s.keys("Enter")
        self.wait_row_starts(25, "  Bad pattern: missing ): (.  Press any key.", "the error")
        s.keys("Space", "q")
        self.assertEqual(s.exit_code(), 0)


class TypedFromUtf8(unittest.TestCase):
    """The guide, which shows "é, ß" on one line, searched for in capitals as a
    terminal types them, and a file sent under ~/."""

    def test_accented_capitals_find_small_letters_and_tilde_means_home(self):
        home = tempfile.mkdtemp(prefix="tome-home-", dir="/tmp")
        self.addCleanup(shutil.rmtree, home, True)
        s = TmuxSession(env={"HOME": home})
        self.addCleanup(s.close)
        s.start_reader()
        s.wait_for_text("Select with arrow keys")
        s.keys("Enter")
        s.wait_for_row(25, lambda r: r.startswith(" L: "), what="the page")

        s.keys("f")
        s.wait_for_row(25, lambda r: r.startswith(" Text to find: "), what="the text prompt")
        s.keys("-l", "€É, SS")
        s.keys("BSpace", "BSpace")
        s.keys("-l", "ß")
        s.wait_for_row(25, lambda r: r.startswith(" Text to find: É, ß "), what="the typed text")
        s.keys("Enter", "Enter")
        screen = s.wait_for_text("é, ß")
        row = next(i for i, r in enumerate(screen.split("\n")) if "é, ß" in r)
        self.assertEqual(row + 1, 12, screen)
        cells = styled_rows(s.screen(colours=True))[row]
        text = "".join(ch for ch, _ in cells)
        start = text.index("é, ß")
        for ch, st in cells[start:start + 4]:
            self.assertEqual((st.fg, st.bg), (BLACK, CYAN), ch)

        s.keys("t", "c")
        s.wait_for_row(25, lambda r: r.startswith(" Filename to send to: "), what="the name prompt")
        s.keys("-l", "~/típ.txt")
        s.wait_for_row(25, lambda r: r.startswith(" Filename to send to: ~/típ.txt "),
                       what="the typed name")
        s.keys("Enter")
        path = os.path.join(home, "típ.txt")
        deadline = time.time() + 5
        while not os.path.exists(path) and time.time() < deadline:
            time.sleep(0.05)
        self.assertTrue(os.path.exists(path), os.listdir(home))
        s.wait_for_row(25, lambda r: r.startswith(" L: "), what="the page after sending")

        s.keys("q")
        self.assertEqual(s.exit_code(), 0)


if __name__ == "__main__":
    unittest.main()
