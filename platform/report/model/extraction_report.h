// The section-extraction handlers a boot leaves registered: the registry HOB decoded entry by
// entry, with the handlers named from the module's map, and whether the LZMA section GUID was
// announced. Later phases open compressed sections only through what this shows. Then every
// section the PEI core opened with them during the boot, as the core recorded it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "module/pi/efi_types.h"

namespace platform {

struct ExtractionHandlerReport {
  EFI_GUID guid{};
  std::string guidName;  // known name, or empty
  std::string decode;    // handler symbol, or its address in hexadecimal
  std::string getInfo;
  bool operator==(const ExtractionHandlerReport&) const = default;
};

// One GUID-defined section a section search met and asked the registry to open.
struct ExtractionCallReport {
  EFI_GUID file{};
  std::string fileName;     // known name, or empty
  EFI_GUID section{};
  std::string sectionName;
  bool largeHeader = false;
  uint32_t inputSize = 0;   // the section's size, header included
  bool handlerFound = false;
  std::string getInfo;      // handler symbol; empty without a handler
  EFI_STATUS getInfoStatus = 0;
  uint32_t outputSize = 0;  // as get-info gave them (0 when it failed)
  uint32_t scratchSize = 0;
  uint16_t attributes = 0;
  std::string decode;       // handler symbol; empty when it was not called
  bool decodeCalled = false;
  EFI_STATUS decodeStatus = 0;
  EFI_STATUS status = 0;    // what the search was given: EFI_NOT_FOUND without a handler
  bool operator==(const ExtractionCallReport&) const = default;
};

struct ExtractionReport {
  uint32_t count = 0;           // as stored; entries beyond the capacity are not shown
  std::vector<ExtractionHandlerReport> handlers;
  bool lzmaAnnounced = false;   // an announcement HOB whose data is the LZMA section GUID
  std::vector<ExtractionCallReport> calls;
  bool operator==(const ExtractionReport&) const = default;
};

}  // namespace platform
