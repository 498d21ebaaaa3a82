// An MTRR image for machines: the registers as stored, what each valid pair covers and the map.
#include <gtest/gtest.h>

#include "platform/report/json/mtrr_image_json.h"

namespace {

using nlohmann::json;

TEST(MtrrImageJson, GivesTheRegistersTheirCoverAndTheMap) {
  platform::MtrrImageReport report;
  // The second request fails and needs no scratch, so the top-level status must come from it while
  // the top-level scratchNeeded still shows the first one's 0x690.
  report.requests = {{0x100000, 0x1000, 0, EFI_SUCCESS, 0x690}, {0, 0x1000, 0xFF, EFI_INVALID_PARAMETER, 0}};
  report.registers.width = 36;
  report.registers.capability = 0x100 | 3;
  report.registers.defaultType = 0xC06;
  // Each byte types 64 KiB, so eight bytes of 06 make the map's first entry, WB from 0 to 0x80000.
  report.registers.fixed[0] = 0x0606060606060606;
  // A mask with a hole, an invalid pair, and 2 GiB of UC.
  report.registers.variable = {{0x100000, 0xFFFFFA800}, {0x200006, 0xFFFE00000}, {0x80000000, 0xF80000800}};

  const json out = platform::MtrrImageToJson(report);
  EXPECT_EQ(out["status"], "Invalid Parameter") << "the last request's";
  EXPECT_EQ(out["width"], 36);
  EXPECT_EQ(out["requests"][0], json({{"base", "0x100000"}, {"length", "0x1000"}, {"type", "UC"}, {"status", "Success"},
                                      {"scratchNeeded", "0x690"}}));
  EXPECT_EQ(out["requests"][1]["type"], "reserved (255)");
  EXPECT_EQ(out["scratchNeeded"], "0x690");
  // Mask 0xFFFFFA800 leaves address bits 12 and 14 free, so it matches 0x100000-0x101FFF and
  // 0x104000-0x105FFF: length 0x2000, then holes of 0x4000. The second pair lacks the valid bit
  // 0x800, so it is missing here but stays under "variable".
  EXPECT_EQ(out["mtrrs"], json::array({{{"base", "0x100000"}, {"length", "0x2000"}, {"type", "UC"}, {"holes", "0x4000"}},
                                       {{"base", "0x80000000"}, {"length", "0x80000000"}, {"type", "UC"}}}));
  EXPECT_EQ(out["fixed"][0], "0x606060606060606");
  EXPECT_EQ(out["fixed"].size(), 11u);
  EXPECT_EQ(out["variable"][1], json({{"base", "0x200006"}, {"mask", "0xFFFE00000"}}));
  EXPECT_EQ(out["defaultType"], "0xC06");
  EXPECT_EQ(out["map"].front(), json({{"base", "0x0"}, {"end", "0x80000"}, {"type", "WB"}}));
  EXPECT_EQ(out["map"].back(), json({{"base", "0x100000000"}, {"end", "0x1000000000"}, {"type", "WB"}}));
  // Index 3 follows WB to 0x80000, one UC run to 0x102000 and the WB gap to 0x104000.
  EXPECT_EQ(out["map"][3], json({{"base", "0x104000"}, {"end", "0x106000"}, {"type", "UC"}})) << "the second block";
}

}  // namespace
