/*
 * Fills two interface tables with static functions that turn each call into a recorded read or
 * write on a PcdDatabase. These functions receive no object, so each one asks Running, which
 * searches the active machine's core for an installed interface and follows the owner pointer
 * stored behind it. An interface therefore has to be installed before its calls reach a database,
 * and this object must outlive that use.
 */
#include "platform/firmware/pcd_ppi.h"

#include "module/pi/guids.h"

namespace platform {

PcdPpi::PcdPpi(PcdDatabase& database) : database_(database) {
  block_.ppi.Get8 = Get8;
  block_.ppi.Get16 = Get16;
  block_.ppi.Get32 = Get32;
  block_.ppi.Get64 = Get64;
  block_.ppi.GetPtr = GetPtr;
  block_.ppi.GetBool = GetBool;
  block_.ppi.GetSize = GetSize;
  block_.ppi.Set8 = Set8;
  block_.ppi.Set32 = Set32;
  block_.ppi.Set64 = Set64;
  block_.signature = Signature;
  // The core is handed the address of a table inside this object, and calls come back through this
  // pointer, so the object must not move.
  block_.owner = this;
  piBlock_.ppi.Set64 = PiSet64;
  piBlock_.signature = Signature;
  piBlock_.owner = this;
}

EFI_STATUS PcdPpi::InstallPcdPpi(PeiCore& core) { return core.InstallPpi(PcdPpiGuid, &block_.ppi); }

EFI_STATUS PcdPpi::InstallPiPcdPpi(PeiCore& core) { return core.InstallPpi(PiPcdPpiGuid, &piBlock_.ppi); }

// The flag picks both the GUID and the block layout. The first signed entry in the core's list
// wins, whichever table the caller went through.
PcdDatabase* PcdPpi::Running(bool piPpi) {
  const PeiCore* core = PeiCore::OfActiveMachine();
  if (core == nullptr) return nullptr;
  const EFI_GUID& guid = piPpi ? PiPcdPpiGuid : PcdPpiGuid;
  // Another PPI of the same GUID may sit in front of this one; the signature behind the
  // interface tells them apart.
  for (const auto& entry : core->Ppis().Ppis()) {
    const void* interface = entry.descriptor->Ppi;
    if (!SameGuid(entry.guid, guid) || interface == nullptr) continue;
    if (piPpi) {
      // The interface is the first member, so its address is also the block's. The signature's
      // offset depends on the interface type in front, hence a separate cast for each block.
      const auto* block = static_cast<const PiBlock*>(interface);
      if (block->signature == Signature) return &block->owner->database_;
    } else {
      const auto* block = static_cast<const Block*>(interface);
      if (block->signature == Signature) return &block->owner->database_;
    }
  }
  return nullptr;
}

uint8_t EFIAPI PcdPpi::Get8(UINTN token) {
  PcdDatabase* database = Running(false);
  // Read has already masked the answer to 8 bits, so the narrowing cast loses nothing.
  return database == nullptr ? 0 : static_cast<uint8_t>(database->Read(token, PcdAccess::Get8));
}

uint16_t EFIAPI PcdPpi::Get16(UINTN token) {
  PcdDatabase* database = Running(false);
  return database == nullptr ? 0 : static_cast<uint16_t>(database->Read(token, PcdAccess::Get16));
}

uint32_t EFIAPI PcdPpi::Get32(UINTN token) {
  PcdDatabase* database = Running(false);
  return database == nullptr ? 0 : static_cast<uint32_t>(database->Read(token, PcdAccess::Get32));
}

uint64_t EFIAPI PcdPpi::Get64(UINTN token) {
  PcdDatabase* database = Running(false);
  return database == nullptr ? 0 : database->Read(token, PcdAccess::Get64);
}

void* EFIAPI PcdPpi::GetPtr(UINTN token) {
  PcdDatabase* database = Running(false);
  // Null means no database or a token without bytes; only the second leaves a read record.
  return database == nullptr ? nullptr : database->ReadPointer(token);
}

BOOLEAN EFIAPI PcdPpi::GetBool(UINTN token) {
  PcdDatabase* database = Running(false);
  // Only the low byte counts: a stored 0x100 answers 0.
  return database == nullptr ? 0 : static_cast<BOOLEAN>(database->Read(token, PcdAccess::GetBool));
}

UINTN EFIAPI PcdPpi::GetSize(UINTN token) {
  PcdDatabase* database = Running(false);
  return database == nullptr ? 0 : database->ReadSize(token);
}

EFI_STATUS EFIAPI PcdPpi::Set8(UINTN token, uint8_t value) {
  // EFI_NOT_READY means no database was found and nothing was recorded, whereas EFI_NOT_FOUND
  // comes from Write, which does record the attempt.
  PcdDatabase* database = Running(false);
  return database == nullptr ? EFI_NOT_READY : database->Write(token, PcdAccess::Set8, value);
}

EFI_STATUS EFIAPI PcdPpi::Set32(UINTN token, uint32_t value) {
  PcdDatabase* database = Running(false);
  return database == nullptr ? EFI_NOT_READY : database->Write(token, PcdAccess::Set32, value);
}

EFI_STATUS EFIAPI PcdPpi::Set64(UINTN token, uint64_t value) {
  PcdDatabase* database = Running(false);
  return database == nullptr ? EFI_NOT_READY : database->Write(token, PcdAccess::Set64, value);
}

EFI_STATUS EFIAPI PcdPpi::PiSet64(const EFI_GUID* tokenSpace, UINTN token, uint64_t value) {
  // Searches for the other GUID, so installing PCD_PPI alone still gives EFI_NOT_READY here. A
  // null token space is passed on, for the database to refuse and record.
  PcdDatabase* database = Running(true);
  return database == nullptr ? EFI_NOT_READY : database->WriteInTokenSpace(tokenSpace, token, value);
}

}  // namespace platform
