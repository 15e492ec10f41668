"""The real reader in a real terminal emulator (tmux): what a user sees and gets."""

import os
import signal
import subprocess
import tempfile
import unittest

from tmux_session import BUILD, TmuxSession, bind_test_reader, styled_rows

_dir = None
SAMPLE = None


def setUpModule():
    global _dir, SAMPLE
    _dir = tempfile.TemporaryDirectory()
    SAMPLE = bind_test_reader("sample", _dir.name)


def tearDownModule():
    _dir.cleanup()

# The VGA colours as the 256-colour palette shows them.
BLACK, BLUE, LIGHT_GREY, YELLOW, WHITE = 16, 19, 145, 227, 231


class FirstPage(unittest.TestCase):
    def check_first_page(self, term):
        s = TmuxSession(term=term)
        self.addCleanup(s.close)
        s.start_reader(reader=SAMPLE)
        s.wait_for_text("Welcome to tome")
        screen = styled_rows(s.screen(colours=True))
        lines = s.lines()
        self.assertTrue(lines[0].startswith("tome sample book"), lines[0])
        self.assertTrue(lines[0].rstrip().endswith("<H>elp, <I>nfo"), lines[0])
        self.assertEqual(lines[1][:32], "╔" + "═" * 30 + "╗")
        self.assertEqual(lines[2][:4], "║   ")
        self.assertTrue(lines[5].startswith("  Welcome to tome, a reader"), lines[5])
        self.assertIn("┌───┐ │ └───┘", lines[11])
        self.assertIn("café, naïve, ¿qué?", lines[12])
        self.assertEqual(len(lines[16]), 80)
        self.assertEqual(lines[16][79], "»")
        self.assertTrue(lines[24].startswith(" L:   23  40%") and "↑/↓" in lines[24], lines[24])

        cells = screen[5]
        text = "".join(ch for ch, _ in cells)
        at = text.index("tome")
        self.assertEqual(cells[at][1].fg, YELLOW)
        self.assertEqual(cells[at][1].bg, BLACK)
        self.assertEqual(cells[at - 2][1].fg, LIGHT_GREY)
        status = screen[0][0][1]
        self.assertEqual((status.fg, status.bg), (BLACK, LIGHT_GREY))

    def test_first_page_under_tmux(self):
        self.check_first_page("tmux-256color")

    def test_first_page_under_screen(self):
        self.check_first_page("screen-256color")


class Keys(unittest.TestCase):
    def setUp(self):
        self.s = TmuxSession()
        self.addCleanup(self.s.close)

    def test_alt_c_cycles_to_the_books_own_colours(self):
        self.s.start_reader(reader=SAMPLE)
        self.s.wait_for_text("Welcome to tome")
        self.s.keys("M-c")
        self.s.wait_for(lambda _: styled_rows(self.s.screen(colours=True))[5][0][1].bg == BLUE,
                        what="the book's colours")
        cell = styled_rows(self.s.screen(colours=True))[5][0][1]
        self.assertEqual((cell.fg, cell.bg), (WHITE, BLUE))

    def test_q_quits_with_0_and_the_terminal_comes_back(self):
        self.s.start_reader(reader=SAMPLE)
        self.s.wait_for_text("Welcome to tome")
        self.s.keys("q")
        self.assertEqual(self.s.exit_code(), 0)
        screen = self.s.screen()
        self.assertIn("BEFORE-THE-READER", screen)
        self.assertNotIn("Welcome to tome", screen)

    def test_esc_asks_and_y_quits(self):
        self.s.start_reader(reader=SAMPLE)
        self.s.wait_for_text("Welcome to tome")
        self.s.keys("Escape")
        self.s.wait_for_text("Quit? (Y/N) Y")
        self.s.keys("n")
        self.s.wait_for(lambda t: "Quit?" not in t, what="the question to go")
        self.s.keys("Escape")
        self.s.wait_for_text("Quit? (Y/N) Y")
        self.s.keys("y")
        self.assertEqual(self.s.exit_code(), 0)

    def test_bad_colour_option_prints_one_line_and_draws_nothing(self):
        self.s.start_reader("19", reader=SAMPLE)
        self.assertEqual(self.s.exit_code(), 2)
        self.assertEqual(self.s.pane("#{alternate_on}"), "0")
        lines = self.s.lines()
        at = next(i for i, l in enumerate(lines) if "BEFORE-THE-READER" in l)
        self.assertEqual(lines[at + 1],
                         'tome: "19" is not a colour scheme. Valid colours 0..18 '
                         '(tome --help tells more)')


class CommandLine(unittest.TestCase):
    def run_reader(self, *args):
        return subprocess.run([SAMPLE, *args], capture_output=True, timeout=10,
                              stdin=subprocess.DEVNULL)

    def test_each_command_line_answers_with_lf_line_ends(self):
        tomec = subprocess.run([os.path.join(BUILD, "tomec"), "--version"], capture_output=True,
                               check=True)
        version = tomec.stdout.decode().split()[-1]
        refused = ('tome: "{}" is not a colour scheme. Valid colours 0..18 '
                   '(tome --help tells more)\n')
        cases = [
            (["--version"], 0, f"tome {version}\n", ""),
            (["--foo"], 2, "", 'tome: unknown option "--foo" (tome --help tells more)\n'),
            # A file to show, but nowhere to show it.
            (["foo"], 1, "", "tome: standard output is not a terminal; tome shows text full "
                             "screen on one\n"),
            (["19"], 2, "", refused.format("19")),
            (["-1"], 2, "", refused.format("-1")),
        ]
        for args, code, out, err in cases:
            with self.subTest(args=args):
                got = self.run_reader(*args)
                self.assertEqual(got.returncode, code)
                self.assertEqual(got.stdout.decode(), out)
                self.assertEqual(got.stderr.decode(), err)
        help = self.run_reader("--help")
        self.assertEqual(help.returncode, 0)
        self.assertEqual(help.stderr, b"")
        self.assertTrue(help.stdout.startswith(b"Usage: tome [SCHEME]\n"), help.stdout)
        self.assertIn(b"TOME_TEXT", help.stdout)
        self.assertIn(b"tome(1)", help.stdout)
        self.assertNotIn(b"\r", help.stdout)
        # The unbound reader answers too: the book is not needed for them.
        unbound = subprocess.run([os.path.join(BUILD, "tome_unbound"), "--version"],
                                 capture_output=True, timeout=10)
        self.assertEqual(unbound.stdout.decode(), f"tome {version}\n")


class BoundBook(unittest.TestCase):
    def run_reader(self, path):
        return subprocess.run([path], capture_output=True, timeout=10)

    def test_a_reader_without_a_book_or_with_a_damaged_one_exits_1_untouched(self):
        unbound = os.path.join(BUILD, "tome_unbound")
        out = self.run_reader(unbound)
        self.assertEqual(out.returncode, 1)
        self.assertIn(b"carries no book", out.stderr)
        self.assertEqual(out.stdout, b"", "nothing is sent to the terminal")

        damaged = os.path.join(_dir.name, "damaged")
        with open(SAMPLE, "rb") as f:
            data = bytearray(f.read())
        data[-8] ^= 1  # the image length in the trailer
        with open(damaged, "wb") as f:
            f.write(data)
        os.chmod(damaged, 0o755)
        out = self.run_reader(damaged)
        self.assertEqual(out.returncode, 1)
        self.assertIn(b"damaged", out.stderr)
        self.assertEqual(out.stdout, b"")


class Signals(unittest.TestCase):
    def test_signals_end_with_255_and_restore_the_terminal(self):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                s = TmuxSession()
                self.addCleanup(s.close)
                s.start_reader(reader=SAMPLE)
                s.wait_for_text("Welcome to tome")
                pid = s.reader_pid(SAMPLE)
                self.assertIsNotNone(pid)
                os.kill(pid, sig)
                self.assertEqual(s.exit_code(), 255)
                screen = s.screen()
                self.assertIn("BEFORE-THE-READER", screen)
                self.assertIn("^C", screen)
                self.assertNotIn("Welcome to tome", screen)


class Sizes(unittest.TestCase):
    def test_small_terminal_gets_a_notice_and_the_page_comes_back(self):
        s = TmuxSession(width=60, height=20)
        self.addCleanup(s.close)
        s.start_reader(reader=SAMPLE)
        s.wait_for_text("80")
        self.assertNotIn("Welcome", s.screen())
        s.resize(80, 25)
        s.wait_for_text("Welcome to tome")
        s.keys("q")
        self.assertEqual(s.exit_code(), 0)

    def test_every_row_of_a_tall_terminal_is_used(self):
        s = TmuxSession(height=43)
        self.addCleanup(s.close)
        s.start_reader(reader=SAMPLE)
        s.wait_for_text("Welcome to tome")
        lines = s.lines()
        self.assertTrue(lines[42].startswith(" L:   41  71%"), lines[42])


if __name__ == "__main__":
    unittest.main()
