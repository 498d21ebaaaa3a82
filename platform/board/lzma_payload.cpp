#include "platform/board/lzma_payload.h"

#include <fmt/format.h>
#include <lzma.h>

#include <algorithm>
#include <bit>
#include <mutex>

#include "module/pi/extract_handler_registry.h"
#include "module/pi/firmware_volume.h"
#include "module/pi/guids.h"
#include "platform/board/input_error.h"
#include "platform/board/little_endian.h"

namespace platform {
namespace {

// The xz tools' default effort: the payload only has to decode, not be the smallest possible.
constexpr uint32_t EncoderPreset = 6;
// The smallest dictionary liblzma's encoder takes.
constexpr uint32_t MinimumDictionary = 0x1000;
// EFI_CRC32_GUIDED_SECTION_EXTRACTION_GUID, the CRC-checked section kind: a kind that needs
// processing and that nothing on this board registers a handler for.
constexpr EFI_GUID UnhandledSectionGuid = MakeGuid("FC1BCDB0-7D31-49AA-936A-A4600D9DD083");

// Setting up liblzma's encoder costs most of a millisecond whatever the data, and every boot that
// is not prepared builds the board's volumes again, the logo's section with them: the payload of
// the stream last encoded is kept, so that encoding the same stream again costs a comparison. The
// settings follow from the stream's size, and the header form and the damage are applied to a
// copy of the payload, so the stream's bytes are the whole key.
std::vector<uint8_t> CarriedPayload(std::span<const uint8_t> sections) {
  static std::mutex lock;
  static std::vector<uint8_t> lastSections;
  static std::vector<uint8_t> lastPayload;  // never empty once filled: the header alone is 13 bytes
  const std::lock_guard<std::mutex> guard(lock);
  if (lastPayload.empty() || !std::ranges::equal(sections, lastSections)) {
    std::vector<uint8_t> payload = EncodeLzmaPayload(sections, LzmaPropertiesFor(sections.size()));
    lastPayload.clear();  // no stream matches while the key changes, should the copy fail
    lastSections.assign(sections.begin(), sections.end());
    lastPayload = std::move(payload);
  }
  return lastPayload;
}

// A GUID-defined section that needs processing, holding payload.
BoardSection GuidedLzmaSection(const EFI_GUID& guid, bool largeHeader, std::vector<uint8_t> payload) {
  BoardSection section;
  section.type = EFI_SECTION_GUID_DEFINED;
  section.definitionGuid = guid;
  section.guidedAttributes = EFI_GUIDED_SECTION_PROCESSING_REQUIRED;
  section.largeHeader = largeHeader;
  section.bytes = std::move(payload);
  return section;
}

}  // namespace

uint8_t LzmaPropertiesByte(const LzmaProperties& p) { return static_cast<uint8_t>(p.lc + 9 * (p.lp + 5 * p.pb)); }

std::vector<uint8_t> EncodeLzmaPayload(std::span<const uint8_t> data, const LzmaProperties& p) {
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, EncoderPreset)) throw InputError("LZMA: the encoder has no default settings");
  options.lc = p.lc;
  options.lp = p.lp;
  options.pb = p.pb;
  options.dict_size = p.dictionary;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  // Incompressible data grows a little: liblzma's bound for one stream, plus the header.
  std::vector<uint8_t> payload(LzmaHeaderSize + data.size() + data.size() / 2 + 1024);
  size_t position = LzmaHeaderSize;
  const lzma_ret result =
      lzma_raw_buffer_encode(filters, nullptr, data.data(), data.size(), payload.data(), &position, payload.size());
  if (result != LZMA_OK)
    throw InputError(fmt::format("LZMA: the encoder refuses lc={} lp={} pb={} dictionary={:#x} (liblzma error {})", p.lc,
                                 p.lp, p.pb, p.dictionary, static_cast<int>(result)));
  payload.resize(position);
  payload[LzmaPropertiesOffset] = LzmaPropertiesByte(p);
  PutLittleEndian(payload, LzmaDictionarySizeOffset, p.dictionary, 4);
  PutLittleEndian(payload, LzmaUncompressedSizeOffset, data.size(), 8);
  return payload;
}

BoardSection LzmaCompressedSection(std::span<const uint8_t> data, bool largeHeader, const LzmaProperties& properties) {
  // An encapsulation section holds sections, not bare bytes: a reader that decompresses it walks a
  // section stream. The data goes into one raw section, in the 4-byte header form, which the FFS2
  // volumes that carry such files can hold.
  const size_t rawSize = sizeof(EFI_COMMON_SECTION_HEADER) + data.size();
  if (rawSize >= FfsLargeSectionSize24)
    throw InputError(fmt::format("LZMA section: {} bytes of data do not fit a raw section of a 24-bit size", data.size()));
  std::vector<uint8_t> stream(rawSize);
  PutLittleEndian(stream, 0, rawSize, 3);
  stream[3] = EFI_SECTION_RAW;
  std::copy(data.begin(), data.end(), stream.begin() + sizeof(EFI_COMMON_SECTION_HEADER));

  return GuidedLzmaSection(LzmaSectionGuid, largeHeader, EncodeLzmaPayload(stream, properties));
}

LzmaProperties LzmaPropertiesFor(size_t dataSize) {
  LzmaProperties properties;
  const uint32_t size = dataSize > properties.dictionary ? properties.dictionary : static_cast<uint32_t>(dataSize);
  properties.dictionary = std::clamp(std::bit_ceil(size), MinimumDictionary, properties.dictionary);
  return properties;
}

BoardSection LzmaCarryingSection(std::span<const uint8_t> sections, const LzmaCarriage& carriage) {
  BoardSection section = GuidedLzmaSection(
      carriage.damage == LzmaDamage::OtherGuid ? UnhandledSectionGuid : LzmaSectionGuid, carriage.largeHeader,
      CarriedPayload(sections));
  switch (carriage.damage) {
    case LzmaDamage::Corrupt:
      section.bytes[LzmaHeaderSize] = 0xFF;
      break;
    case LzmaDamage::Truncated:
      section.bytes.resize(LzmaHeaderSize + (section.bytes.size() - LzmaHeaderSize) / 2);
      break;
    case LzmaDamage::UnknownSize:
      PutLittleEndian(section.bytes, LzmaUncompressedSizeOffset, UINT64_MAX, 8);
      break;
    case LzmaDamage::None:
    case LzmaDamage::OtherGuid:
      break;
  }
  return section;
}

}  // namespace platform
