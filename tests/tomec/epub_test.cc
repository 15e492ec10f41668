// EPUB books made from small containers written here: an EPUB 2 with an NCX,
// an EPUB 3 with a navigation document, one with a table and footnotes, and
// the containers tomec refuses, each with its reason.
#include "tomec/epub.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "tomec/command_line.h"

namespace tome {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// A zip container of the entries, deflated, written with minizip.
std::string Zip(const Entries& entries) {
  // The archive goes through a file on disk because zipOpen64 takes a path. Its bytes are read
  // back only after zipClose, which writes the central directory; read any sooner, the container
  // would be incomplete.
  TempFolder folder;
  std::string path = folder.Path("book.epub");
  zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  EXPECT_NE(zf, nullptr);
  for (const auto& [name, bytes] : entries) {
    zip_fileinfo info{};
    // The EPUB container format wants the mimetype entry uncompressed and first, so method 0 and
    // level 0 store it as it is. Epub2 and Epub3 list it first, and Entries is a vector, so it
    // stays first; a sorted map would put META-INF ahead of it.
    bool stored = name == "mimetype";
    zipOpenNewFileInZip64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                          stored ? 0 : Z_DEFLATED, stored ? 0 : 9, 0);
    // The length parameter is an unsigned int, hence the cast. The largest entry in these tests is
    // a little over 4 MiB, far within its range.
    zipWriteInFileInZip(zf, bytes.data(), static_cast<unsigned>(bytes.size()));
    // Closing the entry finishes its deflate stream and records its checksum and sizes, so it has
    // to happen before the next entry is opened.
    zipCloseFileInZip(zf);
  }
  zipClose(zf, nullptr);
  return TempFolder::Read(path);
}

// The three fixtures share this one. It puts the package file in OEBPS, and the package's hrefs
// count from there: text/ch1.xhtml in a manifest means the entry OEBPS/text/ch1.xhtml.
const std::string Container =
    "<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
    "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n<rootfiles><rootfile "
    "full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles>\n"
    "</container>\n";

// The self-closed title is deliberate: an HTML parser takes it for an opening tag and reads the
// body as title text. The epub prefix must be declared for the epub:type attributes that bodies
// carry. The style sheet link is relative to the document, so it reaches OEBPS/style.css only from
// a folder such as OEBPS/text.
std::string Xhtml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE html>\n<html "
         "xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">"
         "<head><title/><link rel=\"stylesheet\" href=\"../style.css\"/></head>\n<body>" +
         body + "</body></html>\n";
}

// The parts are pasted in unescaped, so callers pass finished XML. The spine comes as a whole
// element, unlike the metadata and the manifest, because an EPUB 2 spine carries a toc attribute
// that an EPUB 3 one does without.
std::string Package(const std::string& version, const std::string& metadata,
                    const std::string& manifest, const std::string& spine) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package "
         "xmlns=\"http://www.idpf.org/2007/opf\" version=\"" +
         version +
         "\" unique-identifier=\"id\">\n<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
         "xmlns:opf=\"http://www.idpf.org/2007/opf\">" +
         metadata + "</metadata>\n<manifest>" + manifest + "</manifest>\n" + spine +
         "\n</package>\n";
}

// An EPUB 2: its NCX nests an entry at a place inside the first chapter; the
// second chapter's name is %-escaped in the package; a style sheet hides an element.
Entries Epub2() {
  // The headings and the NCX disagree on purpose. The first chapter is "Chapter 1" in its h1 but
  // "The First Chapter" in the NCX, and the tests expect the h1 to win. "A Part of It" stands only
  // in the NCX, "Inner heading" only in the document, and the second chapter has no heading at
  // all, so its section can come only from the NCX.
  return {
      {"mimetype", "application/epub+zip"},
      {"META-INF/container.xml", Container},
      {"OEBPS/content.opf",
       Package("2.0",
               "<dc:title>Two Chapters</dc:title><dc:creator opf:role=\"aut\">Ann "
               "Author</dc:creator><dc:creator>Bo Second</dc:creator><dc:publisher>Small "
               "Press</dc:publisher><dc:date>2019-05-01T00:00:00Z</dc:date>",
               "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
               "<item id=\"c1\" href=\"text/ch1.xhtml\" media-type=\"application/xhtml+xml\"/>"
               "<item id=\"c2\" href=\"text/ch%202.xhtml\" media-type=\"application/xhtml+xml\"/>"
               "<item id=\"css\" href=\"style.css\" media-type=\"text/css\"/>",
               "<spine toc=\"ncx\"><itemref idref=\"c1\"/><itemref idref=\"c2\"/></spine>")},
      {"OEBPS/toc.ncx",
       "<?xml version=\"1.0\"?>\n<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" "
       "version=\"2005-1\"><head><meta name=\"dtb:uid\" content=\"x\"/></head>\n"
       "<docTitle><text>Two Chapters</text></docTitle>\n<navMap>\n"
       "<navPoint id=\"p1\" playOrder=\"1\"><navLabel><text>The First Chapter</text></navLabel>"
       "<content src=\"text/ch1.xhtml\"/>\n"
       "  <navPoint id=\"p2\" playOrder=\"2\"><navLabel><text>A Part of It</text></navLabel>"
       "<content src=\"text/ch1.xhtml#part\"/></navPoint>\n</navPoint>\n"
       "<navPoint id=\"p3\" playOrder=\"3\"><navLabel><text>The Second Chapter</text></navLabel>"
       "<content src=\"text/ch%202.xhtml\"/></navPoint>\n</navMap></ncx>\n"},
      {"OEBPS/style.css", "p { margin: 0 }\n.ad { display: none }\n"},
      {"OEBPS/text/ch1.xhtml",
       Xhtml("<h1 class=\"chapter\">Chapter 1</h1>\n<p>First text.<a id=\"here\"/></p>\n"
             "<div class=\"ad\">Buy now</div>\n<p id=\"part\">The part begins.</p>\n"
             "<h2>Inner heading</h2>\n<p>More.</p>")},
      {"OEBPS/text/ch 2.xhtml", Xhtml("<p>Second text.</p>")},
  };
}

// An EPUB 3: the navigation document's table (after its landmarks) opens with
// a part that has no place of its own.
Entries Epub3() {
  // The landmarks come first so that a reader taking the first nav element would pick up "Start"
  // as a section. The SVG cover stands in the spine to bring about the one diagnostic the test
  // expects. The entry "Later" points at a section whose own heading is "Later on", and "Before."
  // stands ahead of that place in the same document.
  return {
      {"mimetype", "application/epub+zip"},
      {"META-INF/container.xml", Container},
      {"OEBPS/content.opf",
       Package("3.0",
               "<dc:title>Nav Book</dc:title><dc:creator>Cy Writer</dc:creator><meta "
               "property=\"dcterms:modified\">2024-01-01T00:00:00Z</meta>",
               "<item id=\"nav\" href=\"nav.xhtml\" properties=\"nav\" "
               "media-type=\"application/xhtml+xml\"/>"
               "<item id=\"c1\" href=\"c1.xhtml\" media-type=\"application/xhtml+xml\"/>"
               "<item id=\"c2\" href=\"c2.xhtml\" media-type=\"application/xhtml+xml\"/>"
               "<item id=\"cover\" href=\"cover.svg\" media-type=\"image/svg+xml\"/>",
               "<spine><itemref idref=\"cover\"/><itemref idref=\"c1\"/><itemref "
               "idref=\"c2\"/></spine>")},
      {"OEBPS/nav.xhtml",
       Xhtml("<nav epub:type=\"landmarks\"><ol><li><a href=\"c1.xhtml\">Start</a></li></ol>"
             "</nav>\n<nav epub:type=\"toc\"><h1>Contents</h1><ol>\n<li><span>Part One</span>"
             "<ol><li><a href=\"c1.xhtml\">Opening</a></li><li><a href=\"c2.xhtml#s2\">Later</a>"
             "</li></ol></li>\n</ol></nav>")},
      {"OEBPS/cover.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
      {"OEBPS/c1.xhtml", Xhtml("<section><h1>Opening</h1><p>It starts.</p></section>")},
      {"OEBPS/c2.xhtml", Xhtml("<p>Before.</p>\n<section id=\"s2\"><h2>Later on</h2><p>After.</p>"
                               "</section>")},
  };
}

// A table, and notes: one in the chapter itself, one in a document of notes.
Entries TableAndNotes() {
  // The chapter refers to the note in the other document first and to its own note second, so
  // numbering by order of reference gives the endnote 1 and the footnote 2. The notes document is
  // in the spine with linear="no". There is no mimetype entry, and the book must still be read
  // without an error.
  return {
      {"META-INF/container.xml", Container},
      {"OEBPS/content.opf",
       Package("3.0", "<dc:title>Notes</dc:title>",
               "<item id=\"c1\" href=\"c1.xhtml\" media-type=\"application/xhtml+xml\"/>"
               "<item id=\"n\" href=\"notes.xhtml\" media-type=\"application/xhtml+xml\"/>",
               "<spine><itemref idref=\"c1\"/><itemref idref=\"n\" linear=\"no\"/></spine>")},
      {"OEBPS/c1.xhtml",
       Xhtml("<h1>Figures</h1>\n<table><tr><th>Year</th><th>Count</th></tr>\n"
             "<tr><td>2020</td><td align=\"right\">7</td></tr>\n"
             "<tr><td>2021</td><td>12</td></tr></table>\n"
             "<p>Counted twice<a epub:type=\"noteref\" href=\"notes.xhtml#e1\">1</a> and "
             "rounded<a epub:type=\"noteref\" href=\"#f1\">2</a>.</p>\n"
             "<aside epub:type=\"footnote\" id=\"f1\"><p>To the nearest one.</p></aside>")},
      {"OEBPS/notes.xhtml", Xhtml("<h1>Notes</h1><aside epub:type=\"endnote\" id=\"e1\"><p>By two "
                                  "people.</p></aside>")},
  };
}

// The newlines are dropped. A newline at the very end adds no empty last line, and empty text
// gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The book source the EPUB lays out to.
std::vector<std::string> BookLines(const Entries& entries, const std::string& name = "b.epub") {
  // Runs the whole path from container to Markdown to book source. The name goes to both stages
  // and shows up in an .info line. Only errors fail here; a notice, such as the one about the SVG
  // cover in Epub3, passes unseen, so tests that care about notices call EpubToMarkdown
  // themselves.
  EpubMarkdown md = EpubToMarkdown(Zip(entries), name);
  EXPECT_FALSE(HasErrors(md.diagnostics));
  MarkdownOptions options;
  options.name = name;
  MarkdownSource source = MarkdownToSource(md.written.markdown, options);
  EXPECT_FALSE(HasErrors(source.diagnostics));
  return Lines(source.source);
}

// Keeps the lines in book order, each line once even if several prefixes fit it. The prefix
// ".info" also picks up the bare ".info" lines, which the expected lists must therefore include.
std::vector<std::string> Starting(const std::vector<std::string>& lines,
                                  std::initializer_list<const char*> prefixes) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    for (const char* p : prefixes) {
      if (l.starts_with(p)) {
        out.push_back(l);
        break;
      }
    }
  }
  return out;
}

// Compares whole lines, so a line with anything before or after the text does not count.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The URI is a full path from the container's root, not relative to META-INF. The algorithm
// decides the outcome in these tests: the AES ones lock the book, the font embedding one does not.
std::string Encryption(const std::string& algorithm, const std::string& uri) {
  return "<?xml version=\"1.0\"?><encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:"
         "container\" xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData>"
         "<enc:EncryptionMethod Algorithm=\"" +
         algorithm + "\"/><enc:CipherData><enc:CipherReference URI=\"" + uri +
         "\"/></enc:CipherData></enc:EncryptedData></encryption>";
}

TEST(EpubBook, AnEpub2TakesItsSectionsFromTheNcxAndItsInfoFromThePackage) {
  std::vector<std::string> lines = BookLines(Epub2(), "two.epub");
  // The .info lines precede .title in the source. The two creators are joined by a comma in
  // package order, and the date loses its time of day: 2019-05-01T00:00:00Z becomes 2019-05-01.
  EXPECT_EQ(Starting(lines, {".title", ".info", ".section"}),
            (std::vector<std::string>{
                ".info Two Chapters", ".info by Ann Author, Bo Second", ".info Small Press",
                ".info 2019-05-01", ".info", ".info two.epub", ".info made by tomec from EPUB",
                ".title Two Chapters", ".section Chapter 1", ".section A Part of It",
                ".section Inner heading", ".section The Second Chapter"}));
  EXPECT_TRUE(Has(lines, "First text.")) << "an empty title element swallows nothing";
  EXPECT_TRUE(Has(lines, "Second text."));
  EXPECT_FALSE(Has(lines, "Buy now")) << "the style sheet hides it";
}

TEST(EpubBook, AnEpub3TakesItsSectionsFromTheNavigationDocument) {
  std::vector<std::string> lines = BookLines(Epub3());
  // Converted a second time because BookLines hands back only the lines and not the diagnostics.
  EpubMarkdown md = EpubToMarkdown(Zip(Epub3()), "b.epub");
  ASSERT_EQ(md.diagnostics.size(), 1u);
  EXPECT_EQ(md.diagnostics[0].message,
            "1 document of the spine is not XHTML (an image, most often) and is left out");
  // "Part One" has no link, so its section takes the place of its first child and comes just
  // before "Opening". "Opening" is both a table entry and an h1 but makes one section, and "Start"
  // from the landmarks makes none.
  EXPECT_EQ(Starting(lines, {".title", ".section"}),
            (std::vector<std::string>{".title Nav Book", ".section Part One", ".section Opening",
                                      ".section Later on"}));
  auto starts = std::find(lines.begin(), lines.end(), "It starts.");
  auto later = std::find(lines.begin(), lines.end(), ".section Later on");
  // Guards the index below: there must be at least three lines from "It starts." on before the
  // section begins. It also shows that "Before." lies ahead of "Later on" and not under it.
  ASSERT_LT(starts + 2, later);
  EXPECT_EQ(starts[2], "Before.") << "the entry's place is inside the second document";
}

TEST(EpubBook, AnEntryWhosePlaceIsLeftOutOrMissingStillMakesItsHeading) {
  Entries epub = Epub3();
  // The loop binds by reference, so the entries of this copy are edited in place.
  for (auto& [name, bytes] : epub) {
    if (name == "OEBPS/nav.xhtml") {
      // Replacing zero characters inserts. The first "</ol></li>" closes the list inside "Part
      // One", since the landmarks list ends in "</ol></nav>", so both new entries become children
      // of "Part One" after "Later".
      bytes.replace(bytes.find("</ol></li>"), 0,
                    "<li><a href=\"c1.xhtml#hid\">Hidden place</a></li>"
                    "<li><a href=\"c2.xhtml#gone\">Missing place</a></li>");
    }
    if (name == "OEBPS/c1.xhtml")
      bytes.replace(bytes.find("</section>"), 0, "<p id=\"hid\" hidden>x</p>");
  }
  std::vector<std::string> lines = BookLines(epub);
  // The sections follow the documents and not the table. "Hidden place" comes after "Opening", at
  // the paragraph that is left out. "Missing place" names an id that the second document lacks and
  // comes ahead of "Later on", although the table lists it afterwards.
  EXPECT_EQ(
      Starting(lines, {".section"}),
      (std::vector<std::string>{".section Part One", ".section Opening", ".section Hidden place",
                                ".section Missing place", ".section Later on"}));
}

TEST(EpubBook, TablesAndNotesAreLaidOutAsInMarkdownBooks) {
  std::vector<std::string> lines = BookLines(TableAndNotes());
  // The border shows how widths are counted: "Year" is 4 wide and "Count" 5, and a blank on each
  // side makes 6 and 7 dashes, the {b} marks counting for nothing. The 7 is set to the right
  // because its cell says so. The endnote is printed first because it is referred to first.
  for (const char* shown : {
           "\u250C\u2500\u2500\u2500\u2500\u2500\u2500\u252C\u2500\u2500\u2500\u2500\u2500\u2500"
           "\u2500\u2510",
           "\u2502 {b}Year{/b} \u2502 {b}Count{/b} \u2502",
           "\u2502 2020 \u2502     7 \u2502",
           "Counted twice{link #^1-1}[^1]{/link} and rounded{link #^1-2}[^2]{/link}.",
           "{anchor ^1-1}[^1] By two people.",
           "{anchor ^1-2}[^2] To the nearest one.",
       }) {
    EXPECT_TRUE(Has(lines, shown)) << shown;
  }
}

TEST(EpubBook, NamesMatchTheContainerWithoutRegardToCase) {
  Entries epub = Epub2();
  for (auto& [name, bytes] : epub) {
    // Only the entry is renamed; the manifest still says text/ch1.xhtml.
    if (name == "OEBPS/text/ch1.xhtml") name = "OEBPS/Text/CH1.xhtml";
  }
  // Has to come before the encryption file is added, since BookLines expects a book without
  // errors. The URI added next uses a third spelling of the case, differing from both the entry
  // and the manifest.
  EXPECT_TRUE(Has(BookLines(epub), "First text."));
  epub.push_back(
      {"META-INF/encryption.xml",
       Encryption("http://www.w3.org/2001/04/xmlenc#aes256-cbc", "OEBPS/TEXT/Ch1.xhtml")});
  EpubMarkdown md = EpubToMarkdown(Zip(epub), "b.epub");
  ASSERT_EQ(md.diagnostics.size(), 1u);
  EXPECT_TRUE(md.diagnostics[0].message.starts_with("the book is locked by DRM"));
}

TEST(EpubBook, TomecWritesAReaderOfAnEpub) {
  TempFolder folder;
  std::string epub = folder.Path("two.epub"), image = folder.Path("two.img");
  TempFolder::Write(epub, Zip(Epub2()));
  // RunTomec writes its messages to the streams it is given. Temporary files keep them out of the
  // test's output and vanish when closed.
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(RunTomec({epub, "--image-only", "-o", image}, out, err), 0);
  std::fclose(out);
  std::fclose(err);
  // A complete image is exactly ImageSize bytes, so a shortened file fails as well as a missing
  // one.
  EXPECT_EQ(std::filesystem::file_size(image), ImageSize);
}

struct Refusal {
  const char* what;
  Entries entries;
  // The start of the message, not all of it. The zip bomb's row stops before the number, which
  // depends on how small the container was deflated.
  std::string says;
};

// Works on its own copy. Empty bytes mean "take the entry out", so this cannot add an empty entry.
// A replaced entry moves to the end of the container, and a name not yet there is simply added.
Entries With(Entries entries, const std::string& name, const std::string& bytes) {
  std::erase_if(entries, [&](const auto& e) { return e.first == name; });
  if (!bytes.empty()) entries.push_back({name, bytes});
  return entries;
}

TEST(EpubBounds, WhatCannotMakeABookIsRefusedWithItsReason) {
  const std::string aes = "http://www.w3.org/2001/04/xmlenc#aes256-cbc";
  // Every row starts from the sound Epub2 and spoils one thing, so a single reason can be
  // expected. The entry ../../evil.xhtml is in no manifest: its name alone is enough for a
  // refusal. The item ../../../etc/passwd is counted from OEBPS, where the first step up reaches
  // the container's root and the next one leaves it. The bomb is 4 MiB of blanks, which deflate to
  // a few KiB.
  const Refusal refusals[] = {
      {"DRM", With(Epub2(), "META-INF/encryption.xml", Encryption(aes, "OEBPS/text/ch1.xhtml")),
       "the book is locked by DRM: META-INF/encryption.xml lists OEBPS/text/ch1.xhtml as "
       "encrypted (" +
           aes + "), and tomec reads no encrypted book"},
      {"no container file", With(Epub2(), "META-INF/container.xml", ""),
       "this is no EPUB: it has no META-INF/container.xml, which names the book's package file"},
      {"no package file", With(Epub2(), "OEBPS/content.opf", ""),
       "the package file OEBPS/content.opf, which META-INF/container.xml names, is not in the "
       "EPUB"},
      {"a broken package file", With(Epub2(), "OEBPS/content.opf", "<<<not a package at all"),
       "the package file OEBPS/content.opf is broken: it has no spine, the list of the book's "
       "documents"},
      {"a spine item the manifest lacks",
       With(Epub2(), "OEBPS/content.opf",
            Package("2.0", "", "<item id=\"c1\" href=\"text/ch1.xhtml\"/>",
                    "<spine><itemref idref=\"c1\"/><itemref idref=\"c9\"/></spine>")),
       "the package file OEBPS/content.opf is broken: its spine names an item \"c9\" that its "
       "manifest does not list"},
      {"a spine document missing", With(Epub2(), "OEBPS/text/ch 2.xhtml", ""),
       "the spine's document OEBPS/text/ch 2.xhtml is not in the EPUB"},
      {"a zip bomb",
       With(Epub2(), "OEBPS/text/ch1.xhtml", Xhtml("<p>" + std::string(4u << 20, ' ') + "</p>")),
       "the EPUB's entries expand to more than "},
      {"a name that climbs out", With(Epub2(), "../../evil.xhtml", "x"),
       "this is no EPUB: it holds an entry named ../../evil.xhtml, which points outside the "
       "container; tomec refuses such names"},
      {"an item that climbs out",
       With(Epub2(), "OEBPS/content.opf",
            Package("2.0", "", "<item id=\"c1\" href=\"../../../etc/passwd\"/>",
                    "<spine><itemref idref=\"c1\"/></spine>")),
       "the package file OEBPS/content.opf names an item ../../../etc/passwd, which points "
       "outside the container; tomec refuses such names"},
      {"an absolute name", With(Epub2(), "/etc/evil", "x"),
       "this is no EPUB: it holds an entry named /etc/evil, which points outside the container; "
       "tomec refuses such names"},
  };
  for (const Refusal& r : refusals) {
    std::string epub = Zip(r.entries);
    EpubMarkdown md = EpubToMarkdown(epub, "b.epub");
    // Exactly one diagnostic: the first reason ends the reading, with no errors following from it.
    // The assertion also guards the index below.
    ASSERT_EQ(md.diagnostics.size(), 1u) << r.what;
    EXPECT_TRUE(md.diagnostics[0].message.starts_with(r.says)) << r.what << "\n"
                                                               << md.diagnostics[0].message;
    // A refused book hands on no Markdown, not even the chapters that could be read.
    EXPECT_TRUE(md.written.markdown.empty()) << r.what;
  }
  // Begins with the signature of a zip's local header, so the test shows that those four bytes do
  // not pass for a container.
  EpubMarkdown junk = EpubToMarkdown("PK\x03\x04 not a zip at all", "junk.epub");
  ASSERT_EQ(junk.diagnostics.size(), 1u);
  EXPECT_EQ(junk.diagnostics[0].message, "this is no EPUB: it is no zip container");
}

TEST(EpubBounds, TheExpansionCapIsAHundredTimesTheFile) {
  std::string epub = Zip(
      With(Epub2(), "OEBPS/text/ch1.xhtml", Xhtml("<p>" + std::string(4u << 20, ' ') + "</p>")));
  EpubMarkdown md = EpubToMarkdown(epub, "b.epub");
  ASSERT_EQ(md.diagnostics.size(), 1u);
  // Taken from the container's real size, as the deflated length is not fixed here. The message
  // gives whole KiB, rounded down: a container of 8000 bytes has a cap of 800000 bytes, reported
  // as 781 KiB.
  std::size_t cap = 100 * epub.size();
  EXPECT_EQ(md.diagnostics[0].message,
            "the EPUB's entries expand to more than " + std::to_string(cap >> 10) +
                " KiB, passed in OEBPS/text/ch1.xhtml; tomec reads at most 100 times the EPUB's "
                "size, and never more than 256 MiB (a zip bomb, or a book too large)");
  // The same bytes pass once the factor is raised, which shows that the cap alone refused them. At
  // 8000 bytes, 10000 times the size is 80 million bytes, well above the 4 MiB of blanks.
  EpubLimits roomy;
  roomy.expansionTimes = 10'000;
  EXPECT_FALSE(HasErrors(EpubToMarkdown(epub, "b.epub", roomy).diagnostics));
}

TEST(EpubBounds, FontObfuscationIsNoDrm) {
  // The font listed is not even in the container, and that is no error either.
  std::string epub = Zip(With(Epub2(), "META-INF/encryption.xml",
                              Encryption("http://www.idpf.org/2008/embedding", "OEBPS/f.otf")));
  EXPECT_FALSE(HasErrors(EpubToMarkdown(epub, "b.epub").diagnostics));
}

TEST(EpubBook, TomecRefusesALockedBookAndWritesNothing) {
  TempFolder folder;
  std::string epub = folder.Path("locked.epub"), image = folder.Path("locked.img");
  TempFolder::Write(
      epub,
      Zip(With(Epub2(), "META-INF/encryption.xml",
               Encryption("http://www.w3.org/2001/04/xmlenc#aes128-cbc", "OEBPS/text/ch1.xhtml"))));
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(RunTomec({epub, "--image-only", "-o", image}, out, err), 1);
  // Writing left the position at the end of the file; without going back, nothing would be read.
  std::rewind(err);
  std::string said;
  // The result is kept in an int so that EOF stays distinct from the byte 0xFF.
  for (int c; (c = std::fgetc(err)) != EOF;) said.push_back(static_cast<char>(c));
  std::fclose(out);
  std::fclose(err);
  // The whole of the error output is compared: the diagnostic, led by the path as it was given,
  // then a closing line. Any further message would fail the test.
  EXPECT_EQ(said, epub +
                      ": error: the book is locked by DRM: META-INF/encryption.xml lists "
                      "OEBPS/text/ch1.xhtml as encrypted "
                      "(http://www.w3.org/2001/04/xmlenc#aes128-cbc), and tomec reads no "
                      "encrypted book\ntomec: no book written\n");
  // Not even an empty or partial file may be left under the output name.
  EXPECT_FALSE(std::filesystem::exists(image));
}

}  // namespace
}  // namespace tome
