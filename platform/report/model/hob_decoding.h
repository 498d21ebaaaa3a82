// The fields of a HOB the module made, decoded from its bytes as the report holds them: the PI
// standard types (memory allocation, resource descriptor, firmware volume) by their PI field
// order, and the GUID HOBs whose layout the report knows: the module's own (extraction registry,
// module volume record, GPIO unlock HOB, crash-log HOB) and the section announcement. A HOB too
// short for its layout, or of a GUID the report does not know, is not decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "module/pi/efi_types.h"
#include "platform/report/model/boot_report.h"

namespace platform {

struct MemoryAllocationHobFields {
  EFI_GUID name{};
  uint64_t base = 0;
  uint64_t length = 0;
  uint32_t memoryType = 0;  // an EFI_MEMORY_TYPE
};

struct ResourceDescriptorHobFields {
  EFI_GUID owner{};
  uint32_t resourceType = 0;
  uint32_t attributes = 0;
  uint64_t start = 0;
  uint64_t length = 0;
};

struct FirmwareVolumeHobFields {
  uint64_t base = 0;
  uint64_t length = 0;
};

// The data is one GUID: the GUID-defined section type whose decoder is announced.
struct SectionAnnouncementHobFields {
  EFI_GUID section{};
};

struct ExtractionRegistryHobFields {
  uint32_t signature = 0;
  uint32_t count = 0;  // as stored
  uint32_t guidTable = 0;
  uint32_t decodeTable = 0;
  uint32_t getInfoTable = 0;
  struct Handler {
    EFI_GUID guid{};
    uint32_t decode = 0;  // module code addresses
    uint32_t getInfo = 0;
  };
  std::vector<Handler> handlers;  // the first count entries, at most the capacity
};

// The address of the PEI core's record of the volume the module was dispatched from.
struct ModuleVolumeRecordHobFields {
  uint32_t record = 0;
};

struct GpioUnlockHobFields {
  uint32_t entries = 0;
  uint32_t configUnlockPads = 0;  // set bits over all entries
  uint32_t outputUnlockPads = 0;
};

struct CrashLogHobFields {
  struct Entry {
    uint64_t address = 0;
    uint32_t size = 0;
  };
  std::vector<Entry> entries;
};

// A HOB another section of the report decodes; the HOB list points there.
struct DecodedInSection {
  std::string section;
};

using HobDecoding =
    std::variant<std::monostate, MemoryAllocationHobFields, ResourceDescriptorHobFields, FirmwareVolumeHobFields,
                 SectionAnnouncementHobFields, ExtractionRegistryHobFields, ModuleVolumeRecordHobFields,
                 GpioUnlockHobFields, CrashLogHobFields, DecodedInSection>;

HobDecoding DecodeHob(const HobReport& hob);

}  // namespace platform
