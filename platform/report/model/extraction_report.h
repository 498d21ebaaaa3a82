// The section-extraction handlers a boot leaves registered: the registry HOB decoded entry by
// entry, with the handlers named from the module's map, and whether the LZMA section GUID was
// announced. Later phases open compressed sections only through what this shows.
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

struct ExtractionReport {
  uint32_t count = 0;           // as stored; entries beyond the capacity are not shown
  std::vector<ExtractionHandlerReport> handlers;
  bool lzmaAnnounced = false;   // an announcement HOB whose data is the LZMA section GUID
  bool operator==(const ExtractionReport&) const = default;
};

}  // namespace platform
