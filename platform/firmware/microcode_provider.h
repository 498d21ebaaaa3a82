// MicrocodeProviderPpi: another module that offers a microcode update of its own choosing. The
// board says what it answers (a status and the flash address of an update); it does not look at the
// region it is asked about, only records each call.
#pragma once

#include <cstdint>
#include <vector>

#include "module/pi/microcode_provider_ppi.h"
#include "platform/board/board_description.h"
#include "platform/pei/pei_core.h"

namespace platform {

class MicrocodeProvider {
 public:
  struct Call {
    uint32_t regionBase = 0;
    uint32_t regionSize = 0;
  };

  explicit MicrocodeProvider(BoardDescription::MicrocodeProviderAnswer answer);
  MicrocodeProvider(const MicrocodeProvider&) = delete;
  MicrocodeProvider& operator=(const MicrocodeProvider&) = delete;

  [[nodiscard]] EFI_STATUS Install(PeiCore& core);
  const std::vector<Call>& Calls() const { return calls_; }

 private:
  static constexpr uint32_t Signature = 0x5043554D;  // "MUCP"
  struct Block {
    MicrocodeProviderPpi ppi;
    uint32_t signature;
    MicrocodeProvider* owner;
  };

  // The provider whose interface the running core holds.
  static MicrocodeProvider* Running();
  static EFI_STATUS EFIAPI GetPatch(PeiServicesPtr services, uint32_t regionBase, uint32_t regionSize,
                                    uint32_t* patchAddress, uint32_t* unused);

  BoardDescription::MicrocodeProviderAnswer answer_;
  Block block_{};
  std::vector<Call> calls_;
};

}  // namespace platform
