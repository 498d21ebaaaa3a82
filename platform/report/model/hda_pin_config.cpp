/*
 * Splits HD Audio verb commands into their fields and puts pin configuration defaults into words.
 * PinConfigsOf runs each command of a verb table through DecodeHdaVerb and gathers the bytes
 * written to each pin into one 32-bit value, the form that DecodePinConfig takes.
 */
#include "platform/report/model/hda_pin_config.h"

#include <fmt/format.h>

#include <string_view>

namespace platform {

namespace {

// The tables here are indexed straight from bit fields, so each needs an entry for every value of
// its field: 4 for two bits, 16 for four. GeometricLocation is shorter, and LocationText checks
// the index before using it.
constexpr std::string_view Connectivity[] = {"jack", "not connected", "fixed", "jack and fixed"};
constexpr std::string_view GrossLocation[] = {"external", "internal", "separate chassis", "other"};
constexpr std::string_view GeometricLocation[] = {"", "rear", "front", "left", "right", "top", "bottom"};
constexpr std::string_view Device[] = {"line out",   "speaker",     "headphone out", "CD",
                                       "S/PDIF out", "digital out", "modem line",    "modem handset",
                                       "line in",    "aux",         "mic in",        "telephony",
                                       "S/PDIF in",  "digital in",  "reserved",      "other"};
constexpr std::string_view Connection[] = {"unknown", "1/8\" jack", "1/4\" jack", "ATAPI",  "RCA",      "optical",
                                           "other digital", "other analog", "DIN", "XLR", "RJ-11", "combination",
                                           "reserved", "reserved", "reserved", "other"};
constexpr std::string_view Colour[] = {"unknown", "black",    "grey",     "blue",     "green",    "red",
                                       "orange",  "yellow",   "purple",   "pink",     "reserved", "reserved",
                                       "reserved", "reserved", "white",   "other"};

// Locations with a meaning of their own rather than gross plus geometric.
std::string LocationText(uint32_t location) {
  switch (location) {
    case 0x07: return "external rear panel";
    case 0x08: return "external drive bay";
    case 0x17: return "internal riser";
    case 0x18: return "internal digital display";
    case 0x19: return "internal ATAPI";
    case 0x37: return "mobile lid inside";
    case 0x38: return "mobile lid outside";
    default: break;
  }
  // What is left is put together from two parts: 0x02 gives "external front", 0x10 just
  // "internal", and 0x09, which has no geometric name, "external (location 0x09)".
  const uint32_t geometric = location & 0xF;
  const std::string_view gross = GrossLocation[(location >> 4) & 3];
  if (geometric == 0) return std::string(gross);
  if (geometric < std::size(GeometricLocation)) return fmt::format("{} {}", gross, GeometricLocation[geometric]);
  return fmt::format("{} (location {:#04x})", gross, location);
}

}  // namespace

HdaVerbFields DecodeHdaVerb(uint32_t command) {
  HdaVerbFields fields;
  fields.codec = command >> 28;
  fields.node = (command >> 20) & 0xFF;
  // These four bits tell the two command layouts apart. 0x01471C10 has 7 here, so it is verb 0x71C
  // with payload 0x10 for node 0x14; 0x0143B01F has 3, so it is verb 0x3 with the 16-bit payload
  // 0xB01F.
  const uint32_t nibble = (command >> 16) & 0xF;
  // The 12-bit verbs are those of the 0x7xx (set) and 0xFxx (get) ranges.
  fields.longPayload = nibble != 0x7 && nibble != 0xF;
  fields.verb = fields.longPayload ? nibble : (command >> 8) & 0xFFF;
  fields.payload = fields.longPayload ? command & 0xFFFF : command & 0xFF;
  return fields;
}

// For example, 0x01214020 is a jack at the external rear, headphone out, 1/8" jack, green,
// association 2, sequence 0.
PinConfigDefault DecodePinConfig(uint32_t value) {
  PinConfigDefault pin;
  pin.connectivity = std::string(Connectivity[value >> 30]);
  pin.location = LocationText((value >> 24) & 0x3F);
  pin.device = std::string(Device[(value >> 20) & 0xF]);
  pin.connection = std::string(Connection[(value >> 16) & 0xF]);
  pin.colour = std::string(Colour[(value >> 12) & 0xF]);
  pin.misc = (value >> 8) & 0xF;
  pin.association = (value >> 4) & 0xF;
  pin.sequence = value & 0xF;
  return pin;
}

std::map<uint32_t, uint32_t> PinConfigsOf(const std::vector<uint32_t>& verbs) {
  std::map<uint32_t, uint32_t> configs;
  for (const uint32_t command : verbs) {
    const HdaVerbFields fields = DecodeHdaVerb(command);
    if (fields.longPayload || fields.verb < 0x71C || fields.verb > 0x71F) continue;
    // Verbs 0x71C to 0x71F each set one byte of the value, lowest first. Payloads 0x20, 0x40, 0x21
    // and 0x01 in that order make 0x01214020.
    const uint32_t shift = 8 * (fields.verb - 0x71C);
    // The key is the codec above the 8-bit node, so node 0x14 of codec 2 is 0x214. A new entry
    // starts at 0, and bytes that the table does not set stay 0.
    uint32_t& value = configs[(fields.codec << 8) | fields.node];
    // The old byte is cleared first, so the last write of a byte wins when a table sets it twice.
    value = (value & ~(0xFFu << shift)) | (fields.payload << shift);
  }
  return configs;
}

}  // namespace platform
