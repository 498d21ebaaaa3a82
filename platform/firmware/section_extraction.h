// The PEI core's opening of GUID-defined sections that need processing: the handler pair
// registered for the section's GUID in the ExtractHandlerRegistry HOB that a module published is
// asked for the sizes (get-info), the output and scratch are taken from the core's pages, and the
// decode handler fills the output, which then holds the section stream the search goes on in.
//
// Chosen: the registry read is the first HOB of its GUID with the "PEHI" signature, through its
// tables inside the HOB (not its stored table addresses, which go stale when the HOB list moves);
// a count above the capacity is read as the capacity. No handler for the GUID: EFI_NOT_FOUND, and
// the search passes the section over. A failing handler, or no pages for the output or scratch:
// that status. Each section opened is recorded, with no cap: the report shows every call.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "module/pi/efi_types.h"
#include "platform/firmware/file_sections.h"

namespace platform {

class PeiCore;

struct ExtractionCall {
  EFI_GUID file{};           // the file whose section was opened
  EFI_GUID section{};        // the section's GUID
  bool largeHeader = false;  // EFI_GUID_DEFINED_SECTION2
  uint32_t inputSize = 0;    // the section's size, header included
  bool handlerFound = false;
  uintptr_t getInfo = 0;     // the handlers' addresses, as the registry gave them
  uintptr_t decode = 0;
  EFI_STATUS getInfoStatus = EFI_NOT_FOUND;
  uint32_t outputSize = 0;   // as get-info gave them
  uint32_t scratchSize = 0;
  uint16_t attributes = 0;
  bool decodeCalled = false;
  EFI_STATUS decodeStatus = EFI_NOT_FOUND;
  EFI_STATUS status = EFI_NOT_FOUND;  // what the search was given
};

class SectionExtraction {
 public:
  explicit SectionExtraction(PeiCore& core) : core_(core) {}

  // Opens section (a whole GUID-defined section that needs processing) of the file named file.
  ExtractedSections Open(const EFI_GUID& file, std::span<const uint8_t> section);

  const std::vector<ExtractionCall>& Calls() const { return calls_; }

 private:
  PeiCore& core_;
  std::vector<ExtractionCall> calls_;
};

}  // namespace platform
