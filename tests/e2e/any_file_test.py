"""Any file at once: tome FILE and text piped into tome, shown in a real terminal
without a reader being written first, the keys read from the terminal while the
text comes from a pipe, and a file that makes no book told as tomec tells it."""

import os
import shlex
import tempfile
import unittest

from tmux_session import READER, TmuxSession, styled_rows

# The 256-colour cube entries the reader shows PC colours in.
PC_RED = 124        # AA0000 as cube (175, 0, 0)
PC_LIGHT_RED = 203  # FF5555 as cube (255, 95, 95)


class AnyFile(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        # Whatever tome would leave behind would land here or in the folder it runs in.
        self.tmp = os.path.join(self.dir.name, "tmp")
        os.mkdir(self.tmp)
        self.s = TmuxSession(env={"TMPDIR": self.tmp})
        self.addCleanup(self.s.close)

    def write(self, name, text):
        path = os.path.join(self.dir.name, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def run_in_shell(self, command):
        """A command line that ends in the reader; its exit code lands in exit_file."""
        self.s.send_line(f"cd {shlex.quote(self.dir.name)}; clear; TMPDIR={shlex.quote(self.tmp)} "
                         f"{command}; echo $? > {shlex.quote(self.s.exit_file)}")

    def assert_nothing_written(self, *expected):
        self.assertEqual(sorted(os.listdir(self.dir.name)), sorted(["tmp", *expected]))
        self.assertEqual(os.listdir(self.tmp), [])

    def test_a_text_file_is_shown_as_it_stands(self):
        lines = [".title not a directive", "{b}not bold{/b} ~/home"] + [
            f"line {n}" for n in range(3, 60)]
        path = self.write("notes.txt", "\n".join(lines) + "\n")
        self.run_in_shell(f"{shlex.quote(READER)} notes.txt")
        self.s.wait_for(lambda t: "line 3" in t, what="the file's lines")
        rows = self.s.lines()
        self.assertTrue(rows[0].startswith("notes.txt"), rows[0])
        self.assertEqual(rows[1].rstrip(), lines[0])
        self.assertEqual(rows[2].rstrip(), lines[1])
        self.s.keys("End")
        self.s.wait_for(lambda t: "line 59" in t, what="the end of the file")
        self.s.keys("q")
        self.assertEqual(self.s.exit_code(), 0)
        self.assert_nothing_written(os.path.basename(path))

    def test_a_page_is_laid_out_as_a_book(self):
        self.write("page.html", "<html><head><title>Page</title></head><body>"
                   "<h1>Heading</h1><p>A <b>bold</b> word.</p></body></html>\n")
        self.run_in_shell(f"{shlex.quote(READER)} page.html")
        self.s.wait_for(lambda t: "A bold word." in t, what="the page's paragraph")
        rows = self.s.lines()
        self.assertTrue(rows[0].startswith("Page"), rows[0])
        self.assertEqual(rows[1].strip(), "Heading")
        self.assertNotIn("<", "".join(rows[1:-2]), "no markup on the page")
        self.s.keys("q")
        self.assertEqual(self.s.exit_code(), 0)
        self.assert_nothing_written("page.html")

    def test_piped_text_keeps_its_bold_underline_and_colours_and_keys_come_from_the_terminal(self):
        text = ("N\bNA\bAM\bME\bE\n"
                "  _\bu_\bn_\bd_\be_\br plain\n"
                "\x1b[31mred\x1b[0m and \x1b[1;31mbright\x1b[m\n"
                "a\x01b\n"
                + "".join(f"row {n}\n" for n in range(5, 80)))
        self.write("text.bin", text)
        state = os.path.join(self.dir.name, "state")
        self.run_in_shell(f"cat text.bin | XDG_STATE_HOME={shlex.quote(state)} {shlex.quote(READER)}")
        self.s.wait_for(lambda t: "row 5" in t, what="the piped text")
        rows = self.s.lines()
        self.assertEqual(rows[1].rstrip(), "NAME")
        self.assertEqual(rows[2].rstrip(), "  under plain")
        self.assertEqual(rows[3].rstrip(), "red and bright")
        self.assertEqual(rows[4].rstrip(), "a^Ab", "a control byte as less shows it")

        styled = styled_rows(self.s.screen(colours=True))
        plain = styled[2][10][1]          # "plain"
        bold = styled[1][0][1]            # "N", the first highlight
        under = styled[2][2][1]           # "u", the third
        self.assertNotEqual((bold.fg, bold.bold), (plain.fg, plain.bold))
        self.assertNotEqual((under.fg, under.bold), (plain.fg, plain.bold))
        self.assertNotEqual((under.fg, under.bold), (bold.fg, bold.bold))
        self.assertEqual(styled[3][0][1].fg, PC_RED)
        self.assertEqual(styled[3][8][1].fg, PC_LIGHT_RED)
        self.assertEqual(styled[3][4][1].fg, plain.fg, "the colour ends where the text says")

        # The pipe is spent; the keys still reach the reader.
        self.s.keys("PgDn")
        self.s.wait_for(lambda t: t.split("\n")[1].startswith("row "), what="the next page")
        self.s.keys("q")
        self.assertEqual(self.s.exit_code(), 0)
        self.assert_nothing_written("text.bin")
        self.assertFalse(os.path.exists(state), "piped text keeps no reading place")

    def test_ctrl_z_gives_the_shell_the_terminal_and_fg_the_file_back(self):
        self.write("notes.txt", "first line\n")
        self.run_in_shell(f"{shlex.quote(READER)} notes.txt")
        self.s.wait_for(lambda t: "first line" in t, what="the file")
        self.s.keys("C-z")
        self.s.wait_for_text("Stopped")
        # The command line went on past the stopped reader; fg tells how the reader ends.
        self.assertEqual(self.s.exit_code(), 128 + 20)
        os.remove(self.s.exit_file)
        self.s.send_line(f"fg; echo $? > {shlex.quote(self.s.exit_file)}")
        self.s.wait_for(lambda t: t.split("\n")[1].startswith("first line"), what="the file again")
        self.s.keys("q")
        self.assertEqual(self.s.exit_code(), 0)

    def test_a_number_with_a_pipe_is_the_colour_scheme_of_the_piped_text(self):
        self.run_in_shell(f"printf 'piped\\n' | {shlex.quote(READER)} 10")
        self.s.wait_for(lambda t: t.split("\n")[1].startswith("piped"), what="the piped text")
        # Scheme 10's text is white on blue, cube (0, 0, 175).
        self.assertEqual(styled_rows(self.s.screen(colours=True))[1][0][1].bg, 19)
        self.s.keys("q")
        self.assertEqual(self.s.exit_code(), 0)

    def test_a_file_that_makes_no_book_is_told_and_ends_with_1(self):
        self.run_in_shell(f"{shlex.quote(READER)} missing.txt")
        self.assertEqual(self.s.exit_code(), 1)
        self.s.wait_for_text("missing.txt")
        self.assertIn("tomec:", self.s.screen())
        self.assertEqual(self.s.pane("#{alternate_on}"), "0")
        self.assert_nothing_written()


if __name__ == "__main__":
    unittest.main()
