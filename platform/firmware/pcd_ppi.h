// PCD_PPI and EFI_PEI_PCD_PPI over a PCD database. Their members carry no interface pointer, so
// they find the database as a PCD module does: through the PEI core of the running machine,
// whose PPI database holds this object's interface. Only the members the module calls are
// offered (PCD_PPI Get8/16/32/64/Ptr/Bool/Size, Set8/32/64; EFI_PEI_PCD_PPI Set64); the other
// slots are null. Without an active machine and core the getters answer 0 and the setters
// EFI_NOT_READY.
#pragma once

#include <cstdint>

#include "module/pi/pcd_ppi.h"
#include "platform/firmware/pcd_database.h"
#include "platform/pei/pei_core.h"

namespace platform {

class PcdPpi {
 public:
  explicit PcdPpi(PcdDatabase& database);
  PcdPpi(const PcdPpi&) = delete;
  PcdPpi& operator=(const PcdPpi&) = delete;

  [[nodiscard]] EFI_STATUS InstallPcdPpi(PeiCore& core);
  [[nodiscard]] EFI_STATUS InstallPiPcdPpi(PeiCore& core);
  const PCD_PPI* Interface() const { return &block_.ppi; }
  const EFI_PEI_PCD_PPI* PiInterface() const { return &piBlock_.ppi; }
  PcdDatabase& Database() const { return database_; }

 private:
  static constexpr uint32_t Signature = 0x50444350;  // "PCDP"

  struct Block {
    PCD_PPI ppi;
    uint32_t signature;
    PcdPpi* owner;
  };
  struct PiBlock {
    EFI_PEI_PCD_PPI ppi;
    uint32_t signature;
    PcdPpi* owner;
  };

  // The database behind the PCD_PPI (or EFI_PEI_PCD_PPI) that the running core holds.
  static PcdDatabase* Running(bool piPpi);

  static uint8_t EFIAPI Get8(UINTN token);
  static uint16_t EFIAPI Get16(UINTN token);
  static uint32_t EFIAPI Get32(UINTN token);
  static uint64_t EFIAPI Get64(UINTN token);
  static void* EFIAPI GetPtr(UINTN token);
  static BOOLEAN EFIAPI GetBool(UINTN token);
  static UINTN EFIAPI GetSize(UINTN token);
  static EFI_STATUS EFIAPI Set8(UINTN token, uint8_t value);
  static EFI_STATUS EFIAPI Set32(UINTN token, uint32_t value);
  static EFI_STATUS EFIAPI Set64(UINTN token, uint64_t value);
  static EFI_STATUS EFIAPI PiSet64(const EFI_GUID* tokenSpace, UINTN token, uint64_t value);

  PcdDatabase& database_;
  Block block_{};
  PiBlock piBlock_{};
};

}  // namespace platform
