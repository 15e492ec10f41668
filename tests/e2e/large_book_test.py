"""A book that only the large image holds, read in a real terminal of 80 x 24:
its scrolling menu past the classic 56 entries, moves, End, a search and T."""

import os
import shutil
import tempfile
import unittest

from tmux_session import BoundReaderTest, TmuxSession

ROWS = 24


def large_line(i):
    if i == 98765:
        return "Line 98765 holds the hidden needle."
    return f"Line {i} of the large book, " + "." * (i % 5 * 4) + "|"


class LargeBook(BoundReaderTest):
    BOOK = "large"

    def setUp(self):
        self.s = TmuxSession(height=ROWS)
        self.addCleanup(self.s.close)
        self.tmp = tempfile.mkdtemp(prefix="tome-large-", dir="/tmp")
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def test_menu_moves_end_search_and_sending(self):
        s = self.s
        s.start_reader(reader=self.reader)
        s.wait_for_text("Select with arrow keys")
        self.assertIn("Chapter 1 ", self.row(3))
        self.assertIn("  Notes to chapter 1 ", self.row(4), "a level deeper")

        # Four pages of 20 entries down: entry 81, past the classic menu's 56.
        s.keys("PageDown", "PageDown", "PageDown", "PageDown")
        s.wait_for_row(3, lambda r: "Chapter 41 " in r, 5.0, "entry 81 at the top")
        s.keys("Enter")
        self.wait_row_starts(2, "Line 48001 of the large book", what="section 81")
        self.assertIn("\u00a7-Chapter 41", self.row(1))

        s.keys("End")
        self.wait_row_starts(ROWS - 1, "Line 120000 ", what="the book's last line")
        self.assertTrue(self.row(ROWS).startswith(" L: 120000 100%    PgUp/Dn"), self.row(ROWS))
        self.assertIn("\u00a7-Notes to chapter 100", self.row(1))
        s.keys("PageUp", "Up")
        self.wait_row_starts(2, "Line 119957 ", what="a page and a line up")
        s.keys("-")
        self.wait_row_starts(2, "Line 119401 ", what="the section's start")

        s.keys("Home", "f")
        self.wait_row_starts(ROWS, " Text to find: ", what="the search prompt")
        s.keys("-l", "HIDDEN NEEDLE")
        s.keys("Enter", "g")
        s.wait_for_row(12, lambda r: r.startswith("Line 98765 holds the hidden needle."), 10.0,
                       "the match on row 12")
        self.assertTrue(self.row(2).startswith("Line 98755 "), self.row(2))

        out = os.path.join(self.tmp, "screen.txt")
        s.keys("t", "c")
        self.wait_row_starts(ROWS, " Filename to send to: ", what="the name prompt")
        s.keys("-l", out)
        s.keys("Enter")
        self.wait_row_starts(ROWS, " L:", what="the status row after sending")
        with open(out, encoding="utf-8") as f:
            sent = f.read()
        self.assertEqual(sent, "\n\n" + "".join(large_line(i) + "\n"
                                                for i in range(98755, 98755 + ROWS - 2)))

        s.keys("q")
        self.assertEqual(s.exit_code(), 0)


if __name__ == "__main__":
    unittest.main()
