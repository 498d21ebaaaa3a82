/*
 * Prints an MTRR image from the raw to the derived: the requests, the register contents, then the
 * memory map decoded from those registers. MtrrImageToText passes one string through the append
 * helpers, so their call order is the layout.
 */
#include "platform/report/text/mtrr_image_text.h"

#include <fmt/format.h>

#include "platform/report/model/cache_map.h"
#include "platform/text/guid_text.h"
#include "platform/text/memory_type_text.h"
#include "platform/text/number_text.h"

namespace platform {
namespace {

void AppendRequests(std::string& out, const MtrrImageReport& report) {
  out += "requests:\n";
  for (const MtrrImageRequest& request : report.requests) {
    fmt::format_to(std::back_inserter(out), "  {:<40} {}", CacheRangeText(request.base, request.length, request.type),
                   StatusName(request.status));
    // The scratch size appears just when the calculation asked for some.
    if (request.scratchNeeded != 0)
      fmt::format_to(std::back_inserter(out), " (calculation scratch {} bytes)", request.scratchNeeded);
    out += "\n";
  }
}

void AppendFixed(std::string& out, const MtrrRegisterState& registers) {
  out += "fixed MTRRs:\n";
  for (size_t i = 0; i < FixedMtrrRows.size(); ++i) {
    const FixedMtrrRow& row = FixedMtrrRows[i];
    // The end is exclusive: the first address plus the units one register describes times the size
    // of a unit.
    fmt::format_to(std::back_inserter(out), "  MSR 0x{:03X}  [0x{:05X}, 0x{:05X})  0x{:016X}\n", row.msr, row.first,
                   row.first + FixedMtrrUnitsPerRegister * row.unit, registers.fixed[i]);
  }
}

void AppendVariable(std::string& out, const MtrrRegisterState& registers) {
  // The capability register may claim more pairs than the image holds; the claim is shown just in
  // that case, beside the stored count.
  const uint64_t reported = registers.capability & MtrrCapabilityCount;
  fmt::format_to(std::back_inserter(out), "variable MTRRs ({} pairs{}):\n", registers.variable.size(),
                 reported > registers.variable.size() ? fmt::format(", VCNT {} reported", reported) : "");
  for (size_t i = 0; i < registers.variable.size(); ++i) {
    const MtrrRegisterState::Pair& pair = registers.variable[i];
    fmt::format_to(std::back_inserter(out), "  {:2}  base 0x{:016X}  mask 0x{:016X}", i, pair.base, pair.mask);
    // A pair that decodes to no range keeps its raw base and mask on the line and gets no range
    // text.
    if (const auto cover = DecodeVariableMtrr(pair, registers.width)) {
      out += "  " + CacheRangeText(cover->base, cover->block, cover->type);
      // An address bit that the mask leaves out above the block size is not compared, so the block
      // matches with that bit clear and set. One such hole gives two copies of the block, two
      // holes give four.
      if (cover->holes != 0) out += ", repeated at every combination of the mask's holes " + Hex(cover->holes);
    }
    out += "\n";
  }
}

void AppendDefaultType(std::string& out, const MtrrRegisterState& registers) {
  const uint64_t value = registers.defaultType;
  // One register holds the type and two separate enable bits: 0xC06 is type 6 with the fixed
  // ranges and the MTRRs both on.
  fmt::format_to(std::back_inserter(out), "default type: 0x{:X} ({}, fixed ranges {}, MTRRs {})\n", value,
                 CacheTypeName(static_cast<uint32_t>(value & MtrrDefaultType)),
                 (value & MtrrDefaultFixedEnable) != 0 ? "on" : "off", (value & MtrrDefaultEnable) != 0 ? "on" : "off");
}

}  // namespace

std::string MtrrImageToText(const MtrrImageReport& report) {
  std::string out;
  AppendRequests(out, report);
  AppendFixed(out, report.registers);
  AppendVariable(out, report.registers);
  AppendDefaultType(out, report.registers);
  out += "memory map:\n";
  // Decoded from the registers, not from the requests, so it shows what the image really yields
  // even where a request failed.
  for (const CacheMapRange& range : DecodeCacheMap(report.registers))
    fmt::format_to(std::back_inserter(out), "  [{}, {}) {}\n", Hex(range.base), Hex(range.end), CacheTypeName(range.type));
  return out;
}

}  // namespace platform
