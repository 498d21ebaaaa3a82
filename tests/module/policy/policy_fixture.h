// A small simulated platform for the policy updates: machine, PEI core, variable store and PPI,
// PCD database and PPI, and the silicon code's tables with their PPIs. A test sets the variables
// and registers it needs, runs one module operation on the module stack, and reads the blocks back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "module/policy/byte_fields.h"
#include "module/policy/config_block.h"
#include "module/policy/policy_variables.h"
#include "platform/devices/chipset.h"
#include "platform/firmware/pcd_database.h"
#include "platform/firmware/pcd_ppi.h"
#include "platform/firmware/policy_defaults.h"
#include "platform/firmware/silicon_code.h"
#include "platform/firmware/variable_ppi.h"
#include "platform/firmware/variable_store.h"
#include "platform/machine/machine.h"
#include "platform/machine/pci_standard_header.h"
#include "platform/pei/pei_core.h"

namespace policy_test {

// A variable byte, word or dword that a case stores before the update runs.
struct VariableWrite {
  PolicyVariable Variable;
  uint32_t Offset;
  unsigned Width;
  uint32_t Value;
};

// A block dword that a case presets over the silicon defaults.
struct BlockPreset {
  const EFI_GUID* Block;
  uint16_t Offset;
  uint32_t Dword;
};

// One byte register at a fixed address: the strap byte the ME update reads at 0xFE001024.
class ByteRegister : public platform::MmioHandler {
 public:
  explicit ByteRegister(uint8_t value) : value_(value) {}
  uint32_t MmioRead(uint32_t, platform::AccessWidth) override { return value_; }
  void MmioWrite(uint32_t, platform::AccessWidth, uint32_t value) override { value_ = static_cast<uint8_t>(value); }

 private:
  uint8_t value_;
};

// A register of up to 32 bits at a fixed address that answers every read with its value.
class ValueRegister : public platform::MmioHandler {
 public:
  explicit ValueRegister(uint32_t value) : value_(value) {}
  uint32_t MmioRead(uint32_t, platform::AccessWidth) override { return value_; }
  void MmioWrite(uint32_t, platform::AccessWidth, uint32_t value) override { value_ = value; }

 private:
  uint32_t value_;
};

struct FixtureOptions {
  bool variablePpi = true;
  bool pcdPpi = true;
  // The chipset's device models (the LPC bridge names the PCH, the host bridge has its byte 0xFC);
  // without them every PCI function reads all ones.
  std::optional<platform::ChipsetSettings> chipset;
  platform::PeiCoreSettings core{};
  platform::SiliconCodeSettings silicon{};
  // Install the trigger PPI too; off for tests that run one domain update on its own.
  bool installTrigger = false;
};

class PolicyPlatform {
 public:
  explicit PolicyPlatform(FixtureOptions options = {})
      : core_(machine_, options.core), pcds_(core_), pcdPpi_(pcds_), variablePpi_(store_) {
    if (options.chipset) chipset_ = platform::InstallChipset(machine_, *options.chipset);
    pcds_.Set(218, 0);
    if (options.pcdPpi) {
      EXPECT_EQ(pcdPpi_.InstallPcdPpi(core_), EFI_SUCCESS);
    }
    if (options.variablePpi) {
      EXPECT_EQ(variablePpi_.Install(core_), EFI_SUCCESS);
    }
    options.silicon.installPolicyTriggerPpi = options.silicon.installPolicyTriggerPpi && options.installTrigger;
    silicon_ = std::make_unique<platform::SiliconCode>(options.silicon);
    EXPECT_EQ(silicon_->Install(core_), EFI_SUCCESS);
  }

  // A Setup variable at its full read size, all zero but for the bytes the test writes.
  void SetByte(PolicyVariable v, uint32_t offset, uint8_t value) { Bytes(v)[offset] = value; }
  void SetWord(PolicyVariable v, uint32_t offset, uint16_t value) { WriteU16(&Bytes(v)[offset], value); }
  void SetDword(PolicyVariable v, uint32_t offset, uint32_t value) { WriteU32(&Bytes(v)[offset], value); }
  void Store(const VariableWrite& w) {
    if (w.Width == 1) SetByte(w.Variable, w.Offset, static_cast<uint8_t>(w.Value));
    if (w.Width == 2) SetWord(w.Variable, w.Offset, static_cast<uint16_t>(w.Value));
    if (w.Width == 4) SetDword(w.Variable, w.Offset, w.Value);
  }
  // A stored variable shorter than its read size.
  void Truncate(PolicyVariable v, size_t size) { Bytes(v).resize(size); }

  void SetMsr(uint32_t index, uint64_t value) { machine_.SetMsr(index, value); }
  void MapByteRegister(uint32_t address, uint8_t value) {
    registers_.push_back(std::make_unique<ByteRegister>(value));
    machine_.Memory().Map(address, 1, *registers_.back(), "test register");
  }

  void MapWordRegister(uint32_t address, uint16_t value) {
    values_.push_back(std::make_unique<ValueRegister>(value));
    machine_.Memory().Map(address, 2, *values_.back(), "test register");
  }

  // A PCI function with the standard header only, answering at bus 0.
  void AddPciFunction(uint8_t device, uint8_t function, uint16_t vendorId, uint16_t deviceId) {
    const auto header = platform::StandardHeader({vendorId, deviceId, 0});
    headers_.push_back(std::make_unique<std::array<platform::PciRegister, platform::PciStandardHeaderRegisters>>(header));
    functions_.push_back(std::make_unique<platform::PciFunction>("test function", *headers_.back()));
    machine_.Pci().Attach(platform::PciLocation(platform::PciBus(0), platform::PciDeviceNumber(device),
                                                platform::PciFunctionNumber(function)),
                          *functions_.back());
  }

  // A board table in host memory that stays where it is for the platform's life; its 32-bit
  // address, as a dynamic setting hands it out.
  uint32_t PlaceTable(std::vector<uint8_t> bytes) {
    tables_.push_back(std::make_unique<std::vector<uint8_t>>(std::move(bytes)));
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(tables_.back()->data()));
  }

  // Makes a block unfindable by changing the first word of its GUID in the table.
  void HideBlock(const EFI_GUID& guid) { WriteU32(BlockAddress(guid) + 8, ~ReadU32(BlockAddress(guid) + 8)); }
  void PresetDword(const EFI_GUID& guid, uint16_t offset, uint32_t value) { WriteU32(BlockAddress(guid) + offset, value); }
  void PresetByte(const EFI_GUID& guid, uint16_t offset, uint8_t value) { BlockAddress(guid)[offset] = value; }

  // Runs a module operation as the PEI core runs module code: on the module stack, refilled with
  // its pattern first so that a buffer left uncleared shows the pattern instead of zeros.
  template <typename F>
  auto Run(F&& operation) {
    core_.RefillStack();
    return core_.CallOnModuleStack(std::forward<F>(operation));
  }

  uint8_t* BlockAddress(const EFI_GUID& guid) const {
    uint8_t* const at = silicon_->BlockAt(guid);
    EXPECT_NE(at, nullptr) << "block not in the silicon code's tables";
    return at;
  }

  uint32_t Field(const EFI_GUID& guid, uint16_t offset, unsigned width) const {
    const uint8_t* const at = BlockAddress(guid) + offset;
    return width == 1 ? *at : width == 2 ? ReadU16(at) : ReadU32(at);
  }

  // The whole block now and as the silicon code made it.
  std::vector<uint8_t> Block(const EFI_GUID& guid) const {
    const uint8_t* const at = BlockAddress(guid);
    return std::vector<uint8_t>(at, at + DefaultBlock(guid).size());
  }
  static std::vector<uint8_t> DefaultBlock(const EFI_GUID& guid) {
    for (const ConfigBlockInfo& info : ConfigBlockCatalogue)
      if (std::memcmp(info.Guid, &guid, sizeof(EFI_GUID)) == 0) return platform::DefaultBlockImage(info).bytes;
    return {};
  }

  // Names of the blocks of a table that differ from the silicon defaults.
  std::vector<std::string> ChangedBlocks(PolicyStage stage) const {
    std::vector<std::string> changed;
    for (const platform::PolicyBlockImage& image : silicon_->Snapshot(stage)) {
      const ConfigBlockInfo* info = nullptr;
      for (const ConfigBlockInfo& entry : ConfigBlockCatalogue)
        if (std::memcmp(entry.Guid, &image.guid, sizeof(EFI_GUID)) == 0) info = &entry;
      if (image.bytes != platform::DefaultBlockImage(*info).bytes) changed.push_back(image.name);
    }
    return changed;
  }

  platform::Machine& Machine() { return machine_; }
  platform::PeiCore& Core() { return core_; }
  platform::PcdDatabase& Pcds() { return pcds_; }
  platform::VariablePpi& Variables() { return variablePpi_; }
  platform::VariableStore& Store() { return store_; }
  platform::SiliconCode& Silicon() { return *silicon_; }
  const platform::Chipset& Devices() const { return chipset_; }

 private:
  std::vector<uint8_t>& Bytes(PolicyVariable v) {
    const PolicyVariableInfo& info = PolicyVariables[static_cast<size_t>(v)];
    const std::u16string name(info.Name);
    platform::StoredVariable* stored = store_.Find(name, *info.Vendor);
    if (stored == nullptr) {
      store_.Set(std::u16string_view(name), *info.Vendor, std::vector<uint8_t>(info.Size, 0));
      stored = store_.Find(name, *info.Vendor);
    }
    return stored->bytes;
  }

  platform::Machine machine_;
  platform::PeiCore core_;
  platform::PcdDatabase pcds_;
  platform::PcdPpi pcdPpi_;
  platform::VariableStore store_;
  platform::VariablePpi variablePpi_;
  std::unique_ptr<platform::SiliconCode> silicon_;
  std::vector<std::unique_ptr<ByteRegister>> registers_;
  std::vector<std::unique_ptr<ValueRegister>> values_;
  std::vector<std::unique_ptr<std::array<platform::PciRegister, platform::PciStandardHeaderRegisters>>> headers_;
  std::vector<std::unique_ptr<platform::PciFunction>> functions_;
  std::vector<std::unique_ptr<std::vector<uint8_t>>> tables_;
  platform::Chipset chipset_;
};

}  // namespace policy_test
