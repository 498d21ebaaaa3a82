// The HOB section decodes each standard HOB type and the module's own GUID HOBs by field, from a
// fixture HOB of each; a HOB it does not know keeps its bytes, runs of one byte folded.
#include <gtest/gtest.h>

#include <cstring>

#include "module/pi/guids.h"
#include "module/pi/hob.h"
#include "platform/report/text/hob_text.h"

namespace platform {
namespace {

void Put(std::vector<uint8_t>& bytes, size_t at, const void* value, size_t size) {
  if (bytes.size() < at + size) bytes.resize(at + size, 0xAF);
  std::memcpy(bytes.data() + at, value, size);
}
template <typename T>
void Put(std::vector<uint8_t>& bytes, size_t at, T value) {
  Put(bytes, at, &value, sizeof(T));
}

HobReport Standard(uint16_t type, std::vector<uint8_t> data) {
  return {type, static_cast<uint16_t>(8 + data.size()), std::nullopt, "", std::move(data)};
}
HobReport Guided(const EFI_GUID& guid, const char* name, std::vector<uint8_t> data) {
  return {EFI_HOB_TYPE_GUID_EXTENSION, static_cast<uint16_t>(24 + data.size()), guid, name, std::move(data)};
}

TEST(HobText, EachKnownHobIsDecodedByField) {
  std::vector<uint8_t> allocation;
  Put(allocation, 0, &CrashLogHobGuid, sizeof(EFI_GUID));
  Put<uint64_t>(allocation, 16, 0x51FFC000);
  Put<uint64_t>(allocation, 24, 0x2000);
  Put<uint32_t>(allocation, 32, 4);
  Put<uint32_t>(allocation, 36, 0);

  std::vector<uint8_t> resource(16, 0);
  Put<uint32_t>(resource, 16, 5);
  Put<uint32_t>(resource, 20, 0x403);
  Put<uint64_t>(resource, 24, 0x6B800000);
  Put<uint64_t>(resource, 32, 0x200000);

  std::vector<uint8_t> volume;
  Put<uint64_t>(volume, 0, 0xFFF70000);
  Put<uint64_t>(volume, 8, 0x80000);

  std::vector<uint8_t> record;
  Put<uint32_t>(record, 0, 0x41011900);
  Put<uint32_t>(record, 4, 0xAFAFAFAF);

  std::vector<uint8_t> unlock(20 * 8, 0);
  Put<uint32_t>(unlock, 13 * 8 + 4, 0x3);

  std::vector<uint8_t> crash;
  Put<uint64_t>(crash, 0, 0x51FFE000);
  Put<uint32_t>(crash, 8, 1024);
  Put<uint32_t>(crash, 12, 0xAFAFAFAF);

  std::vector<uint8_t> registry(0x194, 0xAF);
  Put<uint32_t>(registry, 0, 0x49484550);
  Put<uint32_t>(registry, 4, 1);
  Put<uint32_t>(registry, 8, 0x42000CBC);
  Put<uint32_t>(registry, 12, 0x42000DBC);
  Put<uint32_t>(registry, 16, 0x42000DFC);
  Put(registry, 0x14, &LzmaSectionGuid, sizeof(EFI_GUID));
  Put<uint32_t>(registry, 0x114, 0x1000);
  Put<uint32_t>(registry, 0x154, 0x2000);

  std::vector<uint8_t> announcement;
  Put(announcement, 0, &LzmaSectionGuid, sizeof(EFI_GUID));

  const struct {
    const char* what;
    HobReport hob;
    std::vector<std::string> lines;
  } cases[] = {
      {"memory allocation", Standard(EFI_HOB_TYPE_MEMORY_ALLOCATION, allocation),
       {"memory allocation: CrashLogHob (F3C1138E-CD89-4E20-9E68-25A67695A56B)",
        "base 0x51FFC000, length 0x2000, EfiBootServicesData"}},
      {"resource descriptor", Standard(EFI_HOB_TYPE_RESOURCE_DESCRIPTOR, resource),
       {"resource descriptor: memory reserved, owner 00000000-0000-0000-0000-000000000000",
        "start 0x6B800000, length 0x200000", "attributes present, initialized, uncacheable (0x403)"}},
      {"firmware volume", Standard(EFI_HOB_TYPE_FV, volume), {"firmware volume: base 0xFFF70000, length 0x80000"}},
      {"module volume record", Guided(ModuleVolumeRecordGuid, "ModuleVolumeRecord", record),
       {"the PEI core's record of the module's volume at 0x41011900"}},
      {"GPIO unlock HOB", Guided(GpioUnlockHobGuid, "GpioUnlockHob", unlock),
       {"20 entries: 0 pad(s) left configuration-unlocked, 2 output-unlocked"}},
      {"crash-log HOB", Guided(CrashLogHobGuid, "CrashLogHob", crash), {"1 crash-log copy(ies)", "0x51FFE000, 1024 bytes"}},
      {"extraction registry", Guided(ExtractHandlerRegistryGuid, "ExtractHandlerRegistry", registry),
       {"signature PEHI, 1 handler(s); tables: GUIDs 0x42000CBC, decode 0x42000DBC, get-info 0x42000DFC",
        "LzmaSectionGuid (EE4E5898-3914-4259-9D6E-DC7BD79403CF): decode 0x00001000, get-info 0x00002000"}},
      {"section announcement", Guided(LzmaSectionGuid, "LzmaSectionGuid", announcement),
       {"announces a decoder of sections of LzmaSectionGuid (EE4E5898-3914-4259-9D6E-DC7BD79403CF)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string expected;
    for (const std::string& line : c.lines) expected += "    " + line + "\n";
    EXPECT_EQ(HobFieldsText(c.hob, "    "), expected);
    EXPECT_EQ(HobsToText({c.hob}).find("0000:"), std::string::npos) << "a decoded HOB's bytes stay in the JSON";
  }
}

TEST(HobText, AnUnknownHobKeepsItsBytesWithRunsFolded) {
  std::vector<uint8_t> data(0xA0, 0xAF);
  data[0] = 0x08;
  for (size_t i = 0x10; i < 0x30; ++i) data[i] = 0;
  const HobReport hob = Guided(ResourceWindowHobGuid, "ResourceWindowHob", data);
  EXPECT_EQ(HobFieldsText(hob, "    "), "");
  EXPECT_EQ(HexDumpFolded(hob.data, "    "),
            "    0000: 08 AF AF AF AF AF AF AF AF AF AF AF AF AF AF AF\n"
            "    0010-002F: 00 x 32\n"
            "    0030-009F: AF x 112\n");
  EXPECT_EQ(HexDumpFolded({1, 2, 3}, ""), "0000: 01 02 03\n") << "a short tail is one line";
}

}  // namespace
}  // namespace platform
