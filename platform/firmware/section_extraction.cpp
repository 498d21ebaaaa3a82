/*
 * Turns one GUID-defined section into the section stream its registered handler decodes. Open
 * finds the registry among the core's HOBs, matches the section's GUID, asks get-info for sizes,
 * allocates pages and runs decode. Each stage depends on the one before, and the first failure
 * ends the call with its status and an empty span.
 */
#include "platform/firmware/section_extraction.h"

#include <cstring>

#include "module/pi/extract_handler_registry.h"
#include "module/pi/firmware_volume.h"
#include "module/pi/pei_services_table.h"
#include "platform/pei/memory_arena.h"
#include "platform/pei/pei_core.h"
#include "platform/pei/ppi_database.h"

namespace platform {
namespace {

const ExtractHandlerRegistry* RegistryOf(const PeiCore& core) {
  for (size_t i = 0;; ++i) {
    const EFI_HOB_GUID_TYPE* hob = core.FindGuidHob(ExtractHandlerRegistryGuid, i);
    // The index passes over HOBs that do not qualify, so the loop ends at a registry or when the
    // core has no further HOB of this GUID.
    if (hob == nullptr) return nullptr;
    // The trace hub's debug record shares the GUID; only the signature tells a registry apart.
    if (hob->Header.HobLength < GuidHobDataOffset + sizeof(ExtractHandlerRegistry)) continue;
    // The length check above has to come first: a shorter HOB would have its signature and tables
    // read from beyond its end.
    const auto* registry = reinterpret_cast<const ExtractHandlerRegistry*>(GuidHobData(hob));
    if (registry->Signature == ExtractHandlerRegistrySignature) return registry;
  }
}

// The output and scratch live to the end of PEI, as everything the core hands out does: the
// decoded sections are what the search returns pointers into.
void* Pages(PeiCore& core, uint32_t bytes) {
  // Rounds up, so one byte over a page takes two. The sum is 64-bit because a size near 4 GiB
  // would wrap in 32 bits and yield almost no pages. Zero bytes still get a page, which leaves
  // null to mean a failed allocation.
  const uint32_t pages =
      bytes == 0 ? 1 : static_cast<uint32_t>((uint64_t{bytes} + MemoryArena::PageSize - 1) / MemoryArena::PageSize);
  return reinterpret_cast<void*>(static_cast<uintptr_t>(core.AllocatePages(EfiBootServicesData, pages)));
}

}  // namespace

ExtractedSections SectionExtraction::Open(const EFI_GUID& file, std::span<const uint8_t> section) {
  ExtractionCall call;
  call.file = file;
  const FileSection header = SectionsOf(section).front();
  const auto guided = GuidedSectionOf(header, section);
  call.section = guided->definition;
  call.largeHeader = header.headerSize == sizeof(EFI_COMMON_SECTION_HEADER2);
  call.inputSize = header.size;

  // Captures call by reference, so the record holds whatever was filled in by the time of the
  // return; later fields keep their defaults.
  const auto finish = [&](EFI_STATUS status, std::span<const uint8_t> sections = {}) {
    call.status = status;
    calls_.push_back(call);
    return ExtractedSections{status, sections};
  };

  const ExtractHandlerRegistry* registry = RegistryOf(core_);
  if (registry == nullptr) return finish(EFI_NOT_FOUND);
  const uint32_t count = registry->Count < ExtractHandlerCapacity ? registry->Count : ExtractHandlerCapacity;
  uint32_t index = 0;
  while (index < count && !SameGuid(registry->Guids[index], call.section)) ++index;
  // The first matching GUID decides: if either of its handlers is null, a later duplicate is not
  // tried.
  if (index == count || registry->GetInfo[index] == nullptr || registry->Decode[index] == nullptr)
    return finish(EFI_NOT_FOUND);
  const ExtractGetInfoHandler getInfo = registry->GetInfo[index];
  const ExtractDecodeHandler decode = registry->Decode[index];
  call.handlerFound = true;
  call.getInfo = reinterpret_cast<uintptr_t>(getInfo);
  call.decode = reinterpret_cast<uintptr_t>(decode);

  const void* input = section.data();
  uint32_t outputSize = 0;
  uint32_t scratchSize = 0;
  uint16_t attributes = 0;
  call.getInfoStatus =
      core_.CallOnModuleStack([&] { return getInfo(input, &outputSize, &scratchSize, &attributes); });
  if (EFI_ERROR(call.getInfoStatus)) return finish(call.getInfoStatus);
  call.outputSize = outputSize;
  call.scratchSize = scratchSize;
  call.attributes = attributes;

  void* output = Pages(core_, outputSize);
  void* scratch = Pages(core_, scratchSize);
  if (output == nullptr || scratch == nullptr) return finish(EFI_OUT_OF_RESOURCES);
  void* given = output;
  uint32_t authentication = 0;
  // Set before the call, so a failing decode is still recorded as called.
  call.decodeCalled = true;
  call.decodeStatus = core_.CallOnModuleStack([&] { return decode(input, &given, scratch, &authentication); });
  if (EFI_ERROR(call.decodeStatus)) return finish(call.decodeStatus);
  return finish(EFI_SUCCESS, {static_cast<const uint8_t*>(output), outputSize});
}

}  // namespace platform
