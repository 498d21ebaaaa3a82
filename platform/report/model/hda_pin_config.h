// The HD Audio fields of a codec command and of a pin's configuration default, named as Intel's High
// Definition Audio standard names them, so that a report says what a verb table wires where.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {

struct HdaVerbFields {
  uint32_t codec = 0;
  uint32_t node = 0;
  uint32_t verb = 0;     // 12 bits, or 4 bits with a 16-bit payload
  uint32_t payload = 0;  // 8 or 16 bits
  bool longPayload = false;
};

HdaVerbFields DecodeHdaVerb(uint32_t command);

struct PinConfigDefault {
  std::string connectivity;  // "jack", "not connected", "fixed", "jack and fixed"
  std::string location;      // "external front", "internal", "mobile lid inside", ...
  std::string device;        // "line out", "speaker", "headphone out", "mic in", ...
  std::string connection;    // "1/8\" jack", "other analog", ...
  std::string colour;        // "black", "unknown", ...
  uint32_t misc = 0;
  uint32_t association = 0;
  uint32_t sequence = 0;
};

PinConfigDefault DecodePinConfig(uint32_t value);

// The configuration default each node is left with once the verbs have run in order (the four
// byte verbs 0x71C to 0x71F, each replacing its byte), keyed by codec address << 8 | node.
std::map<uint32_t, uint32_t> PinConfigsOf(const std::vector<uint32_t>& verbs);

}  // namespace platform
