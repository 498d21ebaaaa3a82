/*
 * Renders HOBs for the text report, from a one-line description down to raw bytes. HobsToText
 * first tries HobFieldsText, which has DecodeHob produce a typed view and words the alternative it
 * holds. An empty answer sends the HOB to a folded hex dump, followed by notes on its code
 * references. Types and attribute bits are named from tables, and a value without a name still
 * shows as a number.
 */
#include "platform/report/text/hob_text.h"

#include <fmt/format.h>

#include <array>
#include <string_view>

#include "module/pi/extract_handler_registry.h"
#include "platform/report/model/code_reference.h"
#include "platform/report/model/hob_decoding.h"
#include "platform/report/text/report_format.h"
#include "platform/report/text/report_item_text.h"

namespace platform {
namespace {

// EFI_MEMORY_TYPE values, by the UEFI names.
constexpr std::array<std::string_view, 16> MemoryTypeNames = {
    "EfiReservedMemoryType", "EfiLoaderCode",         "EfiLoaderData",         "EfiBootServicesCode",
    "EfiBootServicesData",   "EfiRuntimeServicesCode", "EfiRuntimeServicesData", "EfiConventionalMemory",
    "EfiUnusableMemory",     "EfiACPIReclaimMemory",   "EfiACPIMemoryNVS",      "EfiMemoryMappedIO",
    "EfiMemoryMappedIOPortSpace", "EfiPalCode",        "EfiPersistentMemory",   "EfiUnacceptedMemoryType",
};

// EFI_RESOURCE_TYPE values, by the PI names.
constexpr std::array<std::string_view, 8> ResourceTypeNames = {
    "system memory", "memory-mapped I/O", "I/O", "firmware device", "memory-mapped I/O port", "memory reserved",
    "I/O reserved", "memory unaccepted",
};

// A resource attribute bit and its wording. The table is walked in order, so the names in a text
// run from the lowest bit up.
struct AttributeName {
  uint32_t bit;
  std::string_view name;
};

// EFI_RESOURCE_ATTRIBUTE bits, by the PI names.
constexpr AttributeName ResourceAttributeNames[] = {
    {0x00000001, "present"},
    {0x00000002, "initialized"},
    {0x00000004, "tested"},
    {0x00000008, "single-bit ECC"},
    {0x00000010, "multiple-bit ECC"},
    {0x00000020, "ECC reserved 1"},
    {0x00000040, "ECC reserved 2"},
    {0x00000080, "read-protected"},
    {0x00000100, "write-protected"},
    {0x00000200, "execution-protected"},
    {0x00000400, "uncacheable"},
    {0x00000800, "write-combineable"},
    {0x00001000, "write-through cacheable"},
    {0x00002000, "write-back cacheable"},
    {0x00004000, "16-bit I/O"},
    {0x00008000, "32-bit I/O"},
    {0x00010000, "64-bit I/O"},
    {0x00020000, "uncached exported"},
    {0x00040000, "read-only protected"},
    {0x00080000, "read-only protectable"},
    {0x00100000, "read-protectable"},
    {0x00200000, "write-protectable"},
    {0x00400000, "execution-protectable"},
    {0x00800000, "persistent"},
    {0x01000000, "persistable"},
    {0x02000000, "more reliable"},
};

// The type is whatever 32-bit number the HOB holds, so it is checked against the table before it
// serves as an index: 15 is the last named type, and 16 prints as "type 0x10".
std::string MemoryTypeName(uint32_t type) {
  return type < MemoryTypeNames.size() ? std::string(MemoryTypeNames[type]) : fmt::format("type 0x{:X}", type);
}

std::string ResourceTypeName(uint32_t type) {
  return type < ResourceTypeNames.size() ? std::string(ResourceTypeNames[type]) : fmt::format("type 0x{:X}", type);
}

// Takes the bytes from the lowest up, the order they have in little-endian memory, so 0x44434241
// reads ABCD. A byte outside printable ASCII becomes a dot, which keeps the text at four
// characters.
std::string SignatureText(uint32_t signature) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>(signature >> (8 * i));
    text += c >= 0x20 && c < 0x7F ? c : '.';
  }
  return text;
}

// A dword of the HOB's data that holds a module function reads by the function's name.
std::string CodeText(const HobReport& hob, size_t offset, uint32_t value) {
  // The match goes by the dword's offset in the HOB's data, so a caller has to pass the place the
  // value was read from; the value itself serves only as the fallback text.
  const CodeReference* const reference = CodeReferenceAt(hob.codeReferences, static_cast<uint32_t>(offset));
  return reference != nullptr ? CodeReferenceText(*reference) : fmt::format("0x{:08X}", value);
}

// Appends an indented line per call to the string it refers to, so that string has to outlive the
// printer. Taking fmt::format_string lets fmt check the arguments against the format at compile
// time.
struct FieldPrinter {
  std::string& out;
  const char* indent;
  template <typename... Args>
  void operator()(fmt::format_string<Args...> format, Args&&... args) {
    out += indent;
    Line(out, format, std::forward<Args>(args)...);
  }
};

}  // namespace

std::string ResourceAttributesText(uint32_t attributes) {
  std::string text;
  for (const AttributeName& attribute : ResourceAttributeNames)
    if ((attributes & attribute.bit) != 0) text += (text.empty() ? "" : ", ") + std::string(attribute.name);
  // The raw value follows the names, so a bit missing from the table is not lost: 0x7 gives
  // "present, initialized, tested (0x7)", and 0 gives "none (0x0)".
  return fmt::format("{} (0x{:X})", text.empty() ? "none" : text, attributes);
}

// The decoding holds one alternative at a time, so at most one branch runs. An alternative without
// a branch leaves the string empty, which HobsToText takes as the sign to dump the bytes; a new
// branch therefore also replaces the dump for its kind of HOB.
std::string HobFieldsText(const HobReport& hob, const char* indent) {
  std::string out;
  FieldPrinter line{out, indent};
  const HobDecoding decoding = DecodeHob(hob);
  if (const auto* f = std::get_if<MemoryAllocationHobFields>(&decoding)) {
    line("memory allocation: {}", Named(GuidName(f->name), f->name));
    line("base 0x{:X}, length 0x{:X}, {}", f->base, f->length, MemoryTypeName(f->memoryType));
  } else if (const auto* f = std::get_if<ResourceDescriptorHobFields>(&decoding)) {
    line("resource descriptor: {}, owner {}", ResourceTypeName(f->resourceType), Named(GuidName(f->owner), f->owner));
    line("start 0x{:X}, length 0x{:X}", f->start, f->length);
    line("attributes {}", ResourceAttributesText(f->attributes));
  } else if (const auto* f = std::get_if<FirmwareVolumeHobFields>(&decoding)) {
    line("firmware volume: base 0x{:X}, length 0x{:X}", f->base, f->length);
  } else if (const auto* f = std::get_if<SectionAnnouncementHobFields>(&decoding)) {
    line("announces a decoder of sections of {}", Named(GuidName(f->section), f->section));
  } else if (const auto* f = std::get_if<ExtractionRegistryHobFields>(&decoding)) {
    line("signature {}, {} handler(s); tables: GUIDs 0x{:08X}, decode 0x{:08X}, get-info 0x{:08X}",
         SignatureText(f->signature), f->count, f->guidTable, f->decodeTable, f->getInfoTable);
    for (size_t i = 0; i < f->handlers.size(); ++i) {
      // Handler i's functions are dword i of the Decode and GetInfo arrays, hence the stride of 4:
      // for i = 2 the decode reference is looked up 8 bytes past the start of Decode. The offsets
      // count from the start of ExtractHandlerRegistry, so the HOB's data has to begin with that
      // structure.
      const ExtractionRegistryHobFields::Handler& handler = f->handlers[i];
      line("{}: decode {}, get-info {}", Named(GuidName(handler.guid), handler.guid),
           CodeText(hob, offsetof(ExtractHandlerRegistry, Decode) + 4 * i, handler.decode),
           CodeText(hob, offsetof(ExtractHandlerRegistry, GetInfo) + 4 * i, handler.getInfo));
    }
  } else if (const auto* f = std::get_if<ModuleVolumeRecordHobFields>(&decoding)) {
    line("the PEI core's record of the module's volume at 0x{:08X}", f->record);
  } else if (const auto* f = std::get_if<GpioUnlockHobFields>(&decoding)) {
    line("{} entries: {} pad(s) left configuration-unlocked, {} output-unlocked", f->entries, f->configUnlockPads,
         f->outputUnlockPads);
  } else if (const auto* f = std::get_if<CrashLogHobFields>(&decoding)) {
    line("{} crash-log copy(ies)", f->entries.size());
    for (const CrashLogHobFields::Entry& entry : f->entries) line("0x{:X}, {} bytes", entry.address, entry.size);
  } else if (const auto* f = std::get_if<DecodedInSection>(&decoding)) {
    line("decoded in \"{}\"", f->section);
  }
  return out;
}

std::string HexDumpFolded(const std::vector<uint8_t>& bytes, const char* indent) {
  std::string out;
  const auto uniform = [&bytes](size_t at) {
    // A short last row is never uniform. This test also guards the loop below, which reads
    // bytes[end] only after uniform(end) has shown that a full row lies there.
    if (at + 16 > bytes.size()) return false;
    for (size_t i = 1; i < 16; ++i)
      if (bytes[at + i] != bytes[at]) return false;
    return true;
  };
  for (size_t at = 0; at < bytes.size();) {
    size_t end = at;
    while (uniform(end) && bytes[end] == bytes[at]) end += 16;
    // Folding takes at least two full rows, as a single one fits on a line anyway. For 40 zero
    // bytes the output is "0000-001F: 00 x 32" and then row 0020 with the last eight.
    if (end - at >= 32) {
      Line(out, "{}{:04X}-{:04X}: {:02X} x {}", indent, at, end - 1, bytes[at], end - at);
      at = end;
      continue;
    }
    out += fmt::format("{}{:04X}:", indent, at);
    for (size_t i = at; i < at + 16 && i < bytes.size(); ++i) out += fmt::format(" {:02X}", bytes[i]);
    out += '\n';
    at += 16;
  }
  return out;
}

std::string HobsToText(const std::vector<HobReport>& hobs) {
  std::string out;
  Section(out, "HOBs created by the module (every HOB's bytes in the JSON report)");
  if (hobs.empty()) Line(out, "  (none)");
  for (const HobReport& hob : hobs) {
    Line(out, "  {}", DescribeItem(hob));
    const std::string fields = HobFieldsText(hob, "    ");
    // Decoded fields replace both the dump and the reference notes; the registry's handler
    // functions are already named there through CodeText.
    if (!fields.empty()) {
      out += fields;
      continue;
    }
    out += HexDumpFolded(hob.data, "    ");
    for (const CodeReference& reference : hob.codeReferences) Line(out, "    {}", CodeReferenceNote(reference));
  }
  return out;
}

}  // namespace platform
