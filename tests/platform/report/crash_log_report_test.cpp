// The report's decode of CrashLogHob: entries in HOB order, the first bytes of each copy read only
// inside permanent memory, and the text and JSON forms of it.
#include <gtest/gtest.h>

#include <cstring>

#include "module/pi/crash_log_hob.h"
#include "module/pi/guids.h"
#include "platform/pei/memory_arena.h"
#include "platform/report/capture/crash_log_capture.h"
#include "platform/report/json/crash_log_json.h"
#include "platform/report/text/crash_log_text.h"

namespace platform {
namespace {

// The whole entries are copied to the front of the data, and the three bytes left after them are
// too few to form another entry, so a list of three must still decode as three.
HobReport CrashLogHobOf(const std::vector<CrashLogHobEntry>& entries) {
  HobReport hob;
  hob.type = EFI_HOB_TYPE_GUID_EXTENSION;
  hob.guid = CrashLogHobGuid;
  hob.name = "CrashLogHob";
  hob.data.resize(entries.size() * sizeof(CrashLogHobEntry) + 3);  // a torn tail entry is ignored
  std::memcpy(hob.data.data(), entries.data(), entries.size() * sizeof(CrashLogHobEntry));
  return hob;
}

TEST(CrashLogReport, DecodesEachEntryAndReadsOnlyCopiesInsidePermanentMemory) {
  MemoryArena memory(0x10000, 0x1000, 0xFFF8);
  uint8_t* copy = memory.Base() + 0x2000;
  for (int i = 0; i < 16; ++i) copy[i] = static_cast<uint8_t>(0xA0 + i);
  // The empty record in front makes the capture search the list instead of taking its first HOB.
  // The entries cover a copy shorter than 16 bytes, an address below the arena, and a copy longer
  // than 16 bytes.
  const std::vector<HobReport> hobs = {
      HobReport{}, CrashLogHobOf({{reinterpret_cast<uintptr_t>(copy), 8, 0}, {0x10, 64, 0},
                                  {reinterpret_cast<uintptr_t>(copy), 3072, 0}})};
  const CrashLogReport report = CaptureCrashLogReport(memory, hobs);
  ASSERT_TRUE(report.hob.has_value());
  ASSERT_EQ(report.hob->size(), 3u);
  // The 8-byte copy yields just its own 8 bytes although the pattern goes on to 0xAF, while the
  // 3072-byte copy below is cut to 16.
  EXPECT_EQ((*report.hob)[0].firstBytes, (std::vector<uint8_t>{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7}));
  EXPECT_TRUE((*report.hob)[1].firstBytes.empty());
  EXPECT_EQ((*report.hob)[2].size, 3072u);
  EXPECT_EQ((*report.hob)[2].firstBytes.size(), 16u);

  const std::string text = CrashLogToText(report);
  // The total is 8 + 64 + 3072 = 3144, so the region outside permanent memory still counts with
  // its stored size.
  EXPECT_NE(text.find("regions: 3, bytes in all: 3144"), std::string::npos) << text;
  EXPECT_NE(text.find("8 bytes, first bytes a0a1a2a3a4a5a6a7"), std::string::npos) << text;
  EXPECT_NE(text.find("copy at 0x00000010, 64 bytes, first bytes (outside permanent memory)"), std::string::npos)
      << text;
  const auto json = CrashLogToJson(report);
  ASSERT_EQ(json["regions"].size(), 3u);
  EXPECT_EQ(json["regions"][1]["address"], "0x0000000000000010");
  // Bytes that could not be read become null in JSON, and the entry keeps its place, so index 2 is
  // still the third region.
  EXPECT_EQ(json["regions"][1]["firstBytes"], nullptr);
  EXPECT_EQ(json["regions"][2]["size"], 3072);
}

TEST(CrashLogReport, WithoutTheHobNothingIsCaptured) {
  MemoryArena memory(0x10000, 0x1000, 0xFFF8);
  const CrashLogReport report = CaptureCrashLogReport(memory, {});
  EXPECT_FALSE(report.hob.has_value());
  EXPECT_NE(CrashLogToText(report).find("(not captured)"), std::string::npos);
  EXPECT_TRUE(CrashLogToJson(report).is_null());
}

}  // namespace
}  // namespace platform
