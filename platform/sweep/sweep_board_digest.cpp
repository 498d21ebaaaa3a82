#include "platform/sweep/sweep_board_digest.h"

#include <openssl/evp.h>

#include <memory>

#include "platform/report/report_json.h"
#include "platform/text/hex_text.h"

namespace platform {
namespace {

// Every part goes in with its length, so two boards cannot run together into the same bytes.
class DigestInput {
 public:
  void Number(uint64_t value) { bytes_.append(reinterpret_cast<const char*>(&value), sizeof value); }
  void Bytes(const void* data, size_t size) {
    Number(size);
    bytes_.append(static_cast<const char*>(data), size);
  }
  void Text(const std::string& text) { Bytes(text.data(), text.size()); }
  const std::string& Data() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace

std::string SweepBoardDigest(const BoardDescription& board, const BootReport& base) {
  DigestInput input;
  input.Number(board.bootMode);
  input.Number(board.memorySize);
  input.Number(board.variables.size());
  for (const BoardVariable& variable : board.variables) {
    input.Text(variable.name);
    input.Bytes(&variable.vendor, sizeof variable.vendor);
    input.Number(variable.attributes);
    input.Bytes(variable.bytes.data(), variable.bytes.size());
  }
  input.Number(board.pcds.size());
  for (const auto& [token, value] : board.pcds) input.Number(token), input.Number(value);
  input.Number(board.pcdBuffers.size());
  for (const auto& [token, bytes] : board.pcdBuffers) input.Number(token), input.Bytes(bytes.data(), bytes.size());
  input.Number(board.msrs.size());
  for (const auto& [index, value] : board.msrs) input.Number(index), input.Number(value);
  input.Number(board.cpuid.size());
  for (const auto& [leaf, regs] : board.cpuid)
    input.Number(leaf), input.Number(regs.eax), input.Number(regs.ebx), input.Number(regs.ecx), input.Number(regs.edx);
  input.Number(board.mmio.size());
  for (const auto& [address, preset] : board.mmio) input.Number(address), input.Number(preset.width), input.Number(preset.value);
  input.Number(board.absent.size());
  for (const std::string& name : board.absent) input.Text(name);
  input.Text(ReportToJson(base).dump());

  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(input.Data().data(), input.Data().size(), digest, &size, EVP_sha256(), nullptr);
  return HexBytes(std::vector<uint8_t>(digest, digest + size));
}

}  // namespace platform
