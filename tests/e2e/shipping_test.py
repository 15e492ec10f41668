"""tome as it ships: a reader that needs nothing, not even the C library or
/proc, and runs on any terminal, its manual pages, make install and the Debian
package."""

import os
import re
import shutil
import stat
import subprocess
import tempfile
import unittest

from tmux_session import BUILD, TmuxSession, bind_test_reader, styled_rows

SOURCE = os.path.join(os.path.dirname(__file__), "..", "..")
MAN_PAGES = ["tome.1", "tomec.1", "tome-book.5"]
BOOK = ".title Shipped\nA book compiled by an installed tomec.\nIts second line.\n"


def cache_value(name):
    with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith(name + ":"):
                return line.strip().split("=", 1)[1]
    return None


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        return re.search(r"project\(tome VERSION ([0-9.]+)", f.read()).group(1)


def compile_and_read(test, tomec, folder):
    """Compiles a small book with tomec (its default reader) and reads it in tmux,
    started in `folder`."""
    source = os.path.join(folder, "shipped.txt")
    with open(source, "w") as f:
        f.write(BOOK)
    reader = os.path.join(folder, "shipped")
    out = subprocess.run([tomec, source, "-o", reader], capture_output=True, text=True)
    test.assertEqual(out.returncode, 0, out.stderr)
    s = TmuxSession()
    test.addCleanup(s.close)
    s.send_line(f"cd {folder}")
    s.start_reader(reader=reader)
    s.wait_for_text("A book compiled by an installed tomec.")
    test.assertTrue(s.lines()[0].startswith("Shipped"), s.lines()[0])
    s.keys("q")
    test.assertEqual(s.exit_code(), 0)


def top_row_of_the_guide(test, reader, folder):
    """The guide's top status row on its first section, with `folder` as the current
    folder and no HELP.DOC along the PATH."""
    s = TmuxSession()
    test.addCleanup(s.close)
    s.env = {"PATH": "/usr/bin:/bin"}
    s.send_line(f"cd {folder}")
    s.start_reader(reader=reader)
    s.wait_for_text("Select with arrow keys")
    s.keys("Enter")
    s.wait_for(lambda t: "<M>enu" in t, what="the first section")
    row = s.lines()[0]
    s.keys("q")
    test.assertEqual(s.exit_code(), 0)
    return row


def readelf(option, program):
    return subprocess.run(["readelf", option, "-W", os.path.join(BUILD, program)],
                          capture_output=True, text=True, check=True).stdout


def needed_libraries(program):
    return set(re.findall(r"\(NEEDED\)\s+Shared library: \[(.*)\]", readelf("-d", program)))


def empty_root(test, reader, mode=0o755):
    """A root folder that holds the reader as /tome and nothing else: no /proc,
    no C library, no terminfo, no /tmp."""
    root = tempfile.mkdtemp(prefix="tome-root-")
    test.addCleanup(shutil.rmtree, root)
    shutil.copyfile(reader, os.path.join(root, "tome"))
    os.chmod(os.path.join(root, "tome"), mode)
    os.chmod(root, 0o755)
    return root


def entries(root):
    return sorted(os.path.relpath(os.path.join(d, name), root)
                  for d, folders, files in os.walk(root) for name in folders + files)


STATIC = cache_value("TOME_STATIC") == "ON"
AS_ROOT = os.geteuid() == 0 and shutil.which("chroot") is not None


class PortableReader(unittest.TestCase):
    C_LIBRARY = {"libc.so.6", "libm.so.6", "ld-linux-x86-64.so.2"}

    @unittest.skipUnless(STATIC, "built with TOME_STATIC off")
    def test_the_reader_has_no_loader_and_no_shared_library(self):
        for program in ("tome_unbound", "tome"):
            with self.subTest(program=program):
                self.assertNotIn("INTERP", readelf("-l", program))
                self.assertEqual(needed_libraries(program), set())

    @unittest.skipUnless(STATIC, "built with TOME_STATIC off")
    def test_tomec_needs_nothing_but_the_c_library(self):
        needed = needed_libraries("tomec")
        self.assertIn("libc.so.6", needed)
        self.assertLessEqual(needed, self.C_LIBRARY)

    @unittest.skipUnless(STATIC, "built with TOME_STATIC off")
    @unittest.skipUnless(AS_ROOT, "chroot needs root")
    def test_the_guide_shows_its_first_page_in_an_empty_root(self):
        root = empty_root(self, os.path.join(BUILD, "tome"))
        s = TmuxSession()
        self.addCleanup(s.close)
        # /dev holds the pane's terminal alone, which the reader has as its
        # standard input and output.
        tty = s.pane("#{pane_tty}")
        os.makedirs(os.path.join(root, os.path.dirname(tty).lstrip("/")))
        os.mknod(os.path.join(root, tty.lstrip("/")), stat.S_IFCHR | 0o620,
                 os.stat(tty).st_rdev)
        before = entries(root)
        # No TERM: the built-in description, read from the reader itself, by a
        # user who may write nowhere.
        s.start_reader("-i", shutil.which("chroot"), "--userspec=65534:65534", root, "/tome",
                       reader="/usr/bin/env")
        s.wait_for_text("Choose a section and press Enter")
        s.keys("Enter")
        s.wait_for(lambda t: "<M>enu" in t, what="the first section")
        self.assertIn("Welcome", s.lines()[0])
        s.keys("q")
        self.assertEqual(s.exit_code(), 0)
        self.assertEqual(entries(root), before)

    @unittest.skipUnless(STATIC, "built with TOME_STATIC off")
    @unittest.skipUnless(AS_ROOT, "chroot needs root")
    def test_a_reader_that_cannot_read_its_own_file_says_what_it_tried(self):
        # Executable but not readable by the user that runs it, with no /proc.
        root = empty_root(self, os.path.join(BUILD, "tome"), mode=0o711)
        out = subprocess.run([shutil.which("chroot"), "--userspec=65534:65534", root, "/tome"],
                             env={"PATH": "/bin"}, capture_output=True, text=True,
                             stdin=subprocess.DEVNULL)
        self.assertEqual(out.returncode, 1)
        self.assertEqual(out.stderr, "tome: cannot open the reader's own file to find its book; "
                         "tried /proc/self/exe (/proc is not mounted), /tome\n")

    def test_a_terminal_without_a_description_gets_the_built_in_one(self):
        with tempfile.TemporaryDirectory() as folder:
            reader = bind_test_reader("sample", folder)
            tmp = os.path.join(folder, "tmp")
            os.mkdir(tmp)
            ways = {"TERM names no description": ([reader], "tome-no-such-terminal"),
                    "TERM unset": (["-u", "TERM", reader], None)}
            for way, (args, term) in ways.items():
                with self.subTest(way):
                    s = TmuxSession()
                    self.addCleanup(s.close)
                    s.env = {"TMPDIR": tmp, **({"TERM": term} if term else {})}
                    s.start_reader(*args[:-1], reader=args[-1]) if term else \
                        s.start_reader(*args, reader="/usr/bin/env")
                    s.wait_for_text("Welcome to tome")
                    # Its eight colours: the title in yellow (bold) on black.
                    cells = styled_rows(s.screen(colours=True))[5]
                    at = "".join(ch for ch, _ in cells).index("tome")
                    self.assertEqual((cells[at][1].fg, cells[at][1].bg), (3, 0))
                    self.assertTrue(cells[at][1].bold)
                    s.keys("PgDn")
                    s.wait_for(lambda t: "Welcome to tome" not in t, what="the next page")
                    self.assertEqual(os.listdir(tmp), [], "nothing written for the description")
                    s.keys("q")
                    self.assertEqual(s.exit_code(), 0)


class ManualPages(unittest.TestCase):
    def test_each_page_renders_without_warnings_and_carries_the_version(self):
        for page in MAN_PAGES:
            path = os.path.join(BUILD, "man", page)
            with self.subTest(page=page):
                groff = subprocess.run(["groff", "-man", "-ww", "-z", path],
                                       capture_output=True, text=True)
                self.assertEqual((groff.returncode, groff.stderr), (0, ""))
                mandoc = subprocess.run(["mandoc", "-T", "lint", "-W", "warning", path],
                                        capture_output=True, text=True)
                self.assertEqual((mandoc.returncode, mandoc.stdout + mandoc.stderr), (0, ""))
                with open(path) as f:
                    self.assertIn(f'"tome {project_version()}"', f.readline())


class Install(unittest.TestCase):
    def setUp(self):
        # A test install must not take the place of the user's own record of one.
        self.manifest = os.path.join(BUILD, "installed-files.txt")
        kept = self.manifest + ".kept"
        if os.path.exists(self.manifest):
            os.replace(self.manifest, kept)
            self.addCleanup(os.replace, kept, self.manifest)

    def test_install_runs_from_its_folders_and_uninstall_removes_it(self):
        with tempfile.TemporaryDirectory() as destdir:
            make = ["make", "--no-print-directory", "-C", SOURCE, f"BUILD={os.path.abspath(BUILD)}",
                    f"DESTDIR={destdir}", "PREFIX=/opt/tome-test"]
            subprocess.run(make + ["install"], check=True, capture_output=True)
            prefix = os.path.join(destdir, "opt/tome-test")
            for path in ["bin/tome", "bin/tomec", "share/tome/HELP.DOC",
                         "share/man/man1/tome.1.gz", "share/man/man1/tomec.1.gz",
                         "share/man/man5/tome-book.5.gz", "share/doc/tome/README.md",
                         "share/doc/tome/book-format.md", "share/doc/tome/copyright"]:
                self.assertTrue(os.path.isfile(os.path.join(prefix, path)), path)
            tomec = os.path.join(prefix, "bin/tomec")
            version = subprocess.run([tomec, "--version"], capture_output=True, text=True)
            self.assertEqual(version.stdout, f"tomec {project_version()}\n")
            with tempfile.TemporaryDirectory() as work:
                compile_and_read(self, tomec, work)
                # The installed guide finds its help beside its bin folder, the one
                # in the build folder the help it carries: the status row offers F1.
                installed = top_row_of_the_guide(self, os.path.join(prefix, "bin/tome"), work)
                self.assertIn(" F1, <M>enu", installed)
                built = top_row_of_the_guide(self, os.path.join(BUILD, "tome"), work)
                self.assertIn(" F1, <M>enu", built)

            subprocess.run(make + ["uninstall"], check=True, capture_output=True)
            left = [os.path.join(d, f) for d, _, files in os.walk(destdir) for f in files]
            self.assertEqual(left, [])
            for folder in ["share/tome", "share/doc/tome"]:
                self.assertFalse(os.path.exists(os.path.join(prefix, folder)), folder)


class DebianPackage(unittest.TestCase):
    def test_the_package_holds_what_debian_expects_and_its_tomec_works(self):
        with tempfile.TemporaryDirectory() as work:
            subprocess.run(["cpack", "-G", "DEB", "--config",
                            os.path.join(BUILD, "CPackConfig.cmake"), "-B", work],
                           check=True, capture_output=True, cwd=work)
            debs = [f for f in os.listdir(work) if f.endswith(".deb")]
            self.assertEqual(len(debs), 1, debs)
            deb = os.path.join(work, debs[0])
            field = lambda name: subprocess.run(["dpkg-deb", "-f", deb, name], check=True,
                                                capture_output=True, text=True).stdout.strip()
            self.assertEqual(field("Package"), "tome")
            self.assertEqual(field("Version"), project_version())
            if cache_value("TOME_STATIC") == "ON":
                self.assertRegex(field("Depends"), r"^libc6( \(>= [0-9.]+\))?$")
            contents = subprocess.run(["dpkg-deb", "-c", deb], check=True, capture_output=True,
                                      text=True).stdout
            for path in ["./usr/bin/tome", "./usr/bin/tomec", "./usr/share/tome/HELP.DOC",
                         "./usr/share/man/man1/tome.1.gz", "./usr/share/man/man1/tomec.1.gz",
                         "./usr/share/man/man5/tome-book.5.gz", "./usr/share/doc/tome/copyright"]:
                self.assertIn(" " + path + "\n", contents)
            root = os.path.join(work, "root")
            subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
            page = subprocess.run(["gzip", "-dc", os.path.join(root, "usr/share/man/man1/tome.1.gz")],
                                  check=True, capture_output=True, text=True).stdout
            self.assertTrue(page.startswith(".TH TOME 1"), page[:40])
            compile_and_read(self, os.path.join(root, "usr/bin/tomec"), work)


if __name__ == "__main__":
    unittest.main()
