/*
 * Swaps function addresses inside raw bytes for image offsets and keeps a list of where that
 * happened, so the bytes can be printed and compared without process-specific values.
 * NameCodeAddresses builds the list, and the other functions look up, print or compare its
 * entries.
 */
#include "platform/report/model/code_reference.h"

#include <fmt/format.h>

#include <cstring>

namespace platform {

// The bytes are changed in place, so the references returned here are the only record of which
// dwords held functions. Without a lookup function nothing is changed.
std::vector<CodeReference> NameCodeAddresses(std::vector<uint8_t>& bytes, const ModuleCodeAt& codeAt) {
  std::vector<CodeReference> references;
  if (!codeAt) return references;
  // A tail shorter than a dword is not looked at: of 10 bytes, the dwords at 0 and 4 are tested
  // and bytes 8 and 9 are left.
  for (size_t offset = 0; offset + sizeof(uint32_t) <= bytes.size(); offset += sizeof(uint32_t)) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    std::optional<CodeReference> code = codeAt(value);
    if (!code) continue;
    const uint32_t shown = code->imageOffset.value_or(0);
    std::memcpy(bytes.data() + offset, &shown, sizeof(shown));
    code->offset = static_cast<uint32_t>(offset);
    references.push_back(std::move(*code));
  }
  return references;
}

// The pointer leads into the caller's vector and is valid only while that vector is unchanged.
const CodeReference* CodeReferenceAt(const std::vector<CodeReference>& references, uint32_t offset) {
  for (const CodeReference& reference : references)
    if (reference.offset == offset) return &reference;
  return nullptr;
}

std::string CodeReferenceText(const CodeReference& reference) {
  if (!reference.imageOffset) return reference.symbol;
  return fmt::format("{} (image offset 0x{:X})", reference.symbol, *reference.imageOffset);
}

std::string CodeReferenceNote(const CodeReference& reference) {
  return fmt::format("dword 0x{:X} holds {}", reference.offset, CodeReferenceText(reference));
}

void ClearSharedCodeReferences(std::vector<uint8_t>& a, const std::vector<CodeReference>& aReferences,
                               std::vector<uint8_t>& b, const std::vector<CodeReference>& bReferences) {
  for (const CodeReference& reference : aReferences) {
    const CodeReference* other = CodeReferenceAt(bReferences, reference.offset);
    // A dword that names different functions on the two sides keeps its bytes, so the difference
    // still shows.
    if (other == nullptr || other->symbol != reference.symbol) continue;
    if (reference.offset + sizeof(uint32_t) > a.size() || reference.offset + sizeof(uint32_t) > b.size()) continue;
    std::memset(a.data() + reference.offset, 0, sizeof(uint32_t));
    std::memset(b.data() + reference.offset, 0, sizeof(uint32_t));
  }
}

}  // namespace platform
