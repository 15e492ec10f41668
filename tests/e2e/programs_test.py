"""Programs named in the book, run from the real reader in a real terminal: found
along PATH, given the terminal, the reader swapped out meanwhile, and the reader
back afterwards."""

import os
import stat
import subprocess
import tempfile
import textwrap
import time
import unittest

from tmux_session import BUILD, TmuxSession, styled_rows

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

BOOKS = {
    "args": '[X :MyProg one  "two words" Three]Run my program',
    "nopause": "[X -P :MyProg]Run it without a pause",
    "noswap": "[X -S :MyProg]Run it without swapping",
    "missing": "[X :nosuchprog]Run a program that is not there",
    "sleeper": "[X :sleeper]Run a program that sleeps",
}


def setUpModule():
    global _dir, READERS, BIN
    _dir = tempfile.TemporaryDirectory()
    BIN = os.path.join(_dir.name, "bin")
    os.mkdir(BIN)
    for name, text in (("myprog", MYPROG), ("sleeper", SLEEPER)):
        path = os.path.join(BIN, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, stat.S_IRWXU)
    READERS = {}
    for kind, line in BOOKS.items():
        source = os.path.join(_dir.name, kind + ".txt")
        with open(source, "w") as f:
            f.write(f".title Programs: {kind}\n\n{line}\n\nThe end of the page.\n")
        reader = os.path.join(_dir.name, kind)
        subprocess.run([os.path.join(BUILD, "tomec"), source, "--reader",
                        os.path.join(BUILD, "tome_unbound"), "-o", reader], check=True,
                       capture_output=True)
        READERS[kind] = reader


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
