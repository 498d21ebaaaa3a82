/*
 * Holds numbered settings as plain values or as byte buffers, plus GUID-qualified values, and
 * answers typed reads and writes on them. The three Set functions create entries, while Write and
 * WriteInTokenSpace only change what is already there. Read, ReadPointer, ReadSize and both writes
 * append a record each time, refused or unknown ones included; Value, ValueInTokenSpace and Buffer
 * look without leaving a trace.
 */
#include "platform/firmware/pcd_database.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Selects the bits an access can carry: 0x1234 read through Get8 becomes 0x34, and Set8 stores
// only 0x34 of it.
uint64_t WidthMask(PcdAccess access) {
  switch (access) {
    case PcdAccess::Get8:
    case PcdAccess::GetBool:
    case PcdAccess::Set8:
      return 0xFF;
    case PcdAccess::Get16:
      return 0xFFFF;
    case PcdAccess::Get32:
    case PcdAccess::Set32:
    case PcdAccess::GetPtr:
    case PcdAccess::GetSize:
      return 0xFFFFFFFF;
    case PcdAccess::Get64:
    case PcdAccess::Set64:
      return ~uint64_t{0};
  }
  return ~uint64_t{0};
}

}  // namespace

const char* PcdAccessName(PcdAccess access) {
  switch (access) {
    case PcdAccess::Get8: return "Get8";
    case PcdAccess::Get16: return "Get16";
    case PcdAccess::Get32: return "Get32";
    case PcdAccess::Get64: return "Get64";
    case PcdAccess::GetPtr: return "GetPtr";
    case PcdAccess::GetBool: return "GetBool";
    case PcdAccess::GetSize: return "GetSize";
    case PcdAccess::Set8: return "Set8";
    case PcdAccess::Set32: return "Set32";
    case PcdAccess::Set64: return "Set64";
  }
  return "?";
}

// The GUID is copied into a byte array because std::array has the ordering a std::map key needs;
// the token then separates entries of one GUID.
PcdDatabase::SpacedToken PcdDatabase::Key(const EFI_GUID& tokenSpace, uint32_t token) {
  SpacedToken key{{}, token};
  std::memcpy(key.first.data(), &tokenSpace, sizeof(EFI_GUID));
  return key;
}

void PcdDatabase::Set(uint32_t token, uint64_t value) {
  values_[token] = value;
  // Without this, ReadPointer and ReadSize would go on answering from the old buffer. Only the map
  // entry goes; the board memory is not released here.
  buffers_.erase(token);
}

uint8_t* PcdDatabase::PlaceInBoardMemory(uint32_t size) {
  if (boardMemory_ == nullptr) return nullptr;
  // An empty buffer still gets an address of its own: the token exists.
  if (void* pool = boardMemory_->AllocatePool(size)) return static_cast<uint8_t*>(pool);
  // Beyond the pool limit: pages, with the bytes at the end of the run, so that the page red zone
  // behind the run starts at the buffer's last byte.
  const uint32_t pages = (size + MemoryArena::PageSize - 1) / MemoryArena::PageSize;
  // With 4096-byte pages, 5000 bytes take 2 pages and begin 8192 - 5000 = 3192 bytes into the run,
  // so the last byte ends the second page.
  const uint64_t run = boardMemory_->AllocatePages(EfiBootServicesData, pages);
  if (run == 0) return nullptr;
  return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(run + uint64_t{pages} * MemoryArena::PageSize - size));
}

bool PcdDatabase::SetBuffer(uint32_t token, const std::vector<uint8_t>& bytes) {
  // The buffer's size is kept in 32 bits, so a longer vector could not be described.
  if (bytes.size() > UINT32_MAX) return false;
  const auto size = static_cast<uint32_t>(bytes.size());
  uint8_t* const at = PlaceInBoardMemory(size);
  // Both maps are still untouched here, which is what keeps the token's earlier value or buffer on
  // failure.
  if (at == nullptr) return false;
  // An empty vector may give a null data pointer, which memcpy must not receive even for zero
  // bytes.
  if (size != 0) std::memcpy(at, bytes.data(), size);
  buffers_[token] = {at, size};
  // Read prefers a value over a buffer, so a leftover value would hide the new buffer's address.
  values_.erase(token);
  return true;
}

void PcdDatabase::SetInTokenSpace(const EFI_GUID& tokenSpace, uint32_t token, uint64_t value) {
  spacedValues_[Key(tokenSpace, token)] = value;
}

std::optional<uint64_t> PcdDatabase::Value(uint32_t token) const {
  const auto found = values_.find(token);
  // An empty result means the token is absent; a stored 0 comes back as 0.
  return found == values_.end() ? std::nullopt : std::optional<uint64_t>(found->second);
}

std::optional<uint64_t> PcdDatabase::ValueInTokenSpace(const EFI_GUID& tokenSpace, uint32_t token) const {
  const auto found = spacedValues_.find(Key(tokenSpace, token));
  return found == spacedValues_.end() ? std::nullopt : std::optional<uint64_t>(found->second);
}

std::optional<std::span<const uint8_t>> PcdDatabase::Buffer(uint32_t token) const {
  const auto found = buffers_.find(token);
  if (found == buffers_.end()) return std::nullopt;
  return std::span<const uint8_t>(found->second.bytes, found->second.size);
}

uint64_t PcdDatabase::Read(uint32_t token, PcdAccess access) {
  std::optional<uint64_t> value = Value(token);
  // A token given only bytes holds the address of a table the board laid down: read as a number,
  // it answers that address, the way a build's table-address settings do.
  if (!value) {
    const auto found = buffers_.find(token);
    if (found != buffers_.end()) value = reinterpret_cast<uintptr_t>(found->second.bytes);
  }
  // The mask applies to a buffer address too, so Get8 on such a token answers the address's lowest
  // byte.
  const uint64_t answer = value ? *value & WidthMask(access) : 0;
  reads_.push_back({token, access, answer, value.has_value()});
  return answer;
}

// Looks only at buffers: a token holding a plain value gives null and is recorded as unknown.
void* PcdDatabase::ReadPointer(uint32_t token) {
  const auto found = buffers_.find(token);
  void* pointer = found == buffers_.end() ? nullptr : found->second.bytes;
  reads_.push_back({token, PcdAccess::GetPtr, reinterpret_cast<uintptr_t>(pointer), pointer != nullptr});
  return pointer;
}

UINTN PcdDatabase::ReadSize(uint32_t token) {
  const auto found = buffers_.find(token);
  const UINTN size = found == buffers_.end() ? 0 : found->second.size;
  // Unlike ReadPointer, this counts a token with only a value as known, although its size is 0.
  reads_.push_back({token, PcdAccess::GetSize, size, found != buffers_.end() || values_.contains(token)});
  return size;
}

EFI_STATUS PcdDatabase::Write(uint32_t token, PcdAccess access, uint64_t value) {
  const uint64_t stored = value & WidthMask(access);
  // Only values are searched, so a write to a token holding bytes gets EFI_NOT_FOUND and leaves
  // the buffer in place.
  const auto found = values_.find(token);
  const EFI_STATUS status = found == values_.end() ? EFI_NOT_FOUND : EFI_SUCCESS;
  if (found != values_.end()) found->second = stored;
  writes_.push_back({token, access, stored, std::nullopt, status});
  return status;
}

EFI_STATUS PcdDatabase::WriteInTokenSpace(const EFI_GUID* tokenSpace, uint32_t token, uint64_t value) {
  // Key dereferences the GUID, so null has to be turned away first. The record then carries no
  // token space, and its status tells it from a local write.
  if (tokenSpace == nullptr) {
    writes_.push_back({token, PcdAccess::Set64, value, std::nullopt, EFI_INVALID_PARAMETER});
    return EFI_INVALID_PARAMETER;
  }
  const auto found = spacedValues_.find(Key(*tokenSpace, token));
  const EFI_STATUS status = found == spacedValues_.end() ? EFI_NOT_FOUND : EFI_SUCCESS;
  if (found != spacedValues_.end()) found->second = value;
  writes_.push_back({token, PcdAccess::Set64, value, *tokenSpace, status});
  return status;
}

bool PcdDatabase::WasRead(uint32_t token) const {
  // Matches by number alone, so reads of unknown tokens count as well.
  return std::any_of(reads_.begin(), reads_.end(), [&](const PcdReadRecord& read) { return read.token == token; });
}

}  // namespace platform
