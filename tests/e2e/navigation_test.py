"""Moving through a book with a contents menu, in a real terminal."""

import unittest

from tmux_session import BoundReaderTest, styled_rows

LIGHT_GREY = 145


class Navigation(BoundReaderTest):
    def test_menu_section_paging_marking_resize_and_quit(self):
        s = self.s
        s.start_reader(reader=self.reader)
        s.wait_for_text("Select with arrow keys")
        self.assertIn("A book in three parts", s.screen())
        self.assertIn("Beginning", s.screen())

        s.keys("Down", "Down", "Enter")
        self.wait_row_starts(2, "Line 201 of the end", what="section 3")
        self.assertIn("§-End", self.row(1))
        s.keys("PageUp")
        self.wait_row_starts(2, "Line 179 ", what="page up")
        self.assertIn("§-Middle", self.row(1))

        s.keys("b", "PageDown")
        self.wait_row_starts(2, "Line 201 ", what="page down")
        screen = styled_rows(s.screen(colours=True))
        marked = screen[1][0][1]
        self.assertEqual(marked.bg, LIGHT_GREY, "the marked block in black on light grey")
        self.assertTrue(self.row(25).startswith(" L:  223  74%"), self.row(25))

        s.keys("Down")
        self.wait_row_starts(2, "Line 202 ", what="a line down")
        self.assertTrue(self.row(24).startswith("Line 224 "), self.row(24))

        s.resize(80, 43)
        s.wait_for(lambda t: len(s.lines()) >= 43 and s.lines()[42].startswith(" L:  242"),
                   what="the status row on the new bottom row")
        self.assertTrue(self.row(42).startswith("Line 242 "), self.row(42))

        s.keys("m")
        s.wait_for_text("Select with arrow keys")
        s.keys("Escape")
        s.wait_for_text("Quit ? (Y/N)")
        s.keys("n")
        s.wait_for(lambda t: "Quit ? (Y/N)" not in t, what="the quit box to go")
        s.keys("q")
        self.assertEqual(s.exit_code(), 0)
        self.assertIn("BEFORE-THE-READER", s.screen())


if __name__ == "__main__":
    unittest.main()
