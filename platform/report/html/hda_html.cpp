/*
 * Draws the audio verb tables as a page section: for each table that was read, the pin defaults
 * its verbs add up to, then the verbs themselves, field by field, in a folded list. Both views are
 * worked out from the same 32-bit commands. HdaHtml decides what there is to show, returning early
 * when there is no block and passing over tables that were not read, so the helpers get only
 * tables with contents.
 */
#include <fmt/format.h>

#include "platform/report/text/hda_text.h"
#include "platform/report/model/hda_pin_config.h"
#include "platform/report/html/report_html_sections.h"
#include "platform/text/number_text.h"

namespace platform {
namespace {

void PinTable(HtmlBuilder& html, const VerbTableReport& table) {
  html.Open("table");
  TableHeading(html, {"node", "default", "connectivity", "location", "device", "connection", "colour", "association",
                      "sequence"});
  for (const auto& [node, value] : PinConfigsOf(table.verbs)) {
    const PinConfigDefault pin = DecodePinConfig(value);
    // The widths count the 0x prefix: {:#04x} prints node 5 as 0x05, and {:#010x} gives the
    // default all its eight digits.
    TableRow(html, {fmt::format("{:#04x}", node & 0xFF), fmt::format("{:#010x}", value), pin.connectivity,
                    pin.location, pin.device, pin.connection, pin.colour, fmt::format("{}", pin.association),
                    fmt::format("{}", pin.sequence)});
  }
  html.Close("table");
}

void VerbTable(HtmlBuilder& html, const VerbTableReport& table) {
  html.Open("details").Element("summary", fmt::format("the {} verbs, decoded", table.verbs.size())).Open("table");
  TableHeading(html, {"command", "codec", "node", "verb", "payload"});
  for (const uint32_t command : table.verbs) {
    const HdaVerbFields f = DecodeHdaVerb(command);
    // A long-payload command has a 4-bit verb and a 16-bit payload, so it prints like 0x3 and
    // 0xb000; the others have a 12-bit verb and an 8-bit payload, like 0x71c and 0x10.
    TableRow(html, {fmt::format("{:#010x}", command), fmt::format("{}", f.codec), fmt::format("{:#04x}", f.node),
                    f.longPayload ? fmt::format("{:#x}", f.verb) : fmt::format("{:#05x}", f.verb),
                    f.longPayload ? fmt::format("{:#06x}", f.payload) : fmt::format("{:#04x}", f.payload)});
  }
  html.Close("table").Close("details");
}

}  // namespace

HtmlSection HdaHtml(const HdaReport& hda) {
  HtmlBuilder html;
  if (!hda.blockFound) {
    html.Raw(Quiet("(no PchHdaBlock)"));
    return {"hda", "Audio verb tables", html.Take()};
  }
  html.Element("p", fmt::format("PchHdaBlock names {} table(s), address array at {}.", hda.tableCount,
                                Hex(hda.arrayAddress)));
  // A count of zero gets no note, since the line above already says it.
  if (hda.tableCount != 0 && hda.tables.empty()) html.Raw(Quiet("(the array lies outside permanent memory)"));
  for (size_t i = 0; i < hda.tables.size(); ++i) {
    const VerbTableReport& table = hda.tables[i];
    if (!table.read) {
      // The table keeps its place in the numbering, so the ones after it still carry their index
      // in the address array.
      html.Element("h3", fmt::format("table {} at {}: outside permanent memory, not read", i, Hex(table.address)));
      continue;
    }
    html.Element("h3", fmt::format("table {} at {}: codec {:04X}:{:04X}, revision {:#04x}, SDI {:#04x}, {} verbs", i,
                                   Hex(table.address), table.vendorId, table.deviceId, table.revisionId,
                                   table.sdiNumber, table.verbs.size()));
    html.Element("p", "Pin configuration defaults the verbs leave:");
    PinTable(html, table);
    VerbTable(html, table);
  }
  return {"hda", "Audio verb tables", html.Take()};
}

}  // namespace platform
