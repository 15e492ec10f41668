"""The reading place kept between runs, in a state folder of the test's own."""

import os
import shutil
import signal
import stat
import tempfile
import unittest

from tmux_session import BoundReaderTest, TmuxSession


class KeptPlace(BoundReaderTest):
    BOOK = "sectioned"

    def setUp(self):
        self.home = tempfile.TemporaryDirectory()
        self.addCleanup(self.home.cleanup)
        self.state = os.path.join(self.home.name, "state")
        self.folder = os.path.join(self.state, "tome")

    def run_reader(self, *keys, state=None, expect_note=None):
        """One run: the first section, then keys, then Q; the bottom row it showed first."""
        s = TmuxSession(env={"XDG_STATE_HOME": state or self.state})
        self.addCleanup(s.close)
        s.start_reader(reader=self.reader)
        s.wait_for_text("Select with arrow keys")
        s.keys("Enter")
        s.wait_for_row(2, lambda r: r.startswith("Line 1 "), what="the first section")
        first_bottom = s.lines()[24]
        if expect_note is not None:
            s.keys("C-s")
            s.wait_for_row(2, lambda r: r.startswith(expect_note), what="the kept place")
        s.keys(*keys)
        s.keys("q")
        self.assertEqual(s.exit_code(), 0)
        return first_bottom

    def place_files(self):
        return sorted(os.listdir(self.folder)) if os.path.isdir(self.folder) else []

    def test_the_place_comes_back_and_moves_on(self):
        self.run_reader("PageDown", "PageDown")
        [name] = self.place_files()
        path = os.path.join(self.folder, name)
        self.assertEqual(stat.S_IMODE(os.lstat(path).st_mode), 0o600)
        self.assertEqual(stat.S_IMODE(os.lstat(self.folder).st_mode), 0o700)
        with open(path) as f:
            self.assertEqual(f.read(), "tome place 1\nline 45\n")
        bottom = self.run_reader("PageDown", expect_note="Line 45 ")
        self.assertIn("Ctrl+S goes back to line 45", bottom)
        with open(path) as f:
            self.assertEqual(f.read(), "tome place 1\nline 67\n")
        self.assertEqual(self.place_files(), [name])

    def test_a_damaged_file_is_ignored_and_replaced(self):
        self.run_reader("PageDown")
        [name] = self.place_files()
        path = os.path.join(self.folder, name)
        with open(path, "w") as f:
            f.write("tome place 1\nline 9x9\n")
        bottom = self.run_reader("PageDown", "PageDown", "PageDown")
        self.assertNotIn("Ctrl+S", bottom)
        with open(path) as f:
            self.assertEqual(f.read(), "tome place 1\nline 67\n")

    def test_a_planted_link_is_not_written_through(self):
        self.run_reader("PageDown")
        [name] = self.place_files()
        path = os.path.join(self.folder, name)
        victim = os.path.join(self.home.name, "victim")
        with open(victim, "w") as f:
            f.write("tome place 1\nline 3\n")
        os.remove(path)
        os.symlink(victim, path)
        bottom = self.run_reader("PageDown", "PageDown")
        self.assertNotIn("Ctrl+S", bottom, "a link is not read either")
        with open(victim) as f:
            self.assertEqual(f.read(), "tome place 1\nline 3\n")
        self.assertFalse(os.path.islink(path))
        with open(path) as f:
            self.assertEqual(f.read(), "tome place 1\nline 45\n")

    def test_a_folder_that_cannot_be_written_keeps_nothing(self):
        # Under a file, no folder can be made; a read-only one stops whoever is not root.
        blocked = os.path.join(self.home.name, "a-file")
        with open(blocked, "w"):
            pass
        self.run_reader("PageDown", state=blocked)
        os.makedirs(self.folder)
        os.chmod(self.folder, 0o500)
        self.addCleanup(os.chmod, self.folder, 0o700)
        self.run_reader("PageDown")
        if os.geteuid() != 0:
            self.assertEqual(self.place_files(), [])
        # A folder that is a link is not used at all.
        os.chmod(self.folder, 0o700)
        shutil.rmtree(self.folder)
        elsewhere = os.path.join(self.home.name, "elsewhere")
        os.mkdir(elsewhere)
        os.symlink(elsewhere, self.folder)
        self.run_reader("PageDown")
        self.assertEqual(os.listdir(elsewhere), [])

    def test_a_terminating_signal_keeps_the_place(self):
        s = TmuxSession(env={"XDG_STATE_HOME": self.state})
        self.addCleanup(s.close)
        s.start_reader(reader=self.reader)
        s.wait_for_text("Select with arrow keys")
        s.keys("Enter", "PageDown")
        s.wait_for_row(2, lambda r: r.startswith("Line 23 "), what="a page down")
        os.kill(s.reader_pid(self.reader), signal.SIGTERM)
        self.assertEqual(s.exit_code(), 255)
        [name] = self.place_files()
        with open(os.path.join(self.folder, name)) as f:
            self.assertEqual(f.read(), "tome place 1\nline 23\n")

    def test_tome_state_off_keeps_nothing(self):
        s = TmuxSession(env={"XDG_STATE_HOME": self.state, "TOME_STATE": "off"})
        self.addCleanup(s.close)
        s.start_reader(reader=self.reader)
        s.wait_for_text("Select with arrow keys")
        s.keys("Enter", "PageDown", "q")
        self.assertEqual(s.exit_code(), 0)
        self.assertFalse(os.path.exists(self.state))


if __name__ == "__main__":
    unittest.main()
