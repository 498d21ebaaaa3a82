// The board's LZMA content: payloads that liblzma's own .lzma decoder reads back, and the
// GUID-defined section that carries them under the LZMA section GUID.
#include <gtest/gtest.h>
#include <lzma.h>

#include <cstring>
#include <thread>
#include <vector>

#include "module/pi/guids.h"
#include "platform/board/input_error.h"
#include "platform/board/lzma_payload.h"

namespace platform {
namespace {

// Decoded with the .lzma ("LZMA_Alone") format decoder, which reads the same 13-byte header.
std::vector<uint8_t> DecodeAlone(const std::vector<uint8_t>& payload, size_t expected) {
  lzma_stream stream = LZMA_STREAM_INIT;
  // UINT64_MAX lifts the decoder's memory limit, so no dictionary size is refused for the memory
  // it needs.
  EXPECT_EQ(lzma_alone_decoder(&stream, UINT64_MAX), LZMA_OK);
  // The 16 spare bytes let a payload that decodes to too much show up as a longer result instead
  // of stopping at the expected size.
  std::vector<uint8_t> out(expected + 16);
  stream.next_in = payload.data();
  stream.avail_in = payload.size();
  stream.next_out = out.data();
  stream.avail_out = out.size();
  // LZMA_FINISH says that all the input is present, so one call must reach the end of the stream.
  // A cut or damaged payload gives another result.
  const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
  EXPECT_EQ(result, LZMA_STREAM_END);
  // Drops the unused tail: the space offered less the space left is what was written.
  out.resize(out.size() - stream.avail_out);
  lzma_end(&stream);
  return out;
}

std::vector<uint8_t> Text(size_t n) {
  std::vector<uint8_t> bytes;
  // The phrase is 26 characters long and repeats, so equal lengths give equal bytes and a shorter
  // text is the beginning of a longer one.
  const char* words = "pad lock HOB policy cache ";
  while (bytes.size() < n) bytes.push_back(static_cast<uint8_t>(words[bytes.size() % 26]));
  return bytes;
}

TEST(LzmaPayloadTest, PayloadsCarryTheHeaderAndDecodeWithTheXzToolsDecoder) {
  struct Case {
    const char* what;
    size_t size;
    LzmaProperties properties;
    // The settings packed as (pb * 5 + lp) * 9 + lc. The defaults 3, 0, 2 give 10 * 9 + 3 = 93 =
    // 0x5D, lp 2 alone gives 18, and lc 4 with pb 4 gives 20 * 9 + 4 = 184.
    uint8_t propertiesByte;
  };
  const Case cases[] = {
      {"default settings", 5000, {}, 0x5D},
      {"empty data", 0, {}, 0x5D},
      {"lc 0 lp 2 pb 0, small dictionary", 3000, {0, 2, 0, 1u << 16}, 18},
      {"lc 4 lp 0 pb 4", 777, {4, 0, 4, 1u << 20}, 184},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> data = Text(c.size);
    const std::vector<uint8_t> payload = EncodeLzmaPayload(data, c.properties);
    // Stops here if the header is incomplete, since the reads below take the properties at byte 0,
    // the dictionary at 1 to 4 and the size at 5 to 12.
    ASSERT_GE(payload.size(), 13u);
    EXPECT_EQ(payload[0], c.propertiesByte);
    uint32_t dictionary;
    // Copied because a 32-bit value at offset 1 is not aligned. The header is little-endian, so
    // the comparison relies on a little-endian host.
    std::memcpy(&dictionary, &payload[1], 4);
    EXPECT_EQ(dictionary, c.properties.dictionary);
    uint64_t size;
    std::memcpy(&size, &payload[5], 8);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(DecodeAlone(payload, c.size), data);
  }
  EXPECT_LT(EncodeLzmaPayload(Text(5000)).size(), 500u) << "repetitive text compresses";
}

TEST(LzmaPayloadTest, SettingsTheEncoderRefusesAreBoardInputErrors) {
  // Each value is within its own range, but LZMA2-style limits in liblzma allow lc + lp to be at
  // most 4.
  EXPECT_THROW((void)EncodeLzmaPayload(Text(10), {4, 2, 2, 1u << 20}), InputError) << "lc + lp = 6";
  EXPECT_THROW((void)EncodeLzmaPayload(Text(10), {3, 0, 5, 1u << 20}), InputError) << "pb above 4";
}

TEST(LzmaPayloadTest, TheSectionIsGuidDefinedUnderTheLzmaGuidAndCompressesOneRawSection) {
  const std::vector<uint8_t> data = Text(2000);
  // What a reader of the decompressed stream walks: a raw section (size 4 + 2000, type 0x19)
  // around the data, since an encapsulation section holds sections.
  std::vector<uint8_t> stream = {0xD4, 0x07, 0x00, EFI_SECTION_RAW};
  // The size bytes above are 2004 = 0x0007D4 with the low byte first, and they count the 4-byte
  // header itself.
  stream.insert(stream.end(), data.begin(), data.end());
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large);
    const BoardSection section = LzmaCompressedSection(data, large);
    EXPECT_EQ(section.type, EFI_SECTION_GUID_DEFINED);
    EXPECT_EQ(std::memcmp(&section.definitionGuid, &LzmaSectionGuid, sizeof(EFI_GUID)), 0);
    EXPECT_EQ(section.guidedAttributes, EFI_GUIDED_SECTION_PROCESSING_REQUIRED);
    EXPECT_EQ(section.largeHeader, large);
    EXPECT_EQ(DecodeAlone(section.bytes, stream.size()), stream);
  }
  // With its 4-byte header this data would make a section of 0xFFFFFF bytes.
  EXPECT_THROW((void)LzmaCompressedSection(std::vector<uint8_t>(0xFFFFFB)), InputError) << "past a 24-bit raw section";
}

// The section keeps the payload of the stream it last compressed: whatever came before, each
// section is what the encoder makes of its own stream, in its own header form and damage.
TEST(LzmaPayloadTest, TheCarryingSectionIsTheEncodingOfItsOwnStreamWhateverCameBefore) {
  const std::vector<uint8_t> logo = Text(3000);
  std::vector<uint8_t> changed = logo;
  // Same length and a difference only in the middle, so a kept payload chosen by size or by the
  // first bytes would be the wrong one.
  changed[1500] ^= 0x20;
  const std::vector<uint8_t> fresh = EncodeLzmaPayload(logo, LzmaPropertiesFor(logo.size()));
  const std::vector<uint8_t> freshChanged = EncodeLzmaPayload(changed, LzmaPropertiesFor(changed.size()));
  // The order of the rows is part of the test: each one runs after the state its predecessor left,
  // and undamaged rows follow the damaged ones to show that damage does not stick.
  const struct {
    const char* what;
    const std::vector<uint8_t>& stream;
    LzmaCarriage carriage;
    const std::vector<uint8_t>& payload;  // before the damage
  } cases[] = {
      {"first build", logo, {}, fresh},
      {"same stream again", logo, {}, fresh},
      {"same stream, large header", logo, {true, LzmaDamage::None}, fresh},
      {"one byte changed", changed, {}, freshChanged},
      {"back to the first", logo, {}, fresh},
      {"corrupt", logo, {false, LzmaDamage::Corrupt}, fresh},
      {"undamaged after the corrupt one", logo, {}, fresh},
      {"truncated", logo, {false, LzmaDamage::Truncated}, fresh},
      {"undamaged after the truncated one", logo, {}, fresh},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const BoardSection section = LzmaCarryingSection(c.stream, c.carriage);
    EXPECT_EQ(section.largeHeader, c.carriage.largeHeader);
    // A copy, because the damage below must not reach the payload that later rows compare with.
    std::vector<uint8_t> expected = c.payload;
    // Byte 13 is the first after the header. An LZMA stream starts its range-coded data with a
    // zero byte, so 0xFF there cannot decode.
    if (c.carriage.damage == LzmaDamage::Corrupt) expected[13] = 0xFF;
    // Keeps the header and half of what follows, rounded down: 113 bytes would become 13 + 50 =
    // 63.
    if (c.carriage.damage == LzmaDamage::Truncated) expected.resize(13 + (expected.size() - 13) / 2);
    EXPECT_EQ(section.bytes, expected);
    if (c.carriage.damage == LzmaDamage::None) {
      EXPECT_EQ(DecodeAlone(section.bytes, c.stream.size()), c.stream);
    }
  }
}

// Boots on several threads build their boards' volumes at once: each gets its own stream's payload.
TEST(LzmaPayloadTest, CarryingSectionsBuiltOnSeveralThreadsAtOnceAreEachTheirOwn) {
  const std::vector<uint8_t> streams[] = {Text(1000), Text(1200)};
  const std::vector<uint8_t> payloads[] = {EncodeLzmaPayload(streams[0], LzmaPropertiesFor(streams[0].size())),
                                           EncodeLzmaPayload(streams[1], LzmaPropertiesFor(streams[1].size()))};
  // Each thread writes only its own element and the main thread reads them after the joins, so no
  // lock is needed.
  bool alike[4] = {true, true, true, true};
  std::vector<std::thread> threads;
  for (size_t t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (size_t i = 0; i < 6; ++i) {
        // Even threads start with the first stream and odd ones with the second, and each then
        // alternates, so every call asks for a different stream from that thread's last one.
        const size_t which = (t + i) % 2;
        alike[t] = alike[t] && LzmaCarryingSection(streams[which], {}).bytes == payloads[which];
      }
    });
  // All threads must finish before the results are read and before the vectors they refer to go
  // out of scope.
  for (std::thread& thread : threads) thread.join();
  for (size_t t = 0; t < 4; ++t) EXPECT_TRUE(alike[t]) << "thread " << t;
}

}  // namespace
}  // namespace platform
