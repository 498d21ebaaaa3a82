// The silicon initialisation code, as far as the board module meets it: it creates the pre- and
// post-memory policy tables with every block of the catalogue at its defaults (policy_defaults),
// publishes them as PreMemPolicyPpi and PostMemPolicyPpi, and then installs PolicyTriggerPpi,
// whose installation starts the module's Setup-driven update. The trigger's first member is the
// gate the module asks before it changes anything.
//
// After the update, the silicon code uses the EC service routine the module left in
// EcServiceBlock: it makes the board's EC calls through it, on the module's stack, and keeps what
// each returned. Left out: the rest of its consumption of the blocks (it would read them after
// PEI's policy phase); here the tables are only kept so that a boot can be reported and compared.
// Chosen: the tables live in the PEI core's pool, as the real code allocates them, and the gate
// answers the status the board names on every call.
#pragma once

#include <cstdint>
#include <vector>

#include "module/pi/policy_ppis.h"
#include "module/pi/policy_table.h"
#include "platform/board/board_description.h"
#include "platform/firmware/policy_defaults.h"
#include "platform/pei/pei_core.h"

namespace platform {

struct SiliconCodeSettings {
  // What the gate returns; anything but EFI_SUCCESS keeps the module's hands off the tables.
  EFI_STATUS triggerStatus = 0;
  bool installPreMemPolicyPpi = true;
  bool installPostMemPolicyPpi = true;
  bool installPolicyTriggerPpi = true;
  // Fields set over the defaults when the tables are built.
  std::vector<BoardDescription::PolicyPreset> presets;
  // What it asks of the EC through the module's service routine.
  std::vector<BoardDescription::EcCall> ecCalls;

  // The board's triggerStatus, policy presets and whether it leaves out PreMemPolicyPpi,
  // PostMemPolicyPpi or PolicyTriggerPpi, for set-ups that install the whole silicon code at once
  // (the boot runner installs each PPI through its stand-in table instead).
  static SiliconCodeSettings FromBoard(const BoardDescription& board);
};

// One call of the EC service routine and its outcome.
struct EcServiceCall {
  BoardDescription::EcCall call;
  EFI_STATUS status = 0;
  uint8_t result = 0;  // a read's byte; the preset 0xFF is left when the routine writes nothing

  // A read that succeeded: the one call whose result is the EC's answer.
  bool Answered() const { return call.kind == BoardDescription::EcCall::Kind::Read && !EFI_ERROR(status); }
  bool operator==(const EcServiceCall&) const = default;
};

class SiliconCode {
 public:
  explicit SiliconCode(SiliconCodeSettings settings = {});
  ~SiliconCode();
  SiliconCode(const SiliconCode&) = delete;
  SiliconCode& operator=(const SiliconCode&) = delete;

  // Builds both tables in core's pool, every block at its defaults. EFI_OUT_OF_RESOURCES when the
  // pool cannot hold a table. The tables are built even for policy PPIs that are left out, so a
  // report can still show what the silicon code had.
  [[nodiscard]] EFI_STATUS BuildTables(PeiCore& core);
  // Each PPI on its own, whatever the settings say; EFI_NOT_READY before BuildTables. Installing
  // the trigger runs the module's update before it returns.
  [[nodiscard]] EFI_STATUS InstallPreMemPolicyPpi();
  [[nodiscard]] EFI_STATUS InstallPostMemPolicyPpi();
  [[nodiscard]] EFI_STATUS InstallPolicyTriggerPpi();
  // Installs PreMemPolicyPpi, PostMemPolicyPpi, then PolicyTriggerPpi, each unless the settings
  // leave it out. Installing the trigger runs the module's update before this returns. Needs
  // BuildTables first (EFI_NOT_READY otherwise); the first failing install's status is returned.
  [[nodiscard]] EFI_STATUS InstallPpis();
  // BuildTables, then InstallPpis.
  [[nodiscard]] EFI_STATUS Install(PeiCore& core);

  // The table as the module sees it, or nullptr before BuildTables.
  PolicyTable* Table(PolicyStage stage) const;
  // Where the silicon code put a block, whatever its header says now; nullptr for a GUID outside
  // the catalogue or before BuildTables.
  uint8_t* BlockAt(const EFI_GUID& guid) const;
  // Every block of the table as it is now, in table order; empty before BuildTables.
  std::vector<PolicyBlockImage> Snapshot(PolicyStage stage) const;
  // Makes the EC calls through the routine at EcServiceBlock's service field, each on the module's
  // stack, after BuildTables. Nothing is called when the block holds no routine; the calls are
  // kept (EcCalls) either way, as are those of an earlier use.
  void UseEcService();
  const std::vector<EcServiceCall>& EcCalls() const { return ecCalls_; }

  // How often the module asked the gate.
  uint32_t GateCalls() const { return gateCalls_; }

  const SiliconCodeSettings& Settings() const { return settings_; }

 private:
  struct BuiltBlock {
    const ConfigBlockInfo* info;
    uint32_t offset;  // from the table start
    uint32_t size;
  };
  struct BuiltTable {
    uint8_t* base = nullptr;
    uint32_t length = 0;
    std::vector<BuiltBlock> blocks;
  };

  static EFI_STATUS EFIAPI UpdateAllowed();
  bool TablesBuilt() const;
  EFI_STATUS BuildTable(PolicyStage stage, BuiltTable& table);
  const BuiltTable& TableOf(PolicyStage stage) const { return stage == PolicyStage::PreMem ? pre_ : post_; }

  SiliconCodeSettings settings_;
  PeiCore* core_ = nullptr;
  BuiltTable pre_;
  BuiltTable post_;
  PolicyTriggerInterface trigger_{};
  uint32_t gateCalls_ = 0;
  std::vector<EcServiceCall> ecCalls_;
};

}  // namespace platform
