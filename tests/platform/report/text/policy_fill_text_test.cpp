// The silicon default's fill is shown as fill, never as a number, in the policy changes and in the
// flash ranges decoded from a policy block; runs of alike fields no Setup byte writes fold.
#include <gtest/gtest.h>

#include "module/pi/guids.h"
#include "platform/firmware/policy_defaults.h"
#include "platform/report/model/flash_protection_report.h"
#include "platform/report/model/policy_fill.h"
#include "platform/report/text/flash_protection_text.h"
#include "platform/report/text/policy_text.h"

namespace platform {
namespace {

PolicyBlockReport DefaultBlock(const char* name) {
  for (const ConfigBlockInfo& info : ConfigBlockCatalogue)
    if (std::string(info.Name) == name) {
      PolicyBlockImage image = DefaultBlockImage(info);
      return {image.name, image.guid, image.bytes};
    }
  ADD_FAILURE() << name;
  return {};
}

TEST(PolicyFillText, FillIsShownAsFillAndAChosenValueAsANumber) {
  PolicyReport policy;
  policy.post = {DefaultBlock("PchRootPortBlock"), DefaultBlock("PchHdaBlock"), DefaultBlock("PchEmmcBlock")};
  policy.changes = {
      {PolicyStage::PostMem, "PchRootPortBlock", 0x1C, 1, 0x5C, 0x58, {{"PchSetup", 0xD6, 1}}},
      {PolicyStage::PostMem, "PchRootPortBlock", 0x3C, 4, 0x5C5C5C5C, 0x005C045C, {}},
      {PolicyStage::PostMem, "PchHdaBlock", 0x20, 1, 0x00, 0x01, {}},  // a named default: a number
      {PolicyStage::PostMem, "PchEmmcBlock", 0x38, 4, 0x5C5C5C5C, 0, {}},
      {PolicyStage::PostMem, "PchEmmcBlock", 0x3C, 4, 0x5C5C5C5C, 0, {}},
      {PolicyStage::PostMem, "PchEmmcBlock", 0x40, 4, 0x5C5C5C5C, 0, {}},
  };
  const std::string text = PolicyToText(policy);
  EXPECT_NE(text.find("    byte  0x1C  fill -> 0x58  (from PchSetup[0xD6])\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    dword 0x3C  fill -> 0x00__04__\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    byte  0x20  0x00 -> 0x01\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    dword 0x38-0x40 (3 fields)  fill -> 0x00000000\n"), std::string::npos) << text;
  for (const char* fillAsNumber : {"0x5C", "92", "1549556828"})
    EXPECT_EQ(text.find(fillAsNumber), std::string::npos) << fillAsNumber << "\n" << text;
}

TEST(PolicyFillText, FlashRangesLeftAtTheFillSayFill) {
  PolicyReport policy;
  policy.post = {DefaultBlock("PchFlashProtectBlock")};
  PolicyBlockReport& block = policy.post[0];
  block.bytes[0x1C] = 0x5D;  // range 0: write protection on, the rest of its flags left as they were
  block.bytes[0x20] = 0xFF;  // range 0: limit 0xFFF, base 0x191
  block.bytes[0x21] = 0x0F;
  block.bytes[0x22] = 0x91;
  block.bytes[0x23] = 0x01;
  const FlashProtectionReport report = CaptureFlashProtection(policy, nullptr);
  const std::string text = FlashProtectionToText(report);
  EXPECT_NE(text.find("  range 0: write 0x00191000-0x00FFFFFF (base 0x191, limit 0xFFF, flags 0x______5D)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  ranges 1-4: nothing, flags fill, base and limit fill\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("0x5C5C"), std::string::npos) << text;
}

}  // namespace
}  // namespace platform
