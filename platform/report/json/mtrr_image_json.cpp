#include "platform/report/json/mtrr_image_json.h"

#include "platform/report/model/cache_map.h"
#include "platform/text/guid_text.h"
#include "platform/text/memory_type_text.h"
#include "platform/text/number_text.h"

namespace platform {

using nlohmann::json;

json CacheRangeJson(uint64_t base, uint64_t length, uint32_t type) {
  return {{"base", Hex(base)}, {"length", Hex(length)}, {"type", CacheTypeName(type)}};
}

json MtrrImageToJson(const MtrrImageReport& report) {
  const MtrrRegisterState& registers = report.registers;
  json out;
  out["status"] = StatusName(report.LastStatus());
  out["width"] = registers.width;
  out["requests"] = json::array();
  for (const MtrrImageRequest& request : report.requests) {
    json entry = CacheRangeJson(request.base, request.length, request.type);
    entry["status"] = StatusName(request.status);
    entry["scratchNeeded"] = Hex(request.scratchNeeded);
    out["requests"].push_back(entry);
  }
  out["mtrrs"] = json::array();
  for (const MtrrRegisterState::Pair& pair : registers.variable)
    if (const auto cover = DecodeVariableMtrr(pair, registers.width)) {
      json entry = CacheRangeJson(cover->base, cover->block, cover->type);
      if (cover->holes != 0) entry["holes"] = Hex(cover->holes);
      out["mtrrs"].push_back(entry);
    }
  out["scratchNeeded"] = Hex(report.LargestScratchNeed());
  out["fixed"] = json::array();
  for (uint64_t value : registers.fixed) out["fixed"].push_back(Hex(value));
  out["variable"] = json::array();
  for (const MtrrRegisterState::Pair& pair : registers.variable)
    out["variable"].push_back({{"base", Hex(pair.base)}, {"mask", Hex(pair.mask)}});
  out["defaultType"] = Hex(registers.defaultType);
  out["map"] = json::array();
  for (const CacheMapRange& range : DecodeCacheMap(registers))
    out["map"].push_back({{"base", Hex(range.base)}, {"end", Hex(range.end)}, {"type", CacheTypeName(range.type)}});
  return out;
}

}  // namespace platform
