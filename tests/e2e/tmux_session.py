"""A private tmux server running one shell, for driving the real reader."""

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

BUILD = os.environ.get("TOME_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
READER = os.path.abspath(os.path.join(BUILD, "tome"))

SGR = re.compile(r"\x1b\[[0-9;:]*m")


class TmuxSession:
    def __init__(self, term="tmux-256color", width=80, height=25, env=None):
        # The server's socket and the exit file live in a folder of this session's
        # own, removed with it by close().
        self.dir = tempfile.mkdtemp(prefix="tome-e2e-")
        self.socket = os.path.join(self.dir, "tmux")
        self.exit_file = os.path.join(self.dir, "exit")
        self.env = dict(env or {})
        try:
            self._tmux("-f", "/dev/null", "new-session", "-d", "-x", str(width), "-y",
                       str(height), "-e", "PS1=$ ", "bash --norc --noprofile")
            self._tmux("set", "-sg", "escape-time", "20")
            self._tmux("set", "-g", "default-terminal", term)
            self._tmux("set", "-g", "status", "off")
            # The first window started before default-terminal was set: replace it.
            self._tmux("respawn-pane", "-k", "-e", "PS1=$ ", "bash --norc --noprofile")
        except BaseException:
            self.close()
            raise

    def _tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.socket] + list(args), check=True,
                              capture_output=True, text=True).stdout

    def start_reader(self, *args, marker="BEFORE-THE-READER", reader=READER):
        """Runs the reader in the shell; its exit code lands in exit_file."""
        env = " ".join(f"{k}={shlex.quote(v)}" for k, v in self.env.items())
        cmd = (f"clear; echo {marker}; {env} {shlex.quote(reader)} "
               + " ".join(shlex.quote(a) for a in args)
               + f"; echo $? > {shlex.quote(self.exit_file)}")
        self.send_line(cmd)

    def send_line(self, text):
        self._tmux("send-keys", "-l", text)
        self._tmux("send-keys", "Enter")

    def keys(self, *keys):
        self._tmux("send-keys", *keys)

    def resize(self, width, height):
        self._tmux("resize-window", "-x", str(width), "-y", str(height))

    def screen(self, colours=False):
        args = ["capture-pane", "-p", "-N"]
        if colours:
            args.append("-e")
        return self._tmux(*args)

    def lines(self):
        return self.screen().split("\n")

    def wait_for(self, predicate, timeout=5.0, what="the screen"):
        deadline = time.time() + timeout
        while time.time() < deadline:
            text = self.screen()
            if predicate(text):
                return text
            time.sleep(0.05)
        raise AssertionError(f"timed out waiting for {what}; screen was:\n{self.screen()}")

    def wait_for_row(self, n, test, timeout=5.0, what="the row"):
        """Waits until row n (from 1) of one capture passes test."""
        return self.wait_for(lambda t: test(t.split("\n")[n - 1]), timeout, what)

    def wait_for_text(self, text, timeout=5.0):
        return self.wait_for(lambda s: text in s, timeout, repr(text))

    def exit_code(self, timeout=5.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if os.path.exists(self.exit_file):
                with open(self.exit_file) as f:
                    content = f.read().strip()
                if content:
                    return int(content)
            time.sleep(0.05)
        raise AssertionError("the reader did not end; screen was:\n" + self.screen())

    def reader_pid(self, reader=READER):
        out = subprocess.run(["pgrep", "-f", "-n", "^" + re.escape(reader)], capture_output=True,
                             text=True).stdout.strip()
        return int(out) if out else None

    def pane(self, format):
        """A tmux format for the pane: #{alternate_on}, #{cursor_flag} ..."""
        return self._tmux("display-message", "-p", format).strip()

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)
        shutil.rmtree(self.dir, ignore_errors=True)


def compile_reader(source, reader, *args):
    """A reader carrying the book tomec compiles from source (with args), written to reader."""
    subprocess.run([os.path.join(BUILD, "tomec"), source, *args, "--reader",
                    os.path.join(BUILD, "tome_unbound"), "-o", reader], check=True,
                   capture_output=True)
    return reader


def bind_test_reader(kind, directory):
    """A reader carrying one of the test books, written into directory."""
    image = os.path.join(directory, kind + ".img")
    reader = os.path.join(directory, kind)
    subprocess.run([os.path.join(BUILD, "make_sample_image"), image, kind], check=True)
    subprocess.run([os.path.join(BUILD, "tomec"), "--bind", image, "--reader",
                    os.path.join(BUILD, "tome_unbound"), "-o", reader], check=True)
    return reader


class BoundReaderTest(unittest.TestCase):
    """Tests on a reader bound to one of the test books (BOOK), each in a fresh tmux."""

    BOOK = "sectioned"

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.reader = bind_test_reader(cls.BOOK, cls.dir.name)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def setUp(self):
        self.s = TmuxSession()
        self.addCleanup(self.s.close)

    def row(self, n):
        return self.s.lines()[n - 1]

    def wait_row_starts(self, n, start, what=None, timeout=5.0):
        self.s.wait_for_row(n, lambda r: r.startswith(start), timeout, what or repr(start))


class Style:
    def __init__(self):
        self.fg = None  # None: the terminal's default; else a 256-colour index
        self.bg = None
        self.bold = self.reverse = self.underline = False

    def copy(self):
        c = Style()
        c.__dict__.update(self.__dict__)
        return c

    def apply(self, params):
        nums = [int(p) if p else 0 for p in params.replace(":", ";").split(";")] or [0]
        i = 0
        while i < len(nums):
            n = nums[i]
            if n == 0:
                self.__init__()
            elif n == 1:
                self.bold = True
            elif n == 4:
                self.underline = True
            elif n == 7:
                self.reverse = True
            elif n == 22:
                self.bold = False
            elif n == 24:
                self.underline = False
            elif n == 27:
                self.reverse = False
            elif n in (38, 48) and i + 2 < len(nums) and nums[i + 1] == 5:
                if n == 38:
                    self.fg = nums[i + 2]
                else:
                    self.bg = nums[i + 2]
                i += 2
            elif 30 <= n <= 37:
                self.fg = n - 30
            elif 90 <= n <= 97:
                self.fg = n - 90 + 8
            elif 40 <= n <= 47:
                self.bg = n - 40
            elif 100 <= n <= 107:
                self.bg = n - 100 + 8
            elif n == 39:
                self.fg = None
            elif n == 49:
                self.bg = None
            i += 1


def styled_rows(capture):
    """The rows of a capture-pane -e capture as (character, style) pairs. tmux sends
    only changes of style, carried over from one row to the next."""
    rows = []
    style = Style()
    for line in capture.split("\n"):
        out = []
        pos = 0
        for m in SGR.finditer(line):
            for ch in line[pos:m.start()]:
                out.append((ch, style.copy()))
            style.apply(m.group(0)[2:-1])
            pos = m.end()
        for ch in line[pos:]:
            out.append((ch, style.copy()))
        rows.append(out)
    return rows
