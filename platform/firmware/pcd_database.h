// The platform's dynamic settings: 64-bit values by token number (the build's local token
// space), pointer tokens with byte buffers that stay where they are, and values of the
// token-space-qualified tokens that the PI PCD PPI sets.
//
// A token's bytes live in board memory, as a PCD module keeps its database in memory the PEI core
// handed out: pool from the core the database is given (pages, the bytes at their end, for more
// than the pool takes), so that each buffer has the core's red zone right behind it and a write
// past it shows among the guard breaches. A read past it stays inside the simulated machine but
// is not seen: nothing marks a plain memory read. GetSize answers a buffer's byte count, for a
// table-address token too (its Get32 answers the buffer's address); a token without bytes has
// size 0. A token holds either a value or bytes: giving one drops the other.
//
// The build fixes which tokens exist. A read of a token the database does not hold answers 0 and
// is recorded as unknown; a write to one is refused with EFI_NOT_FOUND, recorded, and stores
// nothing. Values are kept untyped: a getter returns the low bytes of its width, a setter replaces
// the value with its own width's worth.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "module/pi/efi_types.h"
#include "platform/pei/pei_core.h"

namespace platform {

enum class PcdAccess : uint8_t { Get8, Get16, Get32, Get64, GetPtr, GetBool, GetSize, Set8, Set32, Set64 };

const char* PcdAccessName(PcdAccess access);

struct PcdReadRecord {
  uint32_t token = 0;
  PcdAccess access = PcdAccess::Get8;
  uint64_t value = 0;  // what the getter answered (a pointer for GetPtr)
  bool known = false;
};

struct PcdWriteRecord {
  uint32_t token = 0;
  PcdAccess access = PcdAccess::Set8;
  uint64_t value = 0;
  std::optional<EFI_GUID> tokenSpace;  // writes through the PI PCD PPI
  EFI_STATUS status = 0;
};

class PcdDatabase {
 public:
  // Without board memory the database holds values only.
  PcdDatabase() = default;
  explicit PcdDatabase(PeiCore& boardMemory) : boardMemory_(&boardMemory) {}
  PcdDatabase(const PcdDatabase&) = delete;
  PcdDatabase& operator=(const PcdDatabase&) = delete;

  // ---- The build's values ----
  void Set(uint32_t token, uint64_t value);
  // A pointer or table-address token; its buffer keeps its address until it is set again. False,
  // with the token left as it was, when there is no board memory or it has no room.
  [[nodiscard]] bool SetBuffer(uint32_t token, const std::vector<uint8_t>& bytes);
  void SetInTokenSpace(const EFI_GUID& tokenSpace, uint32_t token, uint64_t value);

  std::optional<uint64_t> Value(uint32_t token) const;
  std::optional<uint64_t> ValueInTokenSpace(const EFI_GUID& tokenSpace, uint32_t token) const;
  // The bytes of a token's buffer, as the module sees them; none for a token without one.
  std::optional<std::span<const uint8_t>> Buffer(uint32_t token) const;

  // ---- What the PPIs do, recorded ----
  uint64_t Read(uint32_t token, PcdAccess access);
  void* ReadPointer(uint32_t token);
  UINTN ReadSize(uint32_t token);
  EFI_STATUS Write(uint32_t token, PcdAccess access, uint64_t value);
  EFI_STATUS WriteInTokenSpace(const EFI_GUID* tokenSpace, uint32_t token, uint64_t value);

  const std::vector<PcdReadRecord>& Reads() const { return reads_; }
  const std::vector<PcdWriteRecord>& Writes() const { return writes_; }
  // Whether any read of the token was made, through any getter.
  bool WasRead(uint32_t token) const;

 private:
  using SpacedToken = std::pair<std::array<uint8_t, 16>, uint32_t>;
  static SpacedToken Key(const EFI_GUID& tokenSpace, uint32_t token);

  std::map<uint32_t, uint64_t> values_;
  struct BoardBuffer {
    uint8_t* bytes;
    uint32_t size;
  };
  uint8_t* PlaceInBoardMemory(uint32_t size);

  PeiCore* boardMemory_ = nullptr;
  std::map<uint32_t, BoardBuffer> buffers_;
  std::map<SpacedToken, uint64_t> spacedValues_;
  std::vector<PcdReadRecord> reads_;
  std::vector<PcdWriteRecord> writes_;
};

}  // namespace platform
