// The frame of the report pages: one self-contained HTML document (styles inline, no script, no
// fetch of anything), a table of contents, and the sections in order, each under its id.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/text/html_builder.h"

namespace platform {

struct HtmlSection {
  std::string id;     // the anchor the contents link to, and what scripts and tests look for
  std::string title;  // plain text
  std::string body;   // markup
};

std::string HtmlPage(std::string_view title, std::string_view summary, const std::vector<HtmlSection>& sections);

// ---- Pieces that several sections draw alike ----

// A table's heading row; open the table with Open("table") before it.
void TableHeading(HtmlBuilder& html, std::initializer_list<std::string_view> headings);
// One row of plain-text cells.
void TableRow(HtmlBuilder& html, std::initializer_list<std::string_view> cells);
// "(none)" and the like, set apart from data.
std::string Quiet(std::string_view text);
// A text section as the text report prints it, without its title and its two-space indent, for the
// sections whose text is already one fact per line.
std::string TextLines(std::string_view text);
// Bytes as a hex dump folded under a summary line.
std::string FoldedHexDump(std::string_view summary, const std::vector<uint8_t>& bytes);

}  // namespace platform
