"""The reader's output replayed into xterm.js, the emulator of VS Code's
terminal: after every key of a few key scripts on the sample books, the screen
that xterm.js shows is the one the model terminal of the frame's tests shows,
cell by cell, as xterm and as xterm.js."""

import fcntl
import json
import os
import pty
import random
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time
import unittest

from tmux_session import BUILD, READER

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
XTERM = os.path.join(ROOT, "tests", "xterm")
COLUMNS, ROWS = 80, 25
KEYS = {"Down": b"\x1b[B", "Up": b"\x1b[A", "PgDn": b"\x1b[6~", "PgUp": b"\x1b[5~",
        "Home": b"\x1b[H", "End": b"\x1b[F", "Enter": b"\r", "Escape": b"\x1b", "n": b"n",
        "m": b"m"}


def record(argv, keys, cwd):
    """The reader's output on an 80 x 25 pseudo-terminal as xterm-256color: what
    it wrote before the first key, then after each key, once it fell silent."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", TOME_STATE="off")
    env.pop("NO_COLOR", None)
    proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, env=env, cwd=cwd,
                            start_new_session=True)
    os.close(slave)

    def settled(first_wait=0.4):
        # Silence for a while ends a frame; a slow frame only splits the bytes
        # between two replays' screens, which both emulators are shown alike.
        data = b""
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.1 if data else first_wait)
            if not ready:
                break
            try:
                chunk = os.read(master, 65536)
            except OSError:  # the reader has gone
                break
            if not chunk:
                break
            data += chunk
        return data

    try:
        chunks = [settled(first_wait=5)]
        for key in keys:
            os.write(master, KEYS[key])
            chunks.append(settled())
        return chunks
    finally:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
        os.close(master)


class XtermJsShowsWhatTheModelShows(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for tool in ("node", "npm"):
            if shutil.which(tool) is None:
                raise AssertionError(f"{tool} is not installed; scripts/ensure-deps installs it")
        subprocess.run([os.path.join(XTERM, "install.sh"), BUILD], check=True)
        cls.dir = tempfile.TemporaryDirectory()
        work = cls.dir.name
        # The model, built from the frame tests' own header.
        cls.model = os.path.join(work, "vt_replay")
        compiler = os.environ.get("CXX", "c++")
        subprocess.run([compiler, "-std=c++20", "-O1", "-I", os.path.join(ROOT, "tests", "platform"),
                        os.path.join(XTERM, "vt_replay.cc"), "-o", cls.model], check=True)
        # The bench books: prose with highlights, and the same prose plain.
        image, text = os.path.join(work, "book.img"), os.path.join(work, "book.txt")
        subprocess.run([os.path.join(BUILD, "make_bench_book"), image, text], check=True)
        tomec = os.path.join(BUILD, "tomec")
        cls.highlighted = os.path.join(work, "highlighted")
        quiet = dict(check=True, stdout=subprocess.DEVNULL)
        subprocess.run([tomec, "--bind", image, "-o", cls.highlighted], **quiet)
        plain_source = os.path.join(work, "plain.txt")
        with open(text) as f, open(plain_source, "w") as out:
            out.write(".pack off\n" + "".join(".text " + l if l.startswith(".") else l for l in f))
        cls.plain = os.path.join(work, "plain")
        subprocess.run([tomec, plain_source, "-o", cls.plain], **quiet)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def screens(self, command, chunks):
        paths = []
        for i, chunk in enumerate(chunks):
            paths.append(os.path.join(self.dir.name, f"chunk-{i}"))
            with open(paths[-1], "wb") as f:
                f.write(chunk)
        size = [str(COLUMNS), str(ROWS)]
        out = subprocess.run(command + size + paths, capture_output=True, text=True,
                             env=dict(os.environ, NODE_PATH=os.path.join(BUILD, "xterm",
                                                                         "node_modules")))
        self.assertEqual(out.returncode, 0, out.stderr)
        return json.loads(out.stdout)

    def check(self, reader, keys, cwd=None):
        chunks = record([reader], keys, cwd or self.dir.name)
        self.assertIn(b"\x1b[?1049h", chunks[0], "the reader did not start")
        xterm_js = self.screens(["node", os.path.join(XTERM, "replay.js")], chunks)
        models = self.screens([self.model], chunks)
        for model in ("xterm.js", "xterm"):
            self.assertEqual(len(models[model]), len(xterm_js))
            for step, (real, modelled) in enumerate(zip(xterm_js, models[model])):
                after = "the first frame" if step == 0 else f"key {step} ({keys[step - 1]})"
                for row in range(ROWS):
                    for col in range(COLUMNS):
                        if seen(real[row][col]) != seen(modelled[row][col]):
                            text = "".join(chr(c[0]) for c in real[row]).rstrip()
                            self.fail(f"after {after} of {keys}: row {row + 1} column {col + 1} "
                                      f"shows {real[row][col]} in xterm.js, "
                                      f"{modelled[row][col]} in the model as {model}; "
                                      f"the row reads {text!r}")
        return xterm_js

    def test_the_guide_paged_down_and_scrolled_back_up(self):
        screens = self.check(READER, ["Enter"] + ["PgDn"] * 5 + ["Up"] * 7 + ["Down"] * 3
                             + ["PgUp", "End"], cwd=os.path.join(ROOT, "books", "guide"))
        # The rows around this line came in black on the blue page when SD
        # brought them in.
        after_ups = ["".join(chr(c[0]) for c in row) for row in screens[13]]
        self.assertTrue(any("This line is shown on the screen only" in r for r in after_ups),
                        "\n".join(after_ups))

    def test_random_keys_on_each_book(self):
        # Mostly onwards, so that few keys find the reader at the top already.
        keys = ["Down"] * 3 + ["PgDn"] * 2 + ["Up", "PgUp", "Home", "End"]
        guide = os.path.join(ROOT, "books", "guide")
        for name, reader, cwd, seed in (("guide", READER, guide, 22),
                                        ("highlighted", self.highlighted, None, 437),
                                        ("plain", self.plain, None, 80)):
            with self.subTest(book=name):
                rng = random.Random(seed)
                script = ["Enter"] + [rng.choice(keys) for _ in range(30)]
                self.check(reader, script, cwd)

    def test_boxes_over_the_page(self):
        # The contents menu and the quit box are drawn over the page and taken away.
        self.check(self.highlighted, ["PgDn", "m", "Escape", "Escape", "n", "Down", "Up"])


def seen(cell):
    """What the eye sees of a cell: the colours after reverse video, and of a blank
    only its background."""
    ch, fg, bg, bold, blink, underline, reverse = cell
    if reverse:
        fg, bg = bg, fg
    if ch == 32 and not underline:
        return ("blank", bg)
    return (ch, fg, bg, bold, blink, underline)


if __name__ == "__main__":
    unittest.main()
