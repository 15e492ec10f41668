// What an element of a parsed page is to the Markdown written from it: left
// out, running text or a block; and the EPUB semantics of notes and page breaks.
#pragma once

#include <gumbo.h>

#include <string_view>

namespace tome {

enum class ElementKind { Dropped, Inline, Block };
ElementKind KindOf(GumboTag tag);

bool IsElement(const GumboNode* n);
bool IsText(const GumboNode* n);                  // text, blanks or CDATA
const GumboVector& Children(const GumboNode* n);  // of an element or the document
const GumboNode* Child(const GumboNode* n, unsigned i);
int LineOf(const GumboNode* n);
bool HasBlockChild(const GumboNode* n);
// Whether a table cell holds blocks that a row of cells cannot show: a table
// that lays out a page rather than data. depth: how far down it is looked for.
bool HoldsStructure(const GumboNode* n, int depth = 0);

std::string_view EpubType(const GumboElement& e);  // the epub:type attribute
bool IsNotesContainer(const GumboElement& e);      // a section of footnotes or endnotes
bool IsNoteRef(const GumboElement& e);
bool IsBacklink(const GumboElement& e);   // from a note back to its reference
bool IsPageBreak(const GumboElement& e);  // a printed page's number

}  // namespace tome
