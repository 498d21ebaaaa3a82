/*
 * Builds the extraction report in two steps: it searches the HOB copies for the handler registry,
 * then appends the recorded section calls. Either source alone is enough for a report, and the
 * result is empty only when both are missing. Handler addresses from both go through symbolName,
 * so a function has the same name in the handler list and in the calls.
 */
#include "platform/report/capture/extraction_capture.h"

#include <cstring>

#include "module/pi/extract_handler_registry.h"
#include "platform/text/guid_text.h"

namespace platform {
namespace {

bool HasGuid(const HobReport& hob, const EFI_GUID& guid) {
  return hob.guid && std::memcmp(&*hob.guid, &guid, sizeof(EFI_GUID)) == 0;
}

}  // namespace

std::optional<ExtractionReport> CaptureExtraction(const std::vector<HobReport>& moduleHobs,
                                                  const std::vector<ExtractionCall>& calls,
                                                  const std::function<std::string(uintptr_t)>& symbolName) {
  std::optional<ExtractionReport> report;
  for (const HobReport& hob : moduleHobs) {
    if (!HasGuid(hob, ExtractHandlerRegistryGuid) || hob.data.size() < sizeof(ExtractHandlerRegistry)) continue;
    // Copied out of the report's bytes: the HOB itself may be gone or moved by now.
    ExtractHandlerRegistry registry;
    std::memcpy(&registry, hob.data.data(), sizeof(registry));
    if (registry.Signature != ExtractHandlerRegistrySignature) continue;
    report.emplace();
    // The count is reported as stored, but the loop below also stops at ExtractHandlerCapacity, so
    // a larger stored count lists only that many handlers and the two numbers can differ.
    report->count = registry.Count;
    for (uint32_t i = 0; i < registry.Count && i < ExtractHandlerCapacity; ++i)
      report->handlers.push_back({registry.Guids[i], GuidName(registry.Guids[i]),
                                  symbolName(reinterpret_cast<uintptr_t>(registry.Decode[i])),
                                  symbolName(reinterpret_cast<uintptr_t>(registry.GetInfo[i]))});
    break;
  }
  // An LZMA announcement alone makes no report, because its HOB is looked for only after this
  // return.
  if (!report && calls.empty()) return report;
  if (!report) report.emplace();
  for (const HobReport& hob : moduleHobs)
    if (HasGuid(hob, LzmaSectionGuid) && hob.data.size() >= sizeof(EFI_GUID) &&
        std::memcmp(hob.data.data(), &LzmaSectionGuid, sizeof(EFI_GUID)) == 0)
      report->lzmaAnnounced = true;
  // Calls keep the order they were recorded in. The getInfo and decode fields are filled only when
  // the matching flag is set, and otherwise keep their defaults.
  for (const ExtractionCall& call : calls) {
    ExtractionCallReport entry;
    entry.file = call.file;
    entry.fileName = GuidName(call.file);
    entry.section = call.section;
    entry.sectionName = GuidName(call.section);
    entry.largeHeader = call.largeHeader;
    entry.inputSize = call.inputSize;
    entry.handlerFound = call.handlerFound;
    if (call.handlerFound) {
      entry.getInfo = symbolName(call.getInfo);
      entry.getInfoStatus = call.getInfoStatus;
      entry.outputSize = call.outputSize;
      entry.scratchSize = call.scratchSize;
      entry.attributes = call.attributes;
    }
    entry.decodeCalled = call.decodeCalled;
    if (call.decodeCalled) {
      entry.decode = symbolName(call.decode);
      entry.decodeStatus = call.decodeStatus;
    }
    entry.status = call.status;
    report->calls.push_back(std::move(entry));
  }
  return report;
}

}  // namespace platform
