// me-lock: the one ME setting the platform can hold against the setup menu is the overridable ME
// option (MeOptionBlock dword 0x1C bits 4-5): bit 2 of the platform register at 0xFE001024 forces
// it to 2 whatever "MeSetup" byte 0x10 asks. The item is open when the platform asked for that
// hold and the block the silicon code reads does not carry it (the block or the variable service
// was missing, or something wrote over it); with the register bit clear the option is the
// menu's to choose, which the summary reports without judging it.
#include <fmt/format.h>

#include <cstring>

#include "platform/report/model/policy_fill.h"
#include "platform/report/security/security_summary.h"
#include "platform/report/security/security_values.h"

namespace platform {

namespace {

constexpr uint32_t MeOptionSettings = 0x1C;
constexpr uint8_t MeOverrideBit = 1u << 2;
constexpr uint32_t MeOverriddenOption = 2;

}  // namespace

SecurityItemReport EvaluateMeLock(const BootReport& report, const SecurityObservations& observations) {
  SecurityItemReport item = SecurityItem("me-lock", "ME option held as the platform register asks");
  const bool forced = (observations.meOverrideRegister & MeOverrideBit) != 0;
  item.deciding.push_back({"0xFE001024", fmt::format("0x{:02X} (bit 2 {})", observations.meOverrideRegister,
                                                     forced ? "set: the option is held at 2" : "clear: the menu decides")});
  item.deciding.push_back(VariableValue(observations, "MeSetup", "Me", 0x10));
  item.deciding.push_back(VariableValue(observations, "MeSetup", "Me", 0x12));
  item.deciding.push_back(VariableValue(observations, "MeSetup", "Me", 0x0D));
  item.deciding.push_back({"ME interface 0:22:0", observations.mePresent ? "present" : "absent"});

  const PolicyBlockReport* block = report.policy.FindBlock(PolicyStage::PostMem, "MeOptionBlock");
  if (block == nullptr || block->bytes.size() < MeOptionSettings + 4) {
    SetVerdict(item, forced, forced ? "no MeOptionBlock: the platform's hold of the ME option reaches no one"
                                 : "no MeOptionBlock in the post-memory table; the platform asks for no hold");
    return item;
  }
  uint32_t settings = 0;
  std::memcpy(&settings, &block->bytes[MeOptionSettings], 4);
  const uint32_t option = (settings >> 4) & 3;
  item.deciding.push_back({"MeOptionBlock 0x1C", fmt::format("{} (option bits 4-5 = {})",
                                                              PolicyValueText(settings, 4, PolicyFillMask(*block, MeOptionSettings, 4)),
                                                              option)});
  if (!forced) {
    SetVerdict(item, false, fmt::format("the platform asks for no hold; the menu's option {} stands", option));
    return item;
  }
  SetVerdict(item, option != MeOverriddenOption,
          option == MeOverriddenOption ? std::string("the ME option is held at 2 as the platform register asks")
                                       : fmt::format("the platform register asks for option 2, the block carries {}", option));
  return item;
}

}  // namespace platform
