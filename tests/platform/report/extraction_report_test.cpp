// The report's decode of the extraction registry and the LZMA announcement, from HOB bytes as a
// boot leaves them, and as text and JSON.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "module/pi/extract_handler_registry.h"
#include "platform/report/capture/extraction_capture.h"
#include "platform/report/json/extraction_json.h"
#include "platform/report/text/extraction_text.h"

namespace platform {
namespace {

// It fills the registry slots other than slot 1, and later serves as the wrong GUID inside an
// announcement HOB.
constexpr EFI_GUID OtherKind = MakeGuid("0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9");

// The length counts the 8-byte HOB header and the 16-byte GUID before the data, so 16 bytes of
// data give 40. It has to be taken before data is moved from.
HobReport GuidHob(const EFI_GUID& guid, std::vector<uint8_t> data) {
  HobReport hob;
  hob.type = 4;
  hob.length = static_cast<uint16_t>(24 + data.size());
  hob.guid = guid;
  hob.data = std::move(data);
  return hob;
}

// All slots are filled whatever the count says, so a decoder that ignored the count would show
// extra handlers. Each slot has its own addresses: slot 1 has 0x1001 for Decode and 0x2001 for
// GetInfo. They are only numbers to be named and are not called here.
HobReport RegistryHob(uint32_t count, uint32_t signature = ExtractHandlerRegistrySignature) {
  ExtractHandlerRegistry registry{};
  registry.Signature = signature;
  registry.Count = count;
  for (uint32_t i = 0; i < ExtractHandlerCapacity; ++i) {
    registry.Guids[i] = i == 1 ? LzmaSectionGuid : OtherKind;
    registry.Decode[i] = reinterpret_cast<ExtractDecodeHandler>(0x1000 + i);
    registry.GetInfo[i] = reinterpret_cast<ExtractGetInfoHandler>(0x2000 + i);
  }
  std::vector<uint8_t> bytes(sizeof(registry));
  std::memcpy(bytes.data(), &registry, sizeof(registry));
  return GuidHob(ExtractHandlerRegistryGuid, bytes);
}

// Only slot 1's decode address has a name. Any other address is printed in decimal after the 0x,
// so 0x2001 comes out as "0x8193", the text expected for getInfo below.
std::string Name(uintptr_t address) { return address == 0x1001 ? "LzmaSectionDecode" : "0x" + std::to_string(address); }

std::vector<uint8_t> GuidBytes(const EFI_GUID& guid) {
  std::vector<uint8_t> bytes(16);
  std::memcpy(bytes.data(), &guid, 16);
  return bytes;
}

TEST(ExtractionReport, DecodesTheSignedRegistryAndTheAnnouncement) {
  // A record of the same GUID without the signature comes first and is passed over.
  const std::vector<HobReport> hobs = {RegistryHob(5, 0x12345678), RegistryHob(2),
                                       GuidHob(LzmaSectionGuid, GuidBytes(LzmaSectionGuid))};
  const auto report = CaptureExtraction(hobs, {}, Name);
  ASSERT_TRUE(report.has_value());
  // A count of 5 here would mean that the unsigned record had been taken instead of the signed one
  // after it.
  EXPECT_EQ(report->count, 2u);
  ASSERT_EQ(report->handlers.size(), 2u);
  EXPECT_EQ(std::memcmp(&report->handlers[1].guid, &LzmaSectionGuid, 16), 0);
  EXPECT_EQ(report->handlers[1].guidName, "LzmaSectionGuid");
  EXPECT_EQ(report->handlers[1].decode, "LzmaSectionDecode");
  EXPECT_EQ(report->handlers[1].getInfo, "0x8193");
  EXPECT_TRUE(report->lzmaAnnounced);

  const std::string text = ExtractionToText(report);
  EXPECT_NE(text.find("2 registered"), std::string::npos) << text;
  EXPECT_NE(text.find("LzmaSectionGuid (EE4E5898-3914-4259-9D6E-DC7BD79403CF): decode LzmaSectionDecode"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("LZMA sections announced: yes"), std::string::npos) << text;
  const auto json = ExtractionToJson(report);
  EXPECT_EQ(json["count"], 2);
  EXPECT_EQ(json["handlers"][1]["name"], "LzmaSectionGuid");
  EXPECT_EQ(json["lzmaAnnounced"], true);
}

TEST(ExtractionReport, DamagedCountsAndMissingPieces) {
  // A count beyond the capacity shows as stored, with the sixteen entries the table can hold.
  auto report = CaptureExtraction({RegistryHob(40)}, {}, Name);
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->count, 40u);
  EXPECT_EQ(report->handlers.size(), 16u);
  // Slot 1 of this registry does name LzmaSectionGuid, but a registered handler is not an
  // announcement; that takes a HOB of its own.
  EXPECT_FALSE(report->lzmaAnnounced);

  // An announcement HOB whose data is another GUID announces nothing.
  report = CaptureExtraction({RegistryHob(1), GuidHob(LzmaSectionGuid, GuidBytes(OtherKind))}, {}, Name);
  ASSERT_TRUE(report.has_value());
  EXPECT_FALSE(report->lzmaAnnounced);

  // A registry with the wrong signature and one cut to four bytes both give no report at all, not
  // an empty one.
  EXPECT_FALSE(CaptureExtraction({RegistryHob(1, 0)}, {}, Name).has_value());
  EXPECT_FALSE(CaptureExtraction({GuidHob(ExtractHandlerRegistryGuid, {'P', 'E', 'H', 'I'})}, {}, Name).has_value());
  EXPECT_EQ(ExtractionToText(std::nullopt).find("(no registry)") != std::string::npos, true);
  EXPECT_TRUE(ExtractionToJson(std::nullopt).is_null());
}

}  // namespace
}  // namespace platform
