"""An EPUB compiled by tomec and read in a real terminal: the contents menu its
navigation document gives, a chapter opened from it, laid out as a Markdown
book would be, and the info screen made of its package's metadata."""

import os
import tempfile
import unittest
import zipfile

from tmux_session import TmuxSession, compile_reader

CHAPTERS = ["Departure", "The Long Road", "Arrival"]


def chapter(i, name):
    return ('<?xml version="1.0" encoding="utf-8"?>\n<html xmlns="http://www.w3.org/1999/xhtml">'
            f'<head><title/></head><body><h1>{name}</h1>'
            f'<p>Chapter {i + 1} begins <em>here</em>.</p>'
            '<ul><li>a first point</li><li>a second point</li></ul></body></html>')


def write_epub(path):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("mimetype", "application/epub+zip", compress_type=zipfile.ZIP_STORED)
        z.writestr("META-INF/container.xml",
                   '<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">'
                   '<rootfiles><rootfile full-path="OEBPS/book.opf" '
                   'media-type="application/oebps-package+xml"/></rootfiles></container>')
        items = "".join(f'<item id="c{i}" href="c{i}.xhtml" media-type="application/xhtml+xml"/>'
                        for i in range(len(CHAPTERS)))
        spine = "".join(f'<itemref idref="c{i}"/>' for i in range(len(CHAPTERS)))
        z.writestr("OEBPS/book.opf",
                   '<package xmlns="http://www.idpf.org/2007/opf" version="3.0">'
                   '<metadata xmlns:dc="http://purl.org/dc/elements/1.1/">'
                   '<dc:title>A Journey</dc:title><dc:creator>Pat Walker</dc:creator>'
                   '<dc:publisher>Road Books</dc:publisher><dc:date>2021-06-01</dc:date></metadata>'
                   '<manifest><item id="nav" href="nav.xhtml" properties="nav" '
                   f'media-type="application/xhtml+xml"/>{items}</manifest><spine>{spine}</spine>'
                   '</package>')
        entries = "".join(f'<li><a href="c{i}.xhtml">{name}</a></li>'
                          for i, name in enumerate(CHAPTERS))
        z.writestr("OEBPS/nav.xhtml",
                   '<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops">'
                   f'<body><nav epub:type="toc"><ol>{entries}</ol></nav></body></html>')
        for i, name in enumerate(CHAPTERS):
            z.writestr(f"OEBPS/c{i}.xhtml", chapter(i, name))


class EpubBook(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        source = os.path.join(cls.dir.name, "journey.epub")
        write_epub(source)
        cls.reader = compile_reader(source, os.path.join(cls.dir.name, "journey"))

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def test_menu_chapter_and_info(self):
        s = TmuxSession(height=25)
        self.addCleanup(s.close)
        s.start_reader(reader=self.reader)
        s.wait_for_text("Select with arrow keys")
        entries = [line.strip(" │") for line in s.lines()]
        self.assertEqual([e for e in entries if e in CHAPTERS], CHAPTERS)
        self.assertIn("A Journey", s.lines()[1], "the title above the menu")

        s.keys("Down", "Enter")
        s.wait_for(lambda t: t.split("\n")[1].rstrip() == "  The Long Road", what="the chapter's heading")
        lines = [line.rstrip() for line in s.lines()]
        self.assertIn("  Chapter 2 begins here.", lines)
        self.assertIn("    \u2022 a second point", lines)

        s.keys("i")
        s.wait_for_text("made by tomec from EPUB")
        shown = [line[line.find("│") + 1:line.rfind("│")].strip() for line in s.lines()
                 if line.count("│") >= 2]
        for line in ("A Journey", "by Pat Walker", "Road Books", "2021-06-01", "journey.epub"):
            self.assertIn(line, shown)


if __name__ == "__main__":
    unittest.main()
