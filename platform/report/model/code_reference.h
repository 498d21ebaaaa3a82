// A place in a block's or HOB's bytes that holds the address of a module function. The host
// address differs from process to process, so a report never shows it: the bytes hold the
// function's offset in the module image instead (0 when the build links no image), and the
// reference names the function. Two builds that behave alike may still place the function at
// other offsets, so comparisons go by the name.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct CodeReference {
  uint32_t offset = 0;                 // of the dword, from the start of the bytes
  std::string symbol;                  // the module function it points at
  std::optional<uint32_t> imageOffset;  // where that function lies in the module image

  bool operator==(const CodeReference&) const = default;
};

// The module function at exactly this host address (its symbol and image offset; the reference's
// offset is left 0), or none: the module's map as the boot runner knows it.
using ModuleCodeAt = std::function<std::optional<CodeReference>(uint32_t address)>;

// Replaces every naturally aligned dword of bytes that holds the address of a module function by
// the function's image offset (0 without an image) and lists those places by offset.
std::vector<CodeReference> NameCodeAddresses(std::vector<uint8_t>& bytes, const ModuleCodeAt& codeAt);

// The reference at that offset, or null.
const CodeReference* CodeReferenceAt(const std::vector<CodeReference>& references, uint32_t offset);

// "EcCommandService (image offset 0x9320)", or the name alone without an image.
std::string CodeReferenceText(const CodeReference& reference);

// "dword 0x114 holds LzmaSectionDecode (image offset 0x8A90)": the note beside a hex dump.
std::string CodeReferenceNote(const CodeReference& reference);

// Copies of two byte strings with every dword that holds the same function on both sides
// cleared, so that a comparison sees a function by its name rather than by where a build put it.
void ClearSharedCodeReferences(std::vector<uint8_t>& a, const std::vector<CodeReference>& aReferences,
                               std::vector<uint8_t>& b, const std::vector<CodeReference>& bReferences);

}  // namespace platform
