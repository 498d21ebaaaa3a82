/*
 * Builds a simulated platform from a board description and reports what a step left on it. The
 * member initializers load MSRs and CPUID leaves into the machine before the chipset is installed
 * and the PEI core is created on it; the constructor body then fills the variable and PCD stores
 * and installs the PPIs that serve them. The query methods keep no results of their own: they read
 * the machine's MSRs and log, the core's HOB records and the PCD database again on each call.
 */
#include "end_of_pei_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/firmware/smram_descriptors.h"

namespace end_of_pei_test {
namespace {

platform::PeiCoreSettings CoreSettings(const platform::BoardDescription& board, const PlatformShape& shape) {
  platform::PeiCoreSettings settings;
  settings.bootMode = board.bootMode;
  settings.memorySize = shape.memorySize;
  return settings;
}

// Returns the machine it was given so that the call fits inside the initializer of chipset_, which
// puts the register values in place before InstallChipset runs.
platform::Machine& PoweredOn(platform::Machine& machine, const platform::BoardDescription& board) {
  for (const auto& [index, value] : board.msrs) machine.SetMsr(index, value);
  for (const auto& [leaf, r] : board.cpuid) machine.SetCpuid(leaf, r.eax, r.ebx, r.ecx, r.edx);
  return machine;
}

constexpr unsigned Width = 39;

}  // namespace

// Initializers run in the order the header declares the members, so board_ is filled first and the
// later ones must read board_, not the moved-from parameter.
EndOfPeiPlatform::EndOfPeiPlatform(platform::BoardDescription board, PlatformShape shape)
    : board_(std::move(board)),
      chipset_(platform::InstallChipset(PoweredOn(machine_, board_), board_.chipset)),
      core_(machine_, CoreSettings(board_, shape)) {
  for (const auto& variable : board_.variables) store_.Set(variable.name, variable.vendor, variable.bytes);
  if (!board_.IsAbsent("EFI_PEI_READ_ONLY_VARIABLE2_PPI")) {
    // A non-fatal check, because gtest's ASSERT macros return from the function and cannot be used
    // in a constructor.
    EXPECT_EQ(variablePpi_.Install(core_), EFI_SUCCESS);
  }
  for (const auto& [token, value] : board_.pcds) pcds_.Set(token, value);
  EXPECT_EQ(pcdPpi_.InstallPcdPpi(core_), EFI_SUCCESS);
  if (!board_.IsAbsent("SmramDescriptorHob")) {
    EXPECT_NE(platform::PublishSmramDescriptors(core_, board_.smram), nullptr);
  }
  platform::SiliconCodeSettings silicon = platform::SiliconCodeSettings::FromBoard(board_);
  // Overrides whatever FromBoard chose.
  silicon.installPolicyTriggerPpi = false;
  silicon_ = std::make_unique<platform::SiliconCode>(silicon);
  EXPECT_EQ(silicon_->Install(core_), EFI_SUCCESS);
}

EndOfPeiPlatform::~EndOfPeiPlatform() = default;

// A length is the inverted mask plus one: mask 0x7FC0000800 keeps address bits 0x7FC0000000, whose
// inverse within 39 bits is 0x3FFFFFFF, giving 0x40000000, or 1 GiB.
std::vector<MtrrBlock> EndOfPeiPlatform::VariableMtrrs() const {
  const uint64_t validBits = (uint64_t{1} << Width) - 1;
  const uint64_t addressMask = validBits & ~uint64_t{0xFFF};
  const uint32_t count = static_cast<uint32_t>(machine_.Msr(0xFE).value_or(0) & 0xFF);
  std::vector<MtrrBlock> blocks;
  // The limit of 32 keeps the last mask register at 0x23F, whatever the count field says.
  for (uint32_t i = 0; i < count && i < 32; ++i) {
    const uint64_t base = machine_.Msr(0x200 + 2 * i).value_or(0);
    const uint64_t mask = machine_.Msr(0x201 + 2 * i).value_or(0);
    // Bit 11 of the mask is the valid bit.
    if ((mask & 0x800) == 0) continue;
    blocks.push_back({base & addressMask, (validBits & ~(mask & addressMask)) + 1, static_cast<uint32_t>(base & 0xFF)});
  }
  std::sort(blocks.begin(), blocks.end());
  return blocks;
}

// Takes each recorded resource descriptor whatever its resource type, in record order, so a test
// sees unexpected ones too.
std::vector<ReservedRange> EndOfPeiPlatform::ReservedHobs() const {
  std::vector<ReservedRange> ranges;
  for (const auto& created : core_.Records().hobs) {
    if (created.type != EFI_HOB_TYPE_RESOURCE_DESCRIPTOR) continue;
    const auto* hob = reinterpret_cast<const EFI_HOB_RESOURCE_DESCRIPTOR*>(created.address);
    ranges.push_back({hob->PhysicalStart, hob->ResourceLength, hob->ResourceType, hob->ResourceAttribute});
  }
  return ranges;
}

// The pointers lead to the HOBs themselves, not to copies, so use them only while this platform
// exists.
std::vector<const EFI_HOB_GUID_TYPE*> EndOfPeiPlatform::CreatedGuidHobs(const EFI_GUID& guid) const {
  std::vector<const EFI_HOB_GUID_TYPE*> hobs;
  for (const auto& created : core_.Records().hobs) {
    if (created.type != EFI_HOB_TYPE_GUID_EXTENSION) continue;
    const auto* hob = reinterpret_cast<const EFI_HOB_GUID_TYPE*>(created.address);
    if (std::memcmp(&hob->Name, &guid, sizeof(EFI_GUID)) == 0) hobs.push_back(hob);
  }
  return hobs;
}

// Counts over the whole log; clear the log or subtract an earlier count to get the writes of one
// step.
size_t EndOfPeiPlatform::MsrWriteCount() const {
  platform::AccessFilter writes;
  writes.kind = platform::AccessKind::Msr;
  writes.direction = platform::AccessDirection::Write;
  return machine_.Log().Count(writes);
}

std::vector<std::pair<uint32_t, uint64_t>> EndOfPeiPlatform::PcdWrites() const {
  std::vector<std::pair<uint32_t, uint64_t>> writes;
  for (const auto& write : pcds_.Writes()) writes.emplace_back(write.token, write.value);
  return writes;
}

}  // namespace end_of_pei_test
