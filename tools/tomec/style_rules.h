// Style sheets, which a book does not apply but for what they hide
// (display: none) and what they keep the blanks of (white-space: pre...).
// Only rules with one simple selector ("p", ".note", "div.x", "#id") count.
#pragma once

#include <gumbo.h>

#include <string>
#include <string_view>
#include <vector>

namespace tome {

class StyleRules {
 public:
  void Add(std::string_view css);
  bool Hides(const GumboElement& e) const;
  bool KeepsBlanks(const GumboElement& e) const;

 private:
  struct Rule {
    std::string tag, id;
    std::vector<std::string> classes;
    bool hide = false, pre = false;
  };
  bool Matches(bool hide, const GumboElement& e) const;  // a hiding rule, else a keeping one
  std::vector<Rule> rules_;
};

}  // namespace tome
