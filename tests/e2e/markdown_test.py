"""A README compiled by tomec and read in a real terminal: its headings as the
contents menu, a section opened from it, and a word found in a wrapped paragraph."""

import os
import tempfile
import unittest

from tmux_session import TmuxSession, compile_reader

SECTIONS = ["Installation", "Usage", "Configuration", "Troubleshooting", "Licence"]

README = "# gizmo\n\nA tool for *testing*.\n\n" + "".join(
    f"## {name}\n\nThe {name.lower()} section. " + " ".join(["Filler words here."] * 12)
    + (" The zeppelin word sits deep in this long paragraph." if name == "Usage" else "")
    + f"\n\n- one\n- two\n\n```\ncode for {name.lower()}\n```\n\n"
    for name in SECTIONS)


class MarkdownBook(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        source = os.path.join(cls.dir.name, "README.md")
        with open(source, "w") as f:
            f.write(README)
        cls.reader = compile_reader(source, os.path.join(cls.dir.name, "gizmo"))

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def session(self, height):
        s = TmuxSession(height=height)
        self.addCleanup(s.close)
        s.start_reader(reader=self.reader)
        s.wait_for_text("Select with arrow keys")
        return s

    def test_menu_section_and_search(self):
        s = self.session(25)
        entries = [line.strip(" │") for line in s.lines()]
        self.assertEqual([e for e in entries if e in SECTIONS], SECTIONS)
        self.assertIn("gizmo", s.lines()[1], "the title above the menu")

        # The introduction under the title comes first, named after it.
        self.assertEqual(entries[entries.index("Installation") - 1], "gizmo")
        s.keys("Down", "Down", "Down", "Enter")
        s.wait_for(lambda t: t.split("\n")[1].rstrip() == "  Configuration", what="the third section's heading")
        self.assertIn("§-Configuration", s.lines()[0])
        self.assertTrue(s.lines()[2].startswith("  ─────────────"), s.lines()[2])

        s.keys("f")
        s.wait_for(lambda t: t.split("\n")[24].startswith(" Text to find: "), what="the prompt")
        s.keys("-l", "zeppelin")
        s.keys("Enter")
        s.wait_for(lambda t: "lobal or <L>ocal" in t.split("\n")[24], what="the global/local question")
        s.keys("g")
        s.wait_for(lambda t: "zeppelin" in t.split("\n")[11], what="the match on row 12")
        lines = s.lines()
        start = [i for i, line in enumerate(lines) if line.startswith("  The usage section.")]
        self.assertTrue(start and start[0] < 11, "the match is on a wrapped line of the paragraph")
        self.assertLessEqual(max(len(line.rstrip()) for line in s.lines()[1:24]), 78)

    def test_info_screen_names_the_book_and_its_file(self):
        s = self.session(24)
        s.keys("Enter")
        s.wait_for(lambda t: "<I>nfo" in t.split("\n")[0], what="the page view")
        s.keys("i")
        s.wait_for_text("made by tomec from Markdown")
        # The window's inside, between its frame's sides, over the page.
        shown = [line[line.find("│") + 1:line.rfind("│")].strip() for line in s.lines()
                 if line.count("│") >= 2]
        self.assertEqual([line for line in shown if line in ("gizmo", "README.md")],
                         ["gizmo", "README.md"])

    def test_menu_fits_24_rows(self):
        s = self.session(24)
        entries = [line.strip(" │") for line in s.lines()]
        self.assertEqual([e for e in entries if e in SECTIONS], SECTIONS)
        s.keys("End", "Enter")
        s.wait_for(lambda t: t.split("\n")[1].rstrip() == "  Licence", what="the last section")


if __name__ == "__main__":
    unittest.main()
