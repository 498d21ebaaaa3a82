// HTML as the report pages write it: every text from a board (names, debug lines, file names, the
// values of its variables) goes through Escape, so that a board can put nothing of its own into
// the markup of a page.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// &, <, >, " and ' as character references: safe inside elements and inside quoted attributes.
std::string HtmlEscape(std::string_view text);

using HtmlAttributes = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// A page or part of one, written front to back. Open and Close must pair up; the builder does not
// check the nesting, the pages are small enough to read.
class HtmlBuilder {
 public:
  HtmlBuilder& Open(std::string_view tag, HtmlAttributes attributes = {});
  HtmlBuilder& Close(std::string_view tag);
  // <tag attributes>escaped text</tag>
  HtmlBuilder& Element(std::string_view tag, std::string_view text, HtmlAttributes attributes = {});
  HtmlBuilder& Text(std::string_view text);
  // Markup made by another builder or by this file's callers from escaped parts.
  HtmlBuilder& Raw(std::string_view markup);

  const std::string& Markup() const { return out_; }
  std::string Take() { return std::move(out_); }

 private:
  void StartTag(std::string_view tag, HtmlAttributes attributes);
  std::string out_;
};

}  // namespace platform
