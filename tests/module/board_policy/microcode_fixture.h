// The policy platform with what the microcode step reaches besides the policy tables: a flash
// window holding a microcode volume at 0xFFCD0000 (built from updates, then changed byte by byte
// where a case needs a broken volume), EFI_PEI_PCD_PPI with the two patch tokens, the processor's
// identity registers and, where a case asks, the provider and another module's HOB.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "module/board_policy/microcode_and_power_hob.h"
#include "module/board_policy/microcode_patch.h"
#include "module/core/pei_services.h"
#include "module/pi/guids.h"
#include "module/pi/microcode_update.h"
#include "module/policy/policy_fixture.h"
#include "platform/board/microcode_volume.h"
#include "platform/devices/flash_window.h"
#include "platform/firmware/firmware_volume_image.h"
#include "platform/firmware/microcode_provider.h"

namespace microcode_test {

inline constexpr uint32_t Signature = 0x000706A8;
inline constexpr uint32_t OtherSignature = 0x000706A1;
// Platform id 1 (IA32_PLATFORM_ID bits 52-50): the updates' flag bit 0x02.
inline constexpr uint64_t PlatformId1 = uint64_t{1} << 50;
inline constexpr uint8_t PlatformBit = 0x02;
inline constexpr uint64_t PresetToken = 0xDEADBEEFCAFEull;

inline platform::MicrocodeUpdate Update(uint32_t signature, uint32_t flags, uint32_t dataSize = 0x100,
                                        uint32_t revision = 0x10) {
  platform::MicrocodeUpdate update;
  update.signature = signature;
  update.flags = flags;
  update.dataSize = dataSize;
  update.revision = revision;
  update.date = 0x06152023;
  return update;
}

// The bytes of a built microcode volume, as the flash will hold them.
inline std::vector<uint8_t> VolumeBytes(const std::vector<platform::MicrocodeUpdate>& updates) {
  const platform::FirmwareVolumeImage image = platform::FirmwareVolumeImage::Build(platform::MicrocodeVolume(updates));
  return {image.Data(), image.Data() + image.Size()};
}

// Offset of the microcode file's header in a volume built here, and of its n-th update.
inline constexpr uint32_t FileOffset = 0x48;
inline uint32_t UpdateOffset(const std::vector<platform::MicrocodeUpdate>& updates, size_t index) {
  uint32_t at = FileOffset + 24;
  for (size_t i = 0; i < index; ++i) {
    at += static_cast<uint32_t>(platform::MicrocodeUpdateBytes(updates[i]).size());
    at = (at + 15) & ~15u;
  }
  return at;
}

inline void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }

struct Options {
  bool piPcdPpi = true;
  bool provider = false;
  platform::BoardDescription::MicrocodeProviderAnswer answer{};
  policy_test::FixtureOptions policy{};
};

class MicrocodePlatform {
 public:
  explicit MicrocodePlatform(std::vector<uint8_t> volume, Options options = {})
      : policy_(options.policy), piPcd_(policy_.Pcds()), provider_(options.answer), volume_(std::move(volume)) {
    policy_.SetMsr(MsrPlatformId, PlatformId1);
    policy_.Machine().SetCpuid(1, Signature, 0x00040800, 0x47D8E3BF, 0xBFEBFBFF);
    policy_.Pcds().SetInTokenSpace(MicrocodePcdTokenSpaceGuid, MicrocodeAddressToken, PresetToken);
    policy_.Pcds().SetInTokenSpace(MicrocodePcdTokenSpaceGuid, MicrocodeSizeToken, PresetToken);
    if (options.piPcdPpi) {
      EXPECT_EQ(piPcd_.InstallPiPcdPpi(policy_.Core()), EFI_SUCCESS);
    }
    if (options.provider) {
      EXPECT_EQ(provider_.Install(policy_.Core()), EFI_SUCCESS);
    }
    std::vector<platform::FlashContent> contents;
    if (!volume_.empty()) contents.push_back({"microcode volume", MicrocodeVolumeAddress, volume_});
    policy_.Machine().Emplace<platform::FlashWindow>(policy_.Machine(), contents);
  }

  void UpdateMicrocodeAndPowerHob() {
    PolicyTable* const table = policy_.Silicon().Table(PolicyStage::PostMem);
    policy_.Run([table] {
      ::UpdateMicrocodeAndPowerHob(GetPeiServices(), table);
      return 0;
    });
  }
  uint32_t FindMicrocodePatch() {
    return policy_.Run([] { return ::FindMicrocodePatch(); });
  }

  // Every byte a memory read of the module touched lies inside [begin, end): the step reads no
  // fixed address but the flash's.
  bool ReadsStayWithin(uint64_t begin, uint64_t end) {
    for (const platform::AccessRecord& r : policy_.Machine().Log().Entries()) {
      if (r.kind != platform::AccessKind::Memory || r.direction != platform::AccessDirection::Read) continue;
      const uint64_t width = static_cast<uint64_t>(platform::Bytes(r.width));
      if (r.address < begin || r.address + width > end) return false;
    }
    return true;
  }

  std::optional<uint64_t> Token(uint32_t token) {
    return policy_.Pcds().ValueInTokenSpace(MicrocodePcdTokenSpaceGuid, token);
  }

  policy_test::PolicyPlatform& Policy() { return policy_; }
  const platform::MicrocodeProvider& Provider() const { return provider_; }

 private:
  policy_test::PolicyPlatform policy_;
  platform::PcdPpi piPcd_;
  platform::MicrocodeProvider provider_;
  std::vector<uint8_t> volume_;
};

}  // namespace microcode_test
