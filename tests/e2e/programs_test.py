"""Programs named in the book, run from the real reader in a real terminal: found
beside the reader and along PATH but never just because they are in the current
folder, given their quoted words, given the terminal, the reader swapped out
meanwhile, and the reader back afterwards."""

import os
import stat
import tempfile
import textwrap
import time
import unittest

from tmux_session import BUILD, TmuxSession, compile_reader, styled_rows

YELLOW, BLACK = 227, 16
PROMPT = "Press any key to return to text viewer"

# The program the books name as MyProg: it reports its arguments, whether the
# reader's swap file is there and with what mode, and leaves a mark that it ran.
MYPROG = textwrap.dedent("""\
    #!/bin/sh
    echo "ARGC=$#"
    for a in "$@"; do echo "ARG=[$a]"; done
    f="$TMPDIR/pgswap1.\\$\\$\\$"
    if [ -e "$f" ]; then echo "SWAP=$(stat -c %a "$f")"; else echo "SWAP=none"; fi
    echo ran >> "$TMPDIR/runs"
    """)

SLEEPER = "#!/bin/sh\necho SLEEPING\nsleep 30\necho WOKE\n"
PLANTED = '#!/bin/sh\necho PLANTED\necho planted >> "$TMPDIR/runs"\n'

BOOKS = {
    "args": '[X :MyProg one  "two words" Three]Run my program',
    "nopause": "[X -P :MyProg]Run it without a pause",
    "noswap": "[X -S :MyProg]Run it without swapping",
    "missing": "[X :nosuchprog]Run a program that is not there",
    "sleeper": "[X :sleeper]Run a program that sleeps",
    "shipped": "[X :tools/Shipped one]Run the program shipped beside the book",
    "quoted": "[X :sh -c 'echo \"QUOTED $1\"; echo \"<$2>\"' sh one 'two words']Run a shell",
    "open": "[X :sh -c 'echo hi]Run a line whose quote is not closed",
}


def setUpModule():
    global _dir, READERS, BIN
    _dir = tempfile.TemporaryDirectory()
    BIN = os.path.join(_dir.name, "bin")
    os.mkdir(BIN)
    # The readers are written to _dir: a book's own programs go beside them.
    for folder, name, text in ((BIN, "myprog", MYPROG), (BIN, "sleeper", SLEEPER),
                               (os.path.join(_dir.name, "tools"), "shipped",
                                '#!/bin/sh\necho "SHIPPED $1"\n'),
                               (os.path.join(BIN, "tools"), "shipped", PLANTED)):
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, stat.S_IRWXU)
    READERS = {}
    for kind, line in BOOKS.items():
        source = os.path.join(_dir.name, kind + ".txt")
        with open(source, "w") as f:
            f.write(f".title Programs: {kind}\n\n{line}\n\nThe end of the page.\n")
        # Not named as a program: the reader's own folder is searched first.
        READERS[kind] = compile_reader(source, os.path.join(_dir.name, "book-" + kind))


def tearDownModule():
    _dir.cleanup()


class Programs(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.s = TmuxSession(env={"PATH": BIN + ":" + os.environ["PATH"], "TMPDIR": self.tmp.name})
        self.addCleanup(self.s.close)

    def swap_file(self):
        return os.path.join(self.tmp.name, "pgswap1.$$$")

    def start(self, kind):
        self.s.start_reader(reader=READERS[kind])
        self.s.wait_for_text(BOOKS[kind].split("]", 1)[1])

    def back_in_the_reader(self, kind):
        self.s.wait_for(lambda t: t.startswith("Programs: " + kind) and PROMPT not in t,
                        what="the reader's page again")

    def quit(self):
        self.s.keys("q")
        self.assertEqual(self.s.exit_code(), 0)

    def test_found_by_case_with_its_arguments_swapped_out_and_prompt_over_its_output(self):
        self.start("args")
        self.s.keys("x")
        screen = self.s.wait_for_text(PROMPT)
        for text in ("Executing MYPROG", "ARGC=3", "ARG=[one]", "ARG=[two words]", "ARG=[Three]",
                     "SWAP=600"):
            self.assertIn(text, screen)
        lines = self.s.lines()
        self.assertTrue(lines[0].startswith("Executing MYPROG"), lines[0])
        self.assertEqual(lines[23].strip(), PROMPT)
        cells = styled_rows(self.s.screen(colours=True))[23]
        at = "".join(ch for ch, _ in cells).index("Press")
        self.assertEqual((cells[at][1].fg, cells[at][1].bg), (YELLOW, BLACK))
        self.assertFalse(os.path.exists(self.swap_file()), "the swap file outlived the program")
        self.s.keys("a")
        self.back_in_the_reader("args")
        self.assertEqual(self.s.lines()[2].strip(), "Run my program")
        self.quit()

    def test_no_pause_returns_at_once(self):
        self.start("nopause")
        self.s.keys("x")
        deadline = time.time() + 5
        while not os.path.exists(os.path.join(self.tmp.name, "runs")) and time.time() < deadline:
            time.sleep(0.02)
        self.back_in_the_reader("nopause")
        self.assertTrue(os.path.exists(os.path.join(self.tmp.name, "runs")))
        self.quit()

    def test_no_swap_makes_no_file(self):
        self.start("noswap")
        self.s.keys("x")
        screen = self.s.wait_for_text(PROMPT)
        self.assertIn("SWAP=none", screen)
        self.s.keys("Enter")
        self.back_in_the_reader("noswap")
        self.assertEqual(os.listdir(self.tmp.name), ["runs"])
        self.quit()

    def test_a_missing_program_is_named(self):
        self.start("missing")
        self.s.keys("x")
        self.s.wait_for_text("NOSUCHPROG not found.  Press any key.")
        self.assertEqual(self.s.lines()[9].strip(), "NOSUCHPROG not found.  Press any key.")
        self.s.keys("Space")
        self.back_in_the_reader("missing")
        self.quit()

    def test_a_program_planted_in_the_current_folder_is_not_run(self):
        # A download folder with a program named as the book's, and PATH entries
        # that a shell takes for the current folder.
        downloads = os.path.join(self.tmp.name, "downloads")
        os.mkdir(downloads)
        path = os.path.join(downloads, "myprog")
        with open(path, "w") as f:
            f.write(PLANTED)
        os.chmod(path, stat.S_IRWXU)
        self.s.env["PATH"] = ".::" + self.s.env["PATH"]
        self.s.send_line("cd " + downloads)
        self.start("args")
        self.s.keys("x")
        screen = self.s.wait_for_text(PROMPT)
        self.assertIn("ARG=[two words]", screen)
        self.assertNotIn("PLANTED", screen)
        self.s.keys("Enter")
        self.back_in_the_reader("args")
        with open(os.path.join(self.tmp.name, "runs")) as f:
            self.assertEqual(f.read(), "ran\n")
        self.quit()

    def runs_the_shipped_program_and_not_the_planted_one(self):
        self.s.keys("x")
        screen = self.s.wait_for_text(PROMPT)
        self.assertIn("SHIPPED one", screen)
        self.assertNotIn("PLANTED", screen)
        self.s.keys("Enter")
        self.back_in_the_reader("shipped")
        self.quit()

    def test_the_readers_own_folder_comes_first(self):
        self.start("shipped")
        self.runs_the_shipped_program_and_not_the_planted_one()

    def test_a_preview_looks_first_beside_its_book_source(self):
        # tomec --run's reader has no file of its own to be beside.
        self.s.start_reader(os.path.join(_dir.name, "shipped.txt"), "--run", "--reader",
                            os.path.join(BUILD, "tome_unbound"),
                            reader=os.path.join(BUILD, "tomec"))
        self.s.wait_for_text(BOOKS["shipped"].split("]", 1)[1])
        self.runs_the_shipped_program_and_not_the_planted_one()

    def test_quoted_words_reach_the_program_whole(self):
        self.start("quoted")
        self.s.keys("x")
        screen = self.s.wait_for_text(PROMPT)
        self.assertIn("QUOTED one", screen)
        self.assertIn("<two words>", screen)
        self.s.keys("Enter")
        self.back_in_the_reader("quoted")
        self.quit()

    def test_an_open_quote_runs_nothing_and_says_so(self):
        message = "Unclosed quote in the parameters of SH.  Press any key."
        self.start("open")
        self.s.keys("x")
        self.s.wait_for_text(message)
        lines = self.s.lines()
        self.assertEqual(lines[9].strip(), message)
        self.assertNotIn("Executing", "\n".join(lines))
        cells = styled_rows(self.s.screen(colours=True))[9]
        at = "".join(ch for ch, _ in cells).index("Unclosed")
        self.assertEqual((cells[at][1].fg, cells[at][1].bg), (YELLOW, BLACK))
        self.s.keys("Space")
        self.back_in_the_reader("open")
        self.quit()

    def test_ctrl_c_stops_the_program_and_not_the_reader(self):
        self.start("sleeper")
        self.s.keys("x")
        self.s.wait_for_text("SLEEPING")
        self.assertTrue(os.path.exists(self.swap_file()))
        self.s.keys("C-c")
        screen = self.s.wait_for_text(PROMPT)
        self.assertNotIn("WOKE", screen)
        self.assertFalse(os.path.exists(self.s.exit_file), "the reader ended")
        self.assertFalse(os.path.exists(self.swap_file()))
        self.s.keys("Escape")
        self.back_in_the_reader("sleeper")
        self.quit()


if __name__ == "__main__":
    unittest.main()
