#include "platform/sweep/sweep_board_digest.h"


#include <vector>

#include "platform/board/microcode_volume.h"
#include "platform/firmware/flash_volumes.h"
#include "platform/text/sha256_text.h"

namespace platform {
namespace {

// Every part goes in with its length, so two boards cannot run together into the same bytes.
class DigestInput {
 public:
  // Each argument is widened to 64 bits and appended from left to right, so a field's declared
  // width does not affect the digest.
  template <typename... Numbers>
  void Add(Numbers... numbers) {
    (Number(static_cast<uint64_t>(numbers)), ...);
  }
  void Bytes(const void* data, size_t size) {
    // With the length first, "ab" then "c" differs from "a" then "bc", although the joined
    // characters are the same.
    Number(size);
    bytes_.append(static_cast<const char*>(data), size);
  }
  void Bytes(const std::vector<uint8_t>& bytes) { Bytes(bytes.data(), bytes.size()); }
  void Text(std::string_view text) { Bytes(text.data(), text.size()); }
  const std::string& Data() const { return bytes_; }

 private:
  // The bytes go in as the host stores them, so the digest depends on the machine's byte order.
  void Number(uint64_t value) { bytes_.append(reinterpret_cast<const char*>(&value), sizeof value); }
  std::string bytes_;
};

}  // namespace

std::string SweepBoardDigest(const BoardDescription& board, std::string_view madeFrom) {
  DigestInput input;
  input.Text(madeFrom);
  input.Add(board.bootMode, board.memorySize, board.triggerStatus, board.variables.size());
  for (const BoardVariable& variable : board.variables) {
    input.Text(variable.name);
    input.Bytes(&variable.vendor, sizeof variable.vendor);
    input.Add(variable.attributes);
    input.Bytes(variable.bytes);
  }
  input.Add(board.pcds.size());
  for (const auto& [token, value] : board.pcds) input.Add(token, value);
  input.Add(board.pcdBuffers.size());
  for (const auto& [token, bytes] : board.pcdBuffers) {
    input.Add(token);
    input.Bytes(bytes);
  }
  input.Add(board.msrs.size());
  for (const auto& [index, value] : board.msrs) input.Add(index, value);
  input.Add(board.cpuid.size());
  for (const auto& [leaf, regs] : board.cpuid) input.Add(leaf, regs.eax, regs.ebx, regs.ecx, regs.edx);
  input.Add(board.mmio.size());
  for (const auto& [address, preset] : board.mmio) input.Add(address, preset.width, preset.value);
  input.Add(board.absent.size());
  for (const std::string& name : board.absent) input.Text(name);
  input.Add(board.policyPresets.size());
  for (const auto& preset : board.policyPresets) {
    input.Text(preset.block);
    input.Add(preset.offset, preset.width, preset.value);
  }
  input.Add(board.boardList.status, board.boardList.result, board.boardSettings.size());
  for (const auto& [number, setting] : board.boardSettings) {
    input.Add(number, setting.status);
    input.Bytes(setting.bytes);
  }
  input.Add(board.boardItems.size());
  for (const auto& [number, item] : board.boardItems) input.Add(number, item.byte.has_value(), item.byte.value_or(0), item.status);
  input.Add(board.flashRegions.size());
  for (const auto& [number, region] : board.flashRegions) input.Add(number, region.base, region.size, region.status);
  for (const auto& range : board.recoveryRanges) input.Add(range.control, range.limit);
  input.Bytes(board.hashedTable);
  input.Bytes(board.policyByteHob);
  input.Add(board.ecCalls.size());
  for (const auto& call : board.ecCalls) input.Add(static_cast<uint8_t>(call.kind), call.byte);
  input.Add(board.microcodeProvider.installed, board.microcodeProvider.status, board.microcodeProvider.patch,
            board.microcodeProvider.update.has_value(), board.microcodeProvider.update.value_or(0));
  const FlashVolumes flash = FlashVolumes::Build(FlashVolumesOf(board));
  for (const FlashContent& piece : flash.Contents()) {
    input.Add(piece.address);
    input.Bytes(piece.bytes.data(), piece.bytes.size());
  }

  return Sha256Hex({reinterpret_cast<const uint8_t*>(input.Data().data()), input.Data().size()});
}

}  // namespace platform
