/*
 * Draws the cache map as an inline SVG bar and decodes the MTRR registers behind it into tables.
 * The two halves take different input: CacheMapSvg gets ranges already worked out, places them
 * through Scale and stacks their address labels in rows, while MtrrTables gets the raw MSR writes,
 * keeps the last value of each register and then goes through the default type, the variable pairs
 * and the fixed ranges. Neither checks the other's result. MemoryTypeClass gives the bar and the
 * legend the same class for the same type.
 */
#include "platform/report/html/cache_map_html.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>

#include "platform/report/html/html_page.h"
#include "platform/text/memory_type_text.h"
#include "platform/text/number_text.h"

namespace platform {
namespace {

// ---- The bar ----
constexpr double BarLeft = 8;
constexpr double BarWidth = 880;
// With a width of 880 this is 193.6 units, so the first MiB ends at x = 201.6.
constexpr double LinearShare = 0.22;  // of the bar, for the first MiB
constexpr double BarTop = 22;
constexpr double BarHeight = 30;
constexpr double LabelRowHeight = 13;
constexpr unsigned LabelRows = 4;
// Used to estimate where a label ends, not to draw it: ten characters count as 61 units. Too small
// a value lets neighbouring labels run into each other.
constexpr double CharWidth = 6.1;  // of the 10px monospace labels
constexpr double MinimumRangeWidth = 1.5;
constexpr uint64_t OneMiB = 0x100000;

// Maps an address to a horizontal position. top is the exclusive end of the space and must not be
// zero, as a small top is a divisor in X.
struct Scale {
  uint64_t top;
  double X(uint64_t address) const {
    const double linear = BarWidth * LinearShare;
    // A space that ends within the first MiB has no logarithmic stretch and takes the whole bar
    // linearly.
    if (top <= OneMiB) return BarLeft + BarWidth * static_cast<double>(address) / static_cast<double>(top);
    if (address <= OneMiB) return BarLeft + linear * static_cast<double>(address) / OneMiB;
    // 20 is log2 of 1 MiB, so the logarithmic stretch starts at zero exactly where the linear one
    // ends. With top at 64 GiB there are 16 octaves of 42.9 units, and 4 GiB, 12 octaves up, lands
    // at 201.6 + 514.8 = 716.4.
    const double octaves = std::log2(static_cast<double>(top)) - 20;
    return BarLeft + linear + (BarWidth - linear) * (std::log2(static_cast<double>(address)) - 20) / octaves;
  }
};

// "640K", "1M", "4G": the scale's marks, in binary multiples.
std::string ShortSize(uint64_t bytes) {
  constexpr std::array<const char*, 5> Units = {"", "K", "M", "G", "T"};
  size_t unit = 0;
  // Stops at the first value that is not a multiple of 1024, so nothing is rounded: 0xA0000
  // becomes 640K, and one and a half MiB stays 1536K. Zero stays a bare 0.
  while (unit + 1 < Units.size() && bytes >= 1024 && bytes % 1024 == 0) {
    bytes /= 1024;
    ++unit;
  }
  return fmt::format("{}{}", bytes, Units[unit]);
}

// Where the eye looks for a boundary: the legacy video hole, the megabyte, the powers of 16 above
// it, the 4 GiB line, and the top of the space.
std::vector<uint64_t> ScaleMarks(uint64_t top) {
  std::vector<uint64_t> marks = {0, 0xA0000};
  for (uint64_t mark = OneMiB; mark < top; mark *= 16) marks.push_back(mark);
  if (top > 0x100000000) marks.push_back(0x100000000);
  marks.push_back(top);
  std::sort(marks.begin(), marks.end());
  // For a top above 4 GiB that mark is in the list twice, since 1 MiB times 16 three times over is
  // 4 GiB as well. unique drops only equal neighbours, which is why the sort comes first.
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
  // Takes out the 0xA0000 mark when the space ends below it.
  marks.erase(std::remove_if(marks.begin(), marks.end(), [top](uint64_t mark) { return mark > top; }), marks.end());
  return marks;
}

// ---- The registers ----
constexpr uint32_t DefaultTypeMsr = 0x2FF;
// Each pair is a base register at an even number and its mask register at the next one. The end is
// exclusive, which makes 32 pairs, 0x200 to 0x23F.
constexpr uint32_t VariableBaseMsr = 0x200;
constexpr uint32_t VariableMsrEnd = 0x240;
constexpr uint64_t TypeMask = 0xFF;
// Bit 11 of a mask register. MtrrEnable is the same bit, but of the default type register.
constexpr uint64_t PairValid = 1u << 11;
constexpr uint64_t FixedEnable = 1u << 10;
constexpr uint64_t MtrrEnable = 1u << 11;
constexpr uint64_t PageMask = 0xFFF;

// "2 GiB", "8 MiB", "64 KiB", or hexadecimal for a size that is not a whole binary multiple.
std::string SizeText(uint64_t bytes) {
  constexpr std::array<const char*, 6> Units = {"bytes", "KiB", "MiB", "GiB", "TiB", "PiB"};
  size_t unit = 0;
  uint64_t value = bytes;
  while (unit + 1 < Units.size() && value >= 1024 && value % 1024 == 0) {
    value /= 1024;
    ++unit;
  }
  // Zero reads "0 bytes"; any other size that no unit divides is given in hexadecimal.
  return unit == 0 && bytes != 0 ? Hex(bytes) : fmt::format("{} {}", value, Units[unit]);
}

// A fixed MTRR holds eight type codes of one byte each, the lowest byte for the lowest addresses,
// so the list reads in address order. 0x0606060606060606 gives "all" and the name of type 6 once.
std::string FixedTypes(uint64_t value) {
  std::string types;
  bool alike = true;
  for (unsigned i = 0; i < 8; ++i) {
    const uint32_t type = (value >> (8 * i)) & TypeMask;
    alike = alike && type == (value & TypeMask);
    types += (i == 0 ? "" : " ") + CacheTypeName(type);
  }
  return alike ? "all " + CacheTypeName(value & TypeMask) : types;
}

}  // namespace

// Any code other than 0, 1, 4, 5 and 6 falls to mt-reserved, so a bad register value still gets a
// class.
std::string MemoryTypeClass(std::optional<uint32_t> type) {
  if (!type) return "mt-undefined";
  switch (*type) {
    case 0: return "mt-uc";
    case 1: return "mt-wc";
    case 4: return "mt-wt";
    case 5: return "mt-wp";
    case 6: return "mt-wb";
    default: return "mt-reserved";
  }
}

// The map has to be in ascending address order: the scale's top is the end of the last range, and
// the label rows are filled from left to right.
std::string CacheMapSvg(const std::vector<CacheMapRange>& map, std::string_view caption) {
  HtmlBuilder html;
  html.Open("figure", {{"class", "cache-map"}}).Element("figcaption", caption);
  if (map.empty()) {
    html.Raw(Quiet("(MTRRs not written)")).Close("figure");
    return html.Take();
  }
  const Scale scale{map.back().end};
  HtmlBuilder drawing;

  // The scale above the bar.
  for (uint64_t mark : ScaleMarks(scale.top)) {
    const double x = scale.X(mark);
    drawing.Raw(fmt::format("<line x1=\"{0:.1f}\" y1=\"{1}\" x2=\"{0:.1f}\" y2=\"{2}\" stroke=\"#999\"/>", x,
                            BarTop - 5, BarTop));
    drawing.Raw(fmt::format("<text x=\"{:.1f}\" y=\"{}\" text-anchor=\"middle\">{}</text>", x, BarTop - 8,
                            HtmlEscape(ShortSize(mark))));
  }

  // The ranges, each with the address it starts at; labels take the first row where they fit, and
  // come last so that no leader line of a lower row crosses them.
  HtmlBuilder labels;
  // Where the last label of each row ends. The large negative start leaves every row free for its
  // first label.
  std::array<double, LabelRows> rowEnd{};
  rowEnd.fill(-1e9);
  size_t rowsUsed = 1;
  for (const CacheMapRange& range : map) {
    const double x = scale.X(range.base);
    // A small range high on the logarithmic stretch would be a fraction of a unit wide, so it is
    // widened to stay visible and may cover the start of the next one.
    const double width = std::max(scale.X(range.end) - x, MinimumRangeWidth);
    const std::string typeName = HtmlEscape(CacheTypeName(range.type));
    const std::string base = Hex(range.base), end = Hex(range.end);
    drawing.Raw(fmt::format(
        "<rect class=\"{}\" x=\"{:.2f}\" y=\"{}\" width=\"{:.2f}\" height=\"{}\" data-base=\"{}\" data-end=\"{}\" "
        "data-type=\"{}\" stroke=\"#fff\" stroke-width=\"0.5\"><title>[{}, {}) {}</title></rect>",
        MemoryTypeClass(range.type), x, BarTop, width, BarHeight, base, end, typeName, base, end, typeName));
    // Takes the first row whose last label ends at or before x. The last row is not tested and
    // takes what fits nowhere else, even if labels then overlap. With ten-character addresses, a
    // label at x = 100 fills its row up to 165, so one at 110 goes to the second row.
    size_t row = 0;
    while (row + 1 < LabelRows && rowEnd[row] > x) ++row;
    rowEnd[row] = x + static_cast<double>(base.size()) * CharWidth + 4;
    rowsUsed = std::max(rowsUsed, row + 1);
    const double y = BarTop + BarHeight + LabelRowHeight * static_cast<double>(row + 1);
    drawing.Raw(fmt::format("<line x1=\"{0:.2f}\" y1=\"{1}\" x2=\"{0:.2f}\" y2=\"{2:.1f}\" stroke=\"#666\" "
                            "stroke-width=\"0.6\"/>",
                            x, BarTop + BarHeight, y - 8));
    labels.Raw(fmt::format("<text class=\"address\" x=\"{:.2f}\" y=\"{:.1f}\">{}</text>", x + 1.5, y, base));
  }

  // Only the rows in use add height: two rows give 22 + 30 + 26 + 4 = 82.
  const double height = BarTop + BarHeight + LabelRowHeight * static_cast<double>(rowsUsed) + 4;
  const std::string viewBox = fmt::format("0 0 {} {}", BarLeft * 2 + BarWidth + 24, height);
  html.Open("svg", {{"viewBox", viewBox}, {"width", "100%"}, {"role", "img"}, {"aria-label", caption}});
  html.Element("title", caption).Raw(drawing.Markup()).Raw(labels.Markup()).Close("svg").Close("figure");
  return html.Take();
}

// The entry without a value stands for the undefined overlap. Reserved codes have no swatch here.
std::string MemoryTypeLegend() {
  HtmlBuilder html;
  html.Open("p", {{"class", "legend"}});
  for (std::optional<uint32_t> type : {std::optional<uint32_t>(0), std::optional<uint32_t>(1),
                                       std::optional<uint32_t>(4), std::optional<uint32_t>(5),
                                       std::optional<uint32_t>(6), std::optional<uint32_t>()}) {
    const std::string typeClass = "swatch " + MemoryTypeClass(type);
    html.Open("span").Open("i", {{"class", typeClass}}).Close("i").Text(CacheTypeName(type)).Close("span");
  }
  html.Close("p");
  return html.Take();
}

std::string MtrrTables(const std::vector<MsrWriteReport>& writes) {
  std::map<uint32_t, uint64_t> last;
  // Later writes replace earlier ones, so the order of the writes matters; the map then yields
  // each register's final value.
  for (const MsrWriteReport& write : writes)
    if (IsMtrrMsr(write.index)) last[write.index] = write.value;
  HtmlBuilder html;
  if (last.empty()) {
    html.Raw(Quiet("(no MTRR written)"));
    return html.Take();
  }

  if (auto found = last.find(DefaultTypeMsr); found != last.end()) {
    const uint64_t value = found->second;
    html.Element("h3", "Default type (0x2FF)");
    html.Open("table");
    TableHeading(html, {"value", "MTRRs", "fixed ranges", "default type"});
    TableRow(html, {fmt::format("0x{:X}", value), (value & MtrrEnable) != 0 ? "enabled" : "disabled",
                    (value & FixedEnable) != 0 ? "enabled" : "disabled", CacheTypeName(value & TypeMask)});
    html.Close("table");
  }

  // The module writes every pair it does not use as zero: those are one row, not a screenful.
  bool anyPair = false;
  std::vector<unsigned> unused;
  for (uint32_t msr = VariableBaseMsr; msr < VariableMsrEnd; msr += 2) {
    const auto base = last.find(msr), mask = last.find(msr + 1);
    // A pair is left out only if neither register was written. If one was, the other counts as
    // zero below.
    if (base == last.end() && mask == last.end()) continue;
    if (!anyPair) {
      html.Element("h3", "Variable MTRRs");
      html.Open("table");
      TableHeading(html, {"pair", "base", "mask", "size", "type"});
      anyPair = true;
    }
    const uint64_t baseValue = base == last.end() ? 0 : base->second;
    const uint64_t maskValue = mask == last.end() ? 0 : mask->second;
    const uint64_t addressMask = maskValue & ~PageMask;
    const unsigned index = (msr - VariableBaseMsr) / 2;
    if ((maskValue & PairValid) == 0) {
      if (baseValue == 0 && maskValue == 0) {
        unused.push_back(index);
        continue;
      }
      TableRow(html, {fmt::format("{} (0x{:X}/0x{:X})", index, msr, msr + 1), fmt::format("0x{:X}", baseValue),
                      fmt::format("0x{:X}", maskValue), "not valid", "-"});
      continue;
    }
    // The lowest set address bit of the mask is the size, provided the bits above it are
    // contiguous: mask 0x7F80000800 leaves 0x7F80000000, whose lowest bit is 31, so 2 GiB. An
    // empty address mask matches every address and must be kept from the shift, which would be by
    // 64.
    const uint64_t size = addressMask == 0 ? 0 : uint64_t{1} << std::countr_zero(addressMask);
    TableRow(html, {fmt::format("{} (0x{:X}/0x{:X})", index, msr, msr + 1), Hex(baseValue & ~PageMask),
                    Hex(addressMask), size == 0 ? "everything" : SizeText(size), CacheTypeName(baseValue & TypeMask)});
  }
  // The table is open by now, as an index is added to unused only after the heading was written.
  if (!unused.empty()) {
    std::string pairs;
    for (unsigned index : unused) pairs += fmt::format("{}{}", pairs.empty() ? "" : " ", index);
    TableRow(html, {pairs, "0x0", "0x0", "not valid (cleared)", "-"});
  }
  if (anyPair) html.Close("table");

  bool anyFixed = false;
  for (const FixedMtrrRow& row : FixedMtrrRows) {
    const auto found = last.find(row.msr);
    if (found == last.end()) continue;
    if (!anyFixed) {
      html.Element("h3", "Fixed MTRRs (first MiB)");
      html.Open("table");
      TableHeading(html, {"MSR", "range", "unit", "types"});
      anyFixed = true;
    }
    // One register covers eight units: a first address of 0 and a unit of 0x10000 give [0x00000,
    // 0x80000).
    TableRow(html, {fmt::format("0x{:X}", row.msr), fmt::format("[0x{:05X}, 0x{:05X})", row.first, row.first + 8 * row.unit),
                    SizeText(row.unit), FixedTypes(found->second)});
  }
  if (anyFixed) html.Close("table");
  return html.Take();
}

}  // namespace platform
