/*
 * Builds the page around the sections and holds the small pieces they share. HtmlPage goes through
 * the sections twice, once for the contents and once for the bodies, and the id of each section
 * ties the two together. The shared pieces come in two kinds: the table helpers write into the
 * caller's builder, while the others return finished markup that the caller must insert with Raw.
 * Titles, headings and cells are plain text; section bodies are taken as markup and put in
 * unchanged.
 */
#include "platform/report/html/html_page.h"

#include "platform/text/hex_text.h"

namespace platform {
namespace {

// Plain and print-friendly: system fonts only, no colour a black-and-white print would lose
// without a word beside it. Memory-type colours are shared by the bars and their legend.
constexpr std::string_view Style = R"(
body { font: 14px/1.4 system-ui, sans-serif; color: #1b1b1b; margin: 1.5em auto; max-width: 88em; padding: 0 1em; }
h1 { font-size: 1.5em; margin: 0 0 .2em; }
h2 { font-size: 1.15em; border-bottom: 1px solid #bbb; margin: 1.6em 0 .5em; padding-bottom: .15em; }
h3 { font-size: 1em; margin: 1em 0 .3em; }
p.summary { color: #555; margin: 0 0 1em; }
nav ol { columns: 4 12em; margin: 0; padding-left: 1.4em; }
table { border-collapse: collapse; margin: .3em 0 .8em; }
th, td { border: 1px solid #ccc; padding: .15em .5em; text-align: left; vertical-align: top; }
th { background: #f1f1f1; }
td.num, code, pre, .mono { font-family: ui-monospace, monospace; font-size: .92em; }
pre { white-space: pre-wrap; background: #f7f7f7; border: 1px solid #ddd; padding: .4em .6em; overflow-x: auto; margin: .3em 0; }
details > summary { cursor: pointer; }
.guid { display: block; font-family: ui-monospace, monospace; font-size: .8em; color: #555; }
.quiet { color: #777; font-style: italic; }
.warn { color: #9a3c00; }
.bad, .open { color: #b00020; font-weight: bold; }
.good, .holds { color: #1c6b2a; font-weight: bold; }
.glance { display: grid; grid-template-columns: repeat(auto-fit, minmax(14em, 1fr)); gap: .6em; }
.glance div { border: 1px solid #ccc; border-radius: 4px; padding: .4em .6em; }
.glance b { display: block; font-size: .85em; color: #555; font-weight: normal; }
.columns { display: flex; flex-wrap: wrap; gap: 0 1.2em; align-items: flex-start; }
.policy-block.long { flex-basis: 100%; }
.cache { display: flex; flex-wrap: wrap; gap: 1.5em; align-items: flex-start; }
.legend span { display: inline-block; margin-right: 1em; }
.swatch { display: inline-block; width: .9em; height: .9em; border: 1px solid #555; vertical-align: -.1em; margin-right: .3em; }
.mt-uc { fill: #d9534f; background: #d9534f; }
.mt-wc { fill: #9b59b6; background: #9b59b6; }
.mt-wt { fill: #f0c419; background: #f0c419; }
.mt-wp { fill: #e67e22; background: #e67e22; }
.mt-wb { fill: #4caf50; background: #4caf50; }
.mt-undefined, .mt-reserved { fill: #9e9e9e; background: #9e9e9e; }
figure.cache-map { margin: .3em 0 .6em; max-width: 60em; }
figcaption { font-size: .9em; color: #555; }
svg text { font: 10px ui-monospace, monospace; fill: #333; }
svg text.address { paint-order: stroke; stroke: #fff; stroke-width: 3px; }
.gpio-group { display: flex; gap: .6em; align-items: flex-start; }
.gpio-group h3 { flex: none; width: 5em; margin: .2em 0; }
.pads { display: flex; flex-wrap: wrap; gap: 3px; margin-bottom: .6em; }
.pad { border: 1px solid #bbb; border-radius: 3px; width: 5.4em; padding: 1px 3px; font-size: .72em; line-height: 1.25; }
.legend .pad { display: inline-block; width: auto; }
.pad.changed { background: #fff4d6; border-color: #d9a400; }
.pad.locked { box-shadow: inset 0 -3px 0 #607d8b; }
.pad b { font-family: ui-monospace, monospace; }
tr.removed td.side-before, td.removed { background: #fde8e8; }
tr.added td.side-after, td.added { background: #e6f6e6; }
tr.changed td.side-before { background: #fdf1e0; }
tr.changed td.side-after { background: #eaf3fb; }
img.logo { image-rendering: pixelated; border: 1px solid #ccc; max-width: 100%; }
@media print {
  body { max-width: none; margin: 0; }
  h2 { break-after: avoid; }
  table, .pads, svg { break-inside: avoid; }
  nav { display: none; }
}
)";

}  // namespace

std::string HtmlPage(std::string_view title, std::string_view summary, const std::vector<HtmlSection>& sections) {
  HtmlBuilder html;
  // The doctype has to come first, or browsers fall back to quirks mode and lay the page out
  // differently.
  html.Raw("<!DOCTYPE html>\n");
  html.Open("html", {{"lang", "en"}});
  html.Open("head").Raw("<meta charset=\"utf-8\">");
  html.Raw("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
  html.Element("title", title);
  // The style must go in raw. Browsers do not decode entities inside a style element, so an
  // escaped '>' would break the "details > summary" rule.
  html.Open("style").Raw(Style).Close("style").Close("head").Raw("\n");
  html.Open("body");
  html.Element("h1", title);
  html.Element("p", summary, {{"class", "summary"}});
  html.Open("nav", {{"id", "contents"}}).Element("h2", "Contents").Open("ol");
  for (const HtmlSection& section : sections) {
    // The link works only if the id is unique on the page: with two sections of the same id, both
    // entries would jump to the first.
    const std::string target = "#" + section.id;
    html.Open("li").Element("a", section.title, {{"href", target}}).Close("li");
  }
  html.Close("ol").Close("nav").Raw("\n");
  for (const HtmlSection& section : sections) {
    html.Open("section", {{"id", section.id}});
    html.Element("h2", section.title);
    // The body is inserted as it is, so each section must close every element it opens; a table
    // left open would swallow the sections after it.
    html.Raw(section.body);
    html.Close("section").Raw("\n");
  }
  html.Close("body").Close("html").Raw("\n");
  return html.Take();
}

void TableHeading(HtmlBuilder& html, std::initializer_list<std::string_view> headings) {
  html.Open("tr");
  for (std::string_view heading : headings) html.Element("th", heading);
  html.Close("tr");
}

// Cells are matched to headings by position alone. A row with a cell too few or too many is drawn
// without complaint, so a change to the columns has to be made in the heading and the row
// together.
void TableRow(HtmlBuilder& html, std::initializer_list<std::string_view> cells) {
  html.Open("tr");
  for (std::string_view cell : cells) html.Element("td", cell);
  html.Close("tr");
}

std::string Quiet(std::string_view text) {
  HtmlBuilder html;
  html.Element("p", text, {{"class", "quiet"}});
  return html.Take();
}

// Works in three steps: skip leading newlines, drop everything up to the end of the title line,
// then copy the rest line by line with up to two spaces less. "\nTitle\n  a\n    b\n" becomes "a\n
// b\n", so deeper indents keep their relative depth. The first line that is not empty is taken as
// the title whatever it says; text without one would lose its first fact.
std::string TextLines(std::string_view text) {
  // Drop the empty line and the title that open a text section.
  while (!text.empty() && text.front() == '\n') text.remove_prefix(1);
  // Text that is a title and nothing else has no newline here and leaves an empty block.
  const size_t titleEnd = text.find('\n');
  text = titleEnd == std::string_view::npos ? std::string_view() : text.substr(titleEnd + 1);
  std::string lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    // The last line may lack its newline; it then runs to the end of the text and still gets a
    // newline in the output.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(0, end);
    // substr shortens its count to what is there, so empty and one-character lines pass through
    // this test unchanged.
    if (line.substr(0, 2) == "  ") line.remove_prefix(2);
    lines.append(line).append("\n");
    // Step over the newline too, except at the end of the text, where there is none and end + 1
    // would reach past the view. Each pass removes at least one character, so the loop ends.
    text.remove_prefix(end == text.size() ? end : end + 1);
  }
  HtmlBuilder html;
  html.Element("pre", lines);
  return html.Take();
}

// The summary stays visible while the dump is folded, so it has to say what the bytes are. With no
// bytes the fold is still drawn.
std::string FoldedHexDump(std::string_view summary, const std::vector<uint8_t>& bytes) {
  HtmlBuilder html;
  html.Open("details").Element("summary", summary).Element("pre", HexDump(bytes, "")).Close("details");
  return html.Take();
}

}  // namespace platform
