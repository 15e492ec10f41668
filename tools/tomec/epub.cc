/*
 * Reads an EPUB, a zip container of XHTML documents, into one marked-up text and compiles that.
 * The reader goes from the encryption list to the container file, from there to the package file
 * with its manifest and spine, then to the table of contents and at last to the documents in spine
 * order. Each step fills members the later ones use, so the order is fixed. A step that fails
 * records an error and returns false, which ends the chain and leaves the written text empty. An
 * unreadable table of contents or style sheet is no failure; the book is then read without it.
 */
#include "tomec/epub.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include "tomec/html_book.h"
#include "tomec/zip_archive.h"

namespace tome {

namespace {

// Entries below this depth are kept but raised to it, unlike those past the nesting limit.
constexpr int MaxTocDepth = 6;
constexpr int MaxTocNesting = 32;  // read deeper than this, a table's entries are left out
constexpr std::size_t MaxAuthors = 3;

// Elements in document order, without recursion.
template <class F>
void ForEachElement(const GumboNode* root, F&& f) {
  std::vector<const GumboNode*> stack{root};
  while (!stack.empty()) {
    const GumboNode* n = stack.back();
    stack.pop_back();
    const GumboVector* children;
    // A document keeps its children in another member of the node's union than an element does.
    // Since f gets only elements and templates, callers may read v.element without checking the
    // type.
    if (n->type == GUMBO_NODE_DOCUMENT) {
      children = &n->v.document.children;
    } else if (n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE) {
      f(n);
      children = &n->v.element.children;
    } else {
      continue;
    }
    // Pushed last to first, so the first child is popped first and its whole subtree is visited
    // before its next sibling.
    for (unsigned i = children->length; i-- > 0;)
      stack.push_back(static_cast<const GumboNode*>(children->data[i]));
  }
}

// An XML element's name without its namespace prefix, against a lower-case name.
bool LocalIs(const GumboElement& e, std::string_view name) {
  // Package files differ in their prefixes, so "dc:Title" and "title" both match "title". Only the
  // tag is put in lower case: a name given with a capital would never match.
  std::string_view tag = TagName(e);
  if (std::size_t colon = tag.rfind(':'); colon != std::string_view::npos)
    tag.remove_prefix(colon + 1);
  if (tag.size() != name.size()) return false;
  for (std::size_t i = 0; i < tag.size(); ++i) {
    char c = tag[i] >= 'A' && tag[i] <= 'Z' ? static_cast<char>(tag[i] + 32) : tag[i];
    if (c != name[i]) return false;
  }
  return true;
}

// Reads v.element unchecked, so n must be an element. Text, comments and templates among the
// children are left out.
std::vector<const GumboNode*> ChildElements(const GumboNode* n) {
  std::vector<const GumboNode*> out;
  for (unsigned i = 0; i < n->v.element.children.length; ++i) {
    auto* c = static_cast<const GumboNode*>(n->v.element.children.data[i]);
    if (c->type == GUMBO_NODE_ELEMENT) out.push_back(c);
  }
  return out;
}

// Font obfuscation, which EPUBs without DRM use too: it hides nothing of the text.
bool IsFontObfuscation(std::string_view algorithm) {
  return algorithm == "http://www.idpf.org/2008/embedding" ||
         algorithm == "http://ns.adobe.com/pdf/enc#RC";
}

// The path is already resolved against the package file, so it can be looked up in the zip as it
// is.
struct ManifestItem {
  std::string path, mediaType, properties;
};

struct TocEntry {
  std::string target;  // "path" or "path#id"; empty for a heading without a place
  TocHeading heading;
};

// Good for one Run, which moves the result out. It holds the EPUB's bytes, the name and the limits
// by reference, so they must outlive it.
class EpubReader {
 public:
  EpubReader(std::string_view epub, const std::string& name, const EpubLimits& limits)
      : epub_(epub), name_(name), limits_(limits) {}
  EpubMarkdown Run();

 private:
  // Returns false so that a step can record its error and stop in one statement. The place is 0, 0
  // because the error concerns the book as a whole.
  bool Fail(const std::string& message) {
    AddError(out_.diagnostics, 0, 0, message);
    return false;
  }
  bool Read(const std::string& entry, std::string& text);
  bool Encryption();
  bool PackagePath(std::string& path);
  bool Package(const std::string& path);
  void Toc();
  void NavList(const GumboNode* list, const std::string& base, int depth);
  void NcxPoints(const GumboNode* parent, const std::string& base, int depth);
  void AddEntry(const std::string& base, std::string_view href, std::string label, int depth);
  bool Documents();

  std::string_view epub_;
  const std::string& name_;
  const EpubLimits& limits_;
  EpubMarkdown out_;
  ZipArchive zip_;
  std::map<std::string, std::string> encrypted_;  // entry, in lower case: algorithm
  std::map<std::string, ManifestItem> manifest_;  // by id
  std::vector<ManifestItem> spine_;
  std::string tocId_;
  std::string title_, publisher_, date_;
  std::vector<std::string> authors_;
  std::vector<TocEntry> toc_;
  // SIZE_MAX means that none is waiting. From this index on, the entries in toc_ all lack a
  // target, for one with a target fills them and resets this.
  std::size_t untargeted_ = SIZE_MAX;  // the first entry waiting for the next one's place
  // The deepest level among entries that came with a target of their own; Documents hands it to
  // the writer.
  int tocDepth_ = 0;
  StyleRules rules_;
};

bool EpubReader::Read(const std::string& entry, std::string& text) {
  // Both sides are in lower case, so an entry is found even if the encryption list spells its name
  // with other capitals.
  if (auto e = encrypted_.find(AsciiLower(entry)); e != encrypted_.end()) {
    return Fail("the book is locked by DRM: META-INF/encryption.xml lists " + entry +
                " as encrypted (" + e->second + "), and tomec reads no encrypted book");
  }
  std::string error;
  if (zip_.Read(entry, text, error)) return true;
  // The zip reader's errors are told apart by their wording. If that changes, the message falls
  // through to the plain one at the end.
  if (error.starts_with("its entries expand")) {
    // Dropping the four characters "its " lets the rest follow "the EPUB's"; the shift by 20 turns
    // bytes into MiB.
    return Fail(
        "the EPUB's " + error.substr(4) + "; tomec reads at most " +
        std::to_string(limits_.expansionTimes) + " times the EPUB's size, and never more than " +
        std::to_string(limits_.expansionBytes >> 20) + " MiB (a zip bomb, or a book too large)");
  }
  if (error.ends_with("is encrypted")) {
    return Fail("the book is locked: " + entry +
                " is encrypted in the zip container, and tomec reads no encrypted book");
  }
  return Fail(error);
}

// Has to run before the other steps, as Read refuses entries by the list made here. A book without
// the file has nothing listed, which is a success.
bool EpubReader::Encryption() {
  const std::string entry = "META-INF/encryption.xml";
  if (!zip_.Has(entry)) return true;
  std::string text;
  if (!Read(entry, text)) return false;
  ParsedHtml xml(text, true, limits_.html);
  if (!xml.Document()) return Fail(entry + ": " + xml.Failure());
  std::string algorithm;
  ForEachElement(xml.Document(), [&](const GumboNode* n) {
    const GumboElement& e = n->v.element;
    // Each record starts without a method, so one that names none does not inherit that of the
    // record before it.
    if (LocalIs(e, "encrypteddata")) algorithm.clear();
    if (LocalIs(e, "encryptionmethod")) algorithm = std::string(Attribute(e, "algorithm"));
    if (LocalIs(e, "cipherreference") && !IsFontObfuscation(algorithm)) {
      // The base is empty because names in this file are counted from the container's root, not
      // from META-INF.
      std::string target = ResolveReference("", Attribute(e, "uri"));
      if (!target.empty())
        encrypted_[AsciiLower(target)] = algorithm.empty() ? "no method named" : algorithm;
    }
  });
  return true;
}

// Expects path to be empty, as a value already there would be kept. The first rootfile with the
// package media type wins; the first with any path is the fallback. If a PDF is listed before the
// package file, the package file is still the one chosen.
bool EpubReader::PackagePath(std::string& path) {
  const std::string entry = "META-INF/container.xml";
  if (!zip_.Has(entry))
    return Fail("this is no EPUB: it has no " + entry + ", which names the book's package file");
  std::string text;
  if (!Read(entry, text)) return false;
  ParsedHtml xml(text, true, limits_.html);
  if (!xml.Document()) return Fail(entry + ": " + xml.Failure());
  std::string first;
  ForEachElement(xml.Document(), [&](const GumboNode* n) {
    const GumboElement& e = n->v.element;
    if (!LocalIs(e, "rootfile")) return;
    std::string full(Attribute(e, "full-path"));
    if (first.empty()) first = full;
    if (path.empty() && Attribute(e, "media-type") == "application/oebps-package+xml") path = full;
  });
  if (path.empty()) path = first;
  if (path.empty()) return Fail(entry + " names no package file (no rootfile with a full-path)");
  return true;
}

// One walk gathers the metadata, manifest and spine ids, and the checks follow it: the callback
// cannot return from this method, and a spine may be read only once the manifest is complete.
bool EpubReader::Package(const std::string& path) {
  if (!zip_.Has(path)) {
    return Fail("the package file " + path +
                ", which META-INF/container.xml names, is not in the EPUB");
  }
  std::string text;
  if (!Read(path, text)) return false;
  ParsedHtml xml(text, true, limits_.html);
  if (!xml.Document()) return Fail(path + ": " + xml.Failure());
  std::vector<std::string> spineIds;
  std::string outside;  // the first item named outside the container
  bool spine = false;
  ForEachElement(xml.Document(), [&](const GumboNode* n) {
    const GumboElement& e = n->v.element;
    // An empty title leaves title_ empty, so the next title element gets its turn; publisher and
    // date work the same way.
    if (LocalIs(e, "title") && title_.empty()) {
      title_ = TextOf(n);
    } else if (LocalIs(e, "creator") && authors_.size() < MaxAuthors) {
      if (std::string a = TextOf(n); !a.empty()) authors_.push_back(a);
    } else if (LocalIs(e, "publisher") && publisher_.empty()) {
      publisher_ = TextOf(n);
    } else if (LocalIs(e, "date") && date_.empty()) {
      date_ = TextOf(n);
      // "2020-05-01T00:00:00Z" is a day.
      if (std::size_t t = date_.find('T'); t == 10) date_.resize(t);
    } else if (LocalIs(e, "item")) {
      std::string id(Attribute(e, "id"));
      std::string_view raw = Attribute(e, "href");
      std::string href = ResolveReference(path, raw);
      std::size_t colon = raw.find(':');
      // A scheme puts its colon before the first slash: in an address that starts with "http:" the
      // colon is at 4 and the slash at 5. Such items are merely left out of the manifest, while a
      // local name that resolves to nothing makes the package fail.
      bool remote = colon != std::string_view::npos && raw.find('/') > colon;
      if (href.empty() && !raw.empty() && !remote && outside.empty()) outside = std::string(raw);
      if (!id.empty() && !href.empty()) {
        // Of two items with the same id, the first stays.
        manifest_.try_emplace(id, ManifestItem{href, std::string(Attribute(e, "media-type")),
                                               std::string(Attribute(e, "properties"))});
      }
    } else if (LocalIs(e, "spine")) {
      spine = true;
      tocId_ = std::string(Attribute(e, "toc"));
    } else if (LocalIs(e, "itemref")) {
      spineIds.emplace_back(Attribute(e, "idref"));
    }
  });
  if (!outside.empty()) {
    return Fail("the package file " + path + " names an item " + outside +
                ", which points outside the container; tomec refuses such names");
  }
  if (!spine || spineIds.empty()) {
    return Fail("the package file " + path +
                " is broken: it has no spine, the list of the book's documents");
  }
  // The spine's order is the reading order, so the items are copied in it. An id missing from the
  // manifest, or a document missing from the zip, stops the book here, before any text is written.
  for (const std::string& id : spineIds) {
    auto item = manifest_.find(id);
    if (item == manifest_.end()) {
      return Fail("the package file " + path + " is broken: its spine names an item \"" + id +
                  "\" that its manifest does not list");
    }
    if (!zip_.Has(item->second.path))
      return Fail("the spine's document " + item->second.path + " is not in the EPUB");
    spine_.push_back(item->second);
  }
  return true;
}

void EpubReader::AddEntry(const std::string& base, std::string_view href, std::string label,
                          int depth) {
  // An entry without a label is dropped, but the callers still go on to the entries nested in it.
  if (label.empty()) return;
  std::string target = href.empty() ? "" : ResolveReference(base, href);
  TocHeading h{std::move(label), std::min(depth, MaxTocDepth)};
  if (target.empty()) {
    // Keeps the index of the first entry that waits. If "Part I" has no link and stands at 3, and
    // "Chapter 1" with a link follows, entry 3 takes the chapter's target, the chapter becomes
    // entry 4 and nothing waits any longer.
    untargeted_ = std::min(untargeted_, toc_.size());
    toc_.push_back({"", h});
    return;
  }
  // A heading without a place of its own stands where the next one does.
  for (std::size_t i = std::min(untargeted_, toc_.size()); i < toc_.size(); ++i)
    toc_[i].target = target;
  toc_.push_back({target, h});
  untargeted_ = SIZE_MAX;
  tocDepth_ = std::max(tocDepth_, h.depth);
}

// Takes the children of each list item in order, so an entry's own link or heading is added before
// the list nested under it, one level deeper.
void EpubReader::NavList(const GumboNode* list, const std::string& base, int depth) {
  if (depth > MaxTocNesting) return;
  for (const GumboNode* li : ChildElements(list)) {
    if (li->v.element.tag != GUMBO_TAG_LI) continue;
    for (const GumboNode* c : ChildElements(li)) {
      GumboTag tag = c->v.element.tag;
      // A span is a heading without a link: it has no href, so AddEntry leaves it waiting for the
      // next place.
      if (tag == GUMBO_TAG_A || tag == GUMBO_TAG_SPAN) {
        AddEntry(base, Attribute(c->v.element, "href"), TextOf(c), depth);
      } else if (tag == GUMBO_TAG_OL || tag == GUMBO_TAG_UL) {
        NavList(c, base, depth + 1);
      }
    }
  }
}

void EpubReader::NcxPoints(const GumboNode* parent, const std::string& base, int depth) {
  if (depth > MaxTocNesting) return;
  for (const GumboNode* point : ChildElements(parent)) {
    if (!LocalIs(point->v.element, "navpoint")) continue;
    // Label and target are gathered from all the children first, since an entry needs both; the
    // nested points follow in the recursion, so a parent stands before its children.
    std::string label, src;
    for (const GumboNode* c : ChildElements(point)) {
      if (LocalIs(c->v.element, "navlabel") && label.empty()) label = TextOf(c);
      if (LocalIs(c->v.element, "content") && src.empty())
        src = std::string(Attribute(c->v.element, "src"));
    }
    AddEntry(base, src, label, depth);
    NcxPoints(point, base, depth + 1);
  }
}

// The table of contents: the navigation document's, else the NCX's. A book
// without either still has its documents' own headings.
void EpubReader::Toc() {
  const ManifestItem* nav = nullptr;
  const ManifestItem* ncx = nullptr;
  // The map runs by id, so among several candidates the first id in sorted order is taken, not the
  // first in the file.
  for (const auto& [id, item] : manifest_) {
    if (HasWord(item.properties, "nav") && !nav) nav = &item;
    if (item.mediaType == "application/x-dtbncx+xml" && (!ncx || id == tocId_)) ncx = &item;
  }
  // The item the spine names in its toc attribute goes before one found by media type, whatever
  // its own type says.
  if (auto t = manifest_.find(tocId_); t != manifest_.end()) ncx = &t->second;
  std::string text;
  for (const ManifestItem* item : {nav, ncx}) {
    // The NCX is read only if the navigation document gave no entries; otherwise headings would be
    // there twice.
    if (!item || !toc_.empty() || !zip_.Has(item->path)) continue;
    std::string error;
    // Goes to the zip directly, because this class's own Read would record an error and so cost
    // the whole book its output.
    if (!zip_.Read(item->path, text, error)) continue;
    ParsedHtml doc(text, true, limits_.html);
    if (!doc.Document()) continue;
    const GumboNode* root = nullptr;
    bool isNav = item == nav, toc = false;
    ForEachElement(doc.Document(), [&](const GumboNode* n) {
      const GumboElement& e = n->v.element;
      if (isNav && e.tag == GUMBO_TAG_NAV && !toc) {
        // The first nav is held in reserve until one marked "toc" replaces it, and that one stays.
        // A list of landmarks before the table of contents thus does no harm.
        toc = HasWord(Attribute(e, "epub:type"), "toc");
        if (!root || toc) root = n;
      }
      if (!isNav && LocalIs(e, "navmap") && !root) root = n;
    });
    if (!root) continue;
    if (isNav) {
      for (const GumboNode* c : ChildElements(root)) {
        if (c->v.element.tag == GUMBO_TAG_OL || c->v.element.tag == GUMBO_TAG_UL)
          NavList(c, item->path, 1);
      }
    } else {
      NcxPoints(root, item->path, 1);
    }
  }
  // Entries still waiting at the end have no later place to share, so they go.
  std::erase_if(toc_, [](const TocEntry& e) { return e.target.empty(); });
}

bool EpubReader::Documents() {
  // A style sheet that cannot be read only leaves its rules out.
  for (const auto& [id, item] : manifest_) {
    std::string css, error;
    // Reading straight from the zip skips the look at the encryption list, hence the check here.
    // The sheets go into one set of rules in the order of their ids, whichever document links
    // them.
    if (item.mediaType == "text/css" && !encrypted_.count(AsciiLower(item.path)) &&
        zip_.Read(item.path, css, error))
      rules_.Add(css);
  }
  HtmlToMarkdown writer(rules_, tocDepth_);
  std::string by;
  // Two authors A and B give "by A, B"; with no authors it stays empty.
  for (const std::string& a : authors_) by += (by.empty() ? "by " : ", ") + a;
  writer.FrontMatter(title_, BookInfo(title_, {by, publisher_, date_}, name_, "EPUB"));
  int skipped = 0, recoded = 0;
  std::string text;
  for (const ManifestItem& item : spine_) {
    if (item.mediaType != "application/xhtml+xml" && item.mediaType != "text/html") {
      ++skipped;
      continue;
    }
    // One document that cannot be read fails the whole book, unlike one of another media type,
    // which is skipped and counted.
    if (!Read(item.path, text)) return false;
    ParsedHtml doc(text, item.mediaType == "application/xhtml+xml", limits_.html);
    if (!doc.Document()) {
      return Fail(item.path + (doc.FailureLine() ? ":" + std::to_string(doc.FailureLine()) : "") +
                  ": " + doc.Failure());
    }
    if (doc.Recoded()) ++recoded;
    // The places the table names in this document; one whose element is not
    // there stands at the document's start.
    std::set<std::string> ids;
    ForEachElement(doc.Document(), [&](const GumboNode* n) {
      if (std::string_view id = Attribute(n->v.element, "id"); !id.empty())
        ids.insert(item.path + "#" + std::string(id));
    });
    std::map<std::string, std::vector<TocHeading>> here;
    for (const TocEntry& e : toc_) {
      std::string_view path = std::string_view(e.target).substr(0, e.target.find('#'));
      if (path != item.path) continue;
      // Headings that share a place keep the table's order, so a part's title comes before the
      // chapter whose place it took.
      here[ids.count(e.target) ? e.target : item.path].push_back(e.heading);
    }
    writer.TocHeadings(std::move(here));
    // The number passed is the index that the path gets in the next statement. Skipped documents
    // take none, so the number always leads back to the right path in documents.
    writer.Document(doc.Document(), item.path, static_cast<int>(out_.documents.size()));
    out_.documents.push_back(item.path);
  }
  if (skipped > 0) {
    AddWarning(out_.diagnostics, 0, 0,
               std::to_string(skipped) +
                   (skipped == 1 ? " document of the spine is not XHTML (an image, most often) "
                                   "and is left out"
                                 : " documents of the spine are not XHTML (images, most often) "
                                   "and are left out"));
  }
  if (recoded > 0) {
    AddWarning(out_.diagnostics, 0, 0,
               std::to_string(recoded) + (recoded == 1 ? " document is" : " documents are") +
                   " not UTF-8, as EPUB's must be; read as Windows-1252");
  }
  out_.written = writer.Finish();
  return true;
}

EpubMarkdown EpubReader::Run() {
  std::string error;
  // Dividing the limit, rather than multiplying the size first, avoids an overflow. With a limit
  // of 1000 bytes and 10 times, an EPUB of 50 bytes may expand to 500 and one of 200 to 1000. The
  // factor must not be 0.
  std::size_t cap = std::min(limits_.expansionBytes,
                             epub_.size() > limits_.expansionBytes / limits_.expansionTimes
                                 ? limits_.expansionBytes
                                 : epub_.size() * limits_.expansionTimes);
  if (!zip_.Open(epub_, cap, error)) {
    Fail("this is no EPUB: " + error);
    return std::move(out_);
  }
  std::string package;
  // The first step to fail stops the rest and has already recorded its error.
  if (Encryption() && PackagePath(package) && Package(package)) {
    Toc();
    Documents();
  }
  // Documents may fail halfway, and its result is not looked at; the recorded errors decide
  // whether the text is given out.
  if (HasErrors(out_.diagnostics)) out_.written = {};
  return std::move(out_);
}

}  // namespace

EpubMarkdown EpubToMarkdown(std::string_view epub, const std::string& name,
                            const EpubLimits& limits) {
  return EpubReader(epub, name, limits).Run();
}

CompileOutcome CompileEpub(std::string_view epub, const MarkdownOptions& options,
                           const EpubLimits& limits) {
  EpubMarkdown md = EpubToMarkdown(epub, options.name, limits);
  // With errors there is no text to compile, so only the diagnostics are passed on.
  if (HasErrors(md.diagnostics)) {
    CompileOutcome c;
    c.diagnostics = std::move(md.diagnostics);
    return c;
  }
  CompileOutcome c = CompileWritten(md.written, options, md.documents);
  c.diagnostics.Merge(md.diagnostics);
  c.diagnostics.Sort();
  return c;
}

bool IsEpubName(std::string_view path) {
  // Something must stand before the extension: ".epub" alone is five characters and does not
  // count, while "a.EPUB" does.
  if (path.size() <= 5) return false;
  std::string end(path.substr(path.size() - 5));
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return end == ".epub";
}

}  // namespace tome
