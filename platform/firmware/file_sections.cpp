#include "platform/firmware/file_sections.h"

#include <cstring>

namespace platform {
namespace {

uint32_t AlignUp4(uint64_t value) { return static_cast<uint32_t>((value + 3) & ~uint64_t{3}); }

// Walks one level, and the levels inside GUID-defined sections, counting matches. A section
// that needs processing is gone into only through extract.
SectionSearch Search(std::span<const uint8_t> data, uint8_t type, uint32_t& remaining, uint32_t depth,
                     const SectionExtractor* extract) {
  for (const FileSection& section : SectionsOf(data)) {
    if (section.type == type) {
      if (remaining == 0) return {EFI_SUCCESS, section};
      --remaining;
    }
    if (section.type != EFI_SECTION_GUID_DEFINED || depth + 1 >= MaxSectionDepth) continue;
    const auto guided = GuidedSectionOf(section, data);
    if (!guided) continue;
    if ((guided->attributes & EFI_GUIDED_SECTION_PROCESSING_REQUIRED) == 0) {
      SectionSearch inner = Search(guided->content, type, remaining, depth + 1, extract);
      if (inner.found) {
        // Offsets stay relative to the data the caller gave.
        inner.found->offset += static_cast<uint32_t>(guided->content.data() - data.data());
        return inner;
      }
      if (inner.status != EFI_NOT_FOUND) return inner;
      continue;
    }
    if (extract == nullptr) continue;
    const ExtractedSections extracted = (*extract)(data.subspan(section.offset, section.size));
    if (extracted.status == EFI_NOT_FOUND) continue;
    if (EFI_ERROR(extracted.status)) return {extracted.status, std::nullopt};
    SectionSearch inner = Search(extracted.sections, type, remaining, depth + 1, extract);
    if (inner.found || inner.status != EFI_NOT_FOUND) return inner;
  }
  return {};
}

}  // namespace

std::vector<FileSection> SectionsOf(std::span<const uint8_t> fileData) {
  std::vector<FileSection> sections;
  uint64_t offset = 0;
  while (offset + sizeof(EFI_COMMON_SECTION_HEADER) <= fileData.size()) {
    EFI_COMMON_SECTION_HEADER header;
    std::memcpy(&header, fileData.data() + offset, sizeof header);
    FileSection section;
    section.offset = static_cast<uint32_t>(offset);
    section.type = header.Type;
    section.size = FfsSize24(header.Size);
    section.headerSize = sizeof(EFI_COMMON_SECTION_HEADER);
    if (section.size == FfsLargeSectionSize24) {
      if (offset + sizeof(EFI_COMMON_SECTION_HEADER2) > fileData.size()) break;
      std::memcpy(&section.size, fileData.data() + offset + offsetof(EFI_COMMON_SECTION_HEADER2, ExtendedSize),
                  sizeof section.size);
      section.headerSize = sizeof(EFI_COMMON_SECTION_HEADER2);
    }
    // A size below the header's would underflow the data length, and a size of 0 would keep the
    // walk at the same offset forever.
    if (section.size < section.headerSize || offset + section.size > fileData.size()) break;
    section.data = fileData.subspan(static_cast<size_t>(offset + section.headerSize), section.size - section.headerSize);
    sections.push_back(section);
    // A 21-byte section at offset 0 puts the next one at 24; padding after the last section may
    // carry the offset past the end, which stops the loop.
    offset = AlignUp4(offset + section.size);
  }
  return sections;
}

std::optional<GuidedSection> GuidedSectionOf(const FileSection& section, std::span<const uint8_t> fileData) {
  if (section.type != EFI_SECTION_GUID_DEFINED) return std::nullopt;
  // The GUID, DataOffset and Attributes follow the common header of either size.
  constexpr uint32_t fieldsSize = sizeof(EFI_GUID) + 2 * sizeof(uint16_t);
  if (section.size < section.headerSize + fieldsSize) return std::nullopt;
  // The offset only fits the span the section was listed from, so a nested section needs its own
  // level's data here.
  const uint8_t* start = fileData.data() + section.offset;
  const uint8_t* fields = start + section.headerSize;
  GuidedSection guided;
  uint16_t dataOffset = 0;
  std::memcpy(&guided.definition, fields, sizeof(EFI_GUID));
  std::memcpy(&dataOffset, fields + sizeof(EFI_GUID), sizeof dataOffset);
  std::memcpy(&guided.attributes, fields + sizeof(EFI_GUID) + sizeof(uint16_t), sizeof guided.attributes);
  // DataOffset counts from the section's start, so it is at least 24, or 28 with the large header;
  // equal to the size, it gives empty content.
  if (dataOffset < section.headerSize + fieldsSize || dataOffset > section.size) return std::nullopt;
  guided.content = {start + dataOffset, section.size - dataOffset};
  return guided;
}

std::optional<FileSection> FindSection(std::span<const uint8_t> fileData, uint8_t type, uint32_t instance) {
  uint32_t remaining = instance;
  return Search(fileData, type, remaining, 0, nullptr).found;
}

SectionSearch FindSection(std::span<const uint8_t> fileData, uint8_t type, uint32_t instance,
                          const SectionExtractor& extract) {
  uint32_t remaining = instance;
  return Search(fileData, type, remaining, 0, &extract);
}

}  // namespace platform
