/*
 * Prints the verb tables of an HdaReport. A table that could be read gets its header, the pin
 * defaults that PinConfigsOf draws from its verbs, and then the verbs in their order.
 * DecodeHdaVerb and DecodePinConfig take the dwords apart, and VerbText and PinConfigText word the
 * fields they return.
 */
#include "platform/report/text/hda_text.h"

#include "platform/report/model/hda_pin_config.h"
#include "platform/report/text/report_format.h"

namespace platform {

namespace {

std::string VerbText(uint32_t command) {
  const HdaVerbFields f = DecodeHdaVerb(command);
  // HD Audio has verbs of 4 bits with a 16-bit payload and verbs of 12 bits with an 8-bit payload.
  // The widths follow that and count the 0x prefix, so #06x shows four digits and #04x two.
  if (f.longPayload)
    return fmt::format("{:#010x}  codec {} node {:#04x} verb {:#x} payload {:#06x}", command, f.codec, f.node, f.verb,
                       f.payload);
  return fmt::format("{:#010x}  codec {} node {:#04x} verb {:#05x} payload {:#04x}", command, f.codec, f.node, f.verb,
                     f.payload);
}

}  // namespace

std::string PinConfigText(uint32_t value) {
  const PinConfigDefault pin = DecodePinConfig(value);
  return fmt::format("{}, {}, {}, {}, colour {}, association {}, sequence {}{}", pin.connectivity, pin.location,
                     pin.device, pin.connection, pin.colour, pin.association, pin.sequence,
                     (pin.misc & 1) != 0 ? ", no jack detection" : "");
}

std::string HdaToText(const HdaReport& report) {
  std::string out;
  Section(out, "Audio verb tables (PchHdaBlock)");
  if (!report.blockFound) {
    Line(out, "  (no PchHdaBlock)");
    return out;
  }
  Line(out, "  {} table(s), address array at {}", report.tableCount, Hex(report.arrayAddress));
  if (report.tableCount != 0 && report.tables.empty()) Line(out, "  (the array lies outside permanent memory)");
  for (size_t i = 0; i < report.tables.size(); ++i) {
    const VerbTableReport& table = report.tables[i];
    // An unread table still takes up its index, so the numbers of the tables after it do not
    // shift.
    if (!table.read) {
      Line(out, "  table {} at {}: outside permanent memory, not read", i, Hex(table.address));
      continue;
    }
    Line(out, "  table {} at {}: codec {:04X}:{:04X}, revision {:#04x}, SDI {:#04x}, {} verbs", i, Hex(table.address),
         table.vendorId, table.deviceId, table.revisionId, table.sdiNumber, table.verbs.size());
    Line(out, "    pin configuration defaults:");
    for (const auto& [node, value] : PinConfigsOf(table.verbs))
      Line(out, "      node {:#04x} {:#010x}: {}", node & 0xFF, value, PinConfigText(value));
    Line(out, "    verbs:");
    // A verb sent again at once (padding of a table to its length, a write repeated) is one line.
    for (size_t at = 0; at < table.verbs.size();) {
      // The run is at to end - 1. Only neighbours fold, which keeps the sending order visible: A,
      // A, B, A prints A (2 times), B, A.
      size_t end = at + 1;
      while (end < table.verbs.size() && table.verbs[end] == table.verbs[at]) ++end;
      if (end - at == 1) Line(out, "      {}", VerbText(table.verbs[at]));
      else Line(out, "      {}  ({} times)", VerbText(table.verbs[at]), end - at);
      at = end;
    }
  }
  return out;
}

}  // namespace platform
