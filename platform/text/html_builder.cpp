/*
 * Builds HTML by appending to one string, where each call adds its piece at the end. Element text,
 * plain text and attribute values are escaped on the way in; tag names, attribute names and raw
 * markup are written as given.
 */
#include "platform/text/html_builder.h"

namespace platform {

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Each input character is looked at once, so the ampersand of an inserted reference is not
  // escaped again. Escaping text twice does change it: "&amp;" becomes "&amp;amp;".
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

void HtmlBuilder::StartTag(std::string_view tag, HtmlAttributes attributes) {
  out_ += '<';
  out_ += tag;
  for (const auto& [name, value] : attributes) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    out_ += HtmlEscape(value);
    out_ += '"';
  }
  out_ += '>';
}

HtmlBuilder& HtmlBuilder::Open(std::string_view tag, HtmlAttributes attributes) {
  StartTag(tag, attributes);
  return *this;
}

HtmlBuilder& HtmlBuilder::Close(std::string_view tag) {
  out_ += "</";
  out_ += tag;
  out_ += '>';
  return *this;
}

HtmlBuilder& HtmlBuilder::Element(std::string_view tag, std::string_view text, HtmlAttributes attributes) {
  StartTag(tag, attributes);
  out_ += HtmlEscape(text);
  return Close(tag);
}

HtmlBuilder& HtmlBuilder::Text(std::string_view text) {
  out_ += HtmlEscape(text);
  return *this;
}

// Nothing is escaped here, so the caller must have escaped any board text inside the markup.
HtmlBuilder& HtmlBuilder::Raw(std::string_view markup) {
  out_ += markup;
  return *this;
}

}  // namespace platform
