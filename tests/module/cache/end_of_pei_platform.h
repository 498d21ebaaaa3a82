// The platform of the end of PEI built from a board description, the way the boot runner builds
// it, without running the module's entry: machine and chipset, PEI core, variables, PCDs, the
// SMRAM descriptor HOB, and the silicon code's policy tables with both policy PPIs. A test changes
// the board (usually the default board), then runs one end-of-PEI step on the module stack and
// reads the MSRs, HOBs and PCD writes it left.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/board/board_description.h"
#include "platform/devices/chipset.h"
#include "platform/firmware/pcd_database.h"
#include "platform/firmware/pcd_ppi.h"
#include "platform/firmware/silicon_code.h"
#include "platform/firmware/variable_ppi.h"
#include "platform/firmware/variable_store.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace end_of_pei_test {

// A variable MTRR as the range it covers.
struct MtrrBlock {
  uint64_t base = 0;
  uint64_t length = 0;
  uint32_t type = 0;
  auto operator<=>(const MtrrBlock&) const = default;
};

// A reserved-memory resource HOB the module created.
struct ReservedRange {
  uint64_t start = 0;
  uint64_t length = 0;
  uint32_t resourceType = 0;
  uint32_t attributes = 0;
  bool operator==(const ReservedRange&) const = default;
};

struct PlatformShape {
  uint32_t memorySize = 0x01000000;  // permanent memory of the PEI core
};

class EndOfPeiPlatform {
 public:
  explicit EndOfPeiPlatform(platform::BoardDescription board, PlatformShape shape = {});
  ~EndOfPeiPlatform();

  template <typename F>
  auto Run(F&& operation) {
    core_.RefillStack();
    return core_.CallOnModuleStack(std::forward<F>(operation));
  }

  platform::Machine& Machine() { return machine_; }
  platform::PeiCore& Core() { return core_; }
  platform::PcdDatabase& Pcds() { return pcds_; }
  platform::VariablePpi& Variables() { return variablePpi_; }
  platform::SiliconCode& Silicon() { return *silicon_; }
  const platform::Chipset& Chipset() const { return chipset_; }
  uint8_t* Block(const EFI_GUID& guid) const { return silicon_->BlockAt(guid); }

  // Valid variable pairs 0..VCNT-1 as the MSRs hold them now, sorted by base (39-bit width).
  std::vector<MtrrBlock> VariableMtrrs() const;
  std::vector<ReservedRange> ReservedHobs() const;
  // GUID HOBs the module created with this name.
  std::vector<const EFI_HOB_GUID_TYPE*> CreatedGuidHobs(const EFI_GUID& guid) const;
  size_t MsrWriteCount() const;
  // Every PCD write the module made, as (token, value), in order.
  std::vector<std::pair<uint32_t, uint64_t>> PcdWrites() const;

 private:
  platform::BoardDescription board_;
  platform::Machine machine_;
  platform::ActiveMachineScope scope_{machine_};
  platform::Chipset chipset_;
  platform::PeiCore core_;
  platform::VariableStore store_;
  platform::VariablePpi variablePpi_{store_};
  platform::PcdDatabase pcds_;
  platform::PcdPpi pcdPpi_{pcds_};
  std::unique_ptr<platform::SiliconCode> silicon_;
};

}  // namespace end_of_pei_test
