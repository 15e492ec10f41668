/*
 * Sorts the nodes of a parsed page for the code that writes Markdown: by tag into dropped, inline
 * and block, and by attributes into notes, references to them, backlinks and page breaks. The
 * functions only read gumbo's nodes and keep no state. A node's data is a union, so IsElement or
 * IsText has to be asked before the accessors, which trust their caller to pass a fitting node.
 */
#include "tomec/html_elements.h"

#include "tomec/html_document.h"

namespace tome {

ElementKind KindOf(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_APPLET:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_AUDIO:
    case GUMBO_TAG_VIDEO:
    case GUMBO_TAG_CANVAS:
    case GUMBO_TAG_MAP:
    case GUMBO_TAG_SVG:
    case GUMBO_TAG_META:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_FRAMESET:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_RP:
      return ElementKind::Dropped;
    case GUMBO_TAG_HTML:
    case GUMBO_TAG_BODY:
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_DETAILS:
    case GUMBO_TAG_DIR:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_HGROUP:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_MENU:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_P:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_LISTING:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_PLAINTEXT:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_SUMMARY:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_LEGEND:
      return ElementKind::Block;
    default:
      // Tags named in neither list, unknown ones included, count as running text, so their content
      // is kept.
      return ElementKind::Inline;
  }
}

bool IsElement(const GumboNode* n) {
  // A template node keeps its data in v.element just as an element does.
  return n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE;
}

bool IsText(const GumboNode* n) {
  return n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE ||
         n->type == GUMBO_NODE_CDATA;
}

const GumboVector& Children(const GumboNode* n) {
  // Must not be given a text node: its part of the union would be read as a list of children.
  return n->type == GUMBO_NODE_DOCUMENT ? n->v.document.children : n->v.element.children;
}

const GumboNode* Child(const GumboNode* n, unsigned i) {
  // i has to be below the number of children; nothing checks it here.
  return static_cast<const GumboNode*>(Children(n).data[i]);
}

int LineOf(const GumboNode* n) {
  return static_cast<int>(IsText(n) ? n->v.text.start_pos.line : n->v.element.start_pos.line);
}

bool HasBlockChild(const GumboNode* n) {
  // Looks at direct children only: for a span that holds a "b" that holds a div, the answer is
  // false.
  for (unsigned i = 0; i < Children(n).length; ++i) {
    const GumboNode* c = Child(n, i);
    if (IsElement(c) && KindOf(c->v.element.tag) == ElementKind::Block) return true;
  }
  return false;
}

bool HoldsStructure(const GumboNode* n, int depth) {
  // The first call looks at the cell's children with depth 0, so the search covers four levels
  // below the cell and ends there.
  if (depth > 3) return false;
  int paragraphs = 0;
  for (unsigned i = 0; i < Children(n).length; ++i) {
    const GumboNode* c = Child(n, i);
    if (!IsElement(c)) continue;
    switch (c->v.element.tag) {
      case GUMBO_TAG_H1:
      case GUMBO_TAG_H2:
      case GUMBO_TAG_H3:
      case GUMBO_TAG_H4:
      case GUMBO_TAG_H5:
      case GUMBO_TAG_H6:
      case GUMBO_TAG_TABLE:
      case GUMBO_TAG_PRE:
      case GUMBO_TAG_UL:
      case GUMBO_TAG_OL:
      case GUMBO_TAG_DL:
      case GUMBO_TAG_BLOCKQUOTE:
        return true;
      case GUMBO_TAG_P:
      case GUMBO_TAG_DIV:
        // One paragraph or div is a mere wrapper; a second under the same parent makes structure.
        // The count starts anew at each level, so a div holding a single p does not count, while
        // two p side by side do.
        if (++paragraphs > 1) return true;
        break;
      default:
        break;
    }
    if (HoldsStructure(c, depth + 1)) return true;
  }
  return false;
}

std::string_view EpubType(const GumboElement& e) {
  return Attribute(e, "epub:type");
}

bool IsNotesContainer(const GumboElement& e) {
  std::string_view type = EpubType(e), role = Attribute(e, "role");
  // The role has to match as a whole and in case, while HasWord finds one word among several and
  // ignores case.
  return HasWord(type, "footnotes") || HasWord(type, "endnotes") || HasWord(type, "rearnotes") ||
         role == "doc-endnotes" || HasWord(Attribute(e, "class"), "footnotes");
}

bool IsNoteRef(const GumboElement& e) {
  std::string_view cls = Attribute(e, "class");
  return HasWord(EpubType(e), "noteref") || Attribute(e, "role") == "doc-noteref" ||
         HasWord(cls, "footnote-ref") || HasWord(cls, "noteref");
}

bool IsBacklink(const GumboElement& e) {
  std::string_view cls = Attribute(e, "class");
  return HasWord(EpubType(e), "backlink") || Attribute(e, "role") == "doc-backlink" ||
         HasWord(cls, "footnote-back") || HasWord(cls, "footnoteback");
}

bool IsPageBreak(const GumboElement& e) {
  return HasWord(EpubType(e), "pagebreak") || Attribute(e, "role") == "doc-pagebreak";
}

}  // namespace tome
