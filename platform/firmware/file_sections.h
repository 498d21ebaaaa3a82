// The sections of a firmware file, as the PEI core's section search walks them.
//
// Sections follow each other in the file's data, each starting on a 4-byte boundary counted from
// the start of that data; a section's size includes its header (4 bytes, or 8 when the 24-bit
// size reads FF FF FF and the 32-bit size follows). Chosen: a section shorter than its own header,
// or one that runs past the file's data, ends the walk, since nothing after it can be found again.
// The search also looks inside GUID-defined sections that need no processing (their data is more
// sections). One that needs processing is opened only through the caller's extractor, as the PEI
// core opens it with the handler registered for its GUID; without an extractor it is a leaf.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "module/pi/firmware_volume.h"

namespace platform {

struct FileSection {
  uint32_t offset = 0;      // from the start of the data the walk was given
  uint8_t type = 0;
  uint32_t headerSize = 0;  // 4, or 8 for the large form
  uint32_t size = 0;        // header included
  std::span<const uint8_t> data;  // what follows the header
};

// The sections of one level, in file order.
std::vector<FileSection> SectionsOf(std::span<const uint8_t> fileData);

// What a GUID-defined section holds past its common header. None when the section is too short
// for those fields or its DataOffset does not lie between them and the section's end.
struct GuidedSection {
  EFI_GUID definition{};
  uint16_t attributes = 0;
  std::span<const uint8_t> content;  // from DataOffset to the section's end
};
std::optional<GuidedSection> GuidedSectionOf(const FileSection& section, std::span<const uint8_t> fileData);

// The instance-th section (0 for the first) of that type, depth first through GUID-defined
// sections that need no processing, at most MaxSectionDepth levels down.
inline constexpr uint32_t MaxSectionDepth = 8;
std::optional<FileSection> FindSection(std::span<const uint8_t> fileData, uint8_t type, uint32_t instance = 0);

// What an extractor makes of a GUID-defined section that needs processing: its decoded section
// stream (success), EFI_NOT_FOUND when nothing can open it (the search goes on past it), or
// another error, which ends the search with that status.
struct ExtractedSections {
  EFI_STATUS status = EFI_NOT_FOUND;
  std::span<const uint8_t> sections;
};
// section is the whole GUID-defined section (header included) inside the data being walked.
using SectionExtractor = std::function<ExtractedSections(std::span<const uint8_t> section)>;

// The search above, which also goes into the decoded stream of every section that needs
// processing, in file order. A section found in a decoded stream has its offset counted in that
// stream. status is EFI_NOT_FOUND when no such section is there, or the extractor's error.
struct SectionSearch {
  EFI_STATUS status = EFI_NOT_FOUND;
  std::optional<FileSection> found;
};
SectionSearch FindSection(std::span<const uint8_t> fileData, uint8_t type, uint32_t instance,
                          const SectionExtractor& extract);

}  // namespace platform
