/*
 * Decodes the logo fields of SaGraphicsBlock and infers from them how the image conversion ended.
 * DecodeLogo reads the dwords first and then calls ConversionOf, which needs them all; it leaves
 * the pixels empty for its caller. Equality compares the fields and then the pixels, through
 * SHA-256 digests when either report lacks the pixels themselves.
 */
#include "platform/report/model/logo_report.h"

#include <openssl/sha.h>

#include <cstring>

#include "module/pi/bmp_image.h"

namespace platform {
namespace {

// Offset of the last dword read, the width; a block therefore needs at least 0x38 + 4 = 0x3C
// bytes.
constexpr size_t LastLogoField = 0x38;

uint32_t Dword(const std::vector<uint8_t>& bytes, size_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// The order of the tests matters: once both blt tests are passed there is no buffer, and the
// remaining cases differ only in which other fields are zero.
LogoConversion ConversionOf(const LogoReport& logo) {
  // Widened before multiplying, since a 32-bit product could wrap and match a wrong bltSize: 65536
  // x 65536 would give 0. A 1024 x 768 logo needs 3145728 bytes at 4 bytes a pixel.
  const uint64_t pixelBytes = uint64_t{logo.width} * logo.height * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
  if (logo.blt != 0 && logo.width != 0 && logo.height != 0 && logo.bltSize == pixelBytes)
    return LogoConversion::Converted;
  if (logo.blt != 0) return LogoConversion::Inconsistent;
  // Must precede the Refused test, whose condition holds here too; only logoData tells the two
  // apart.
  if (logo.logoData == 0 && logo.bltSize == 0 && logo.width == 0 && logo.height == 0)
    return LogoConversion::NoLogoFile;
  if (logo.bltSize == 0 && logo.width == 0 && logo.height == 0) return LogoConversion::Refused;
  if (logo.width != 0 && logo.height != 0 && logo.bltSize == pixelBytes) return LogoConversion::DepthRefused;
  if (logo.bltSize != 0 && logo.width == 0 && logo.height == 0) return LogoConversion::OutOfResources;
  return LogoConversion::Inconsistent;
}

}  // namespace

std::vector<uint8_t> LogoReport::PixelDigest() const {
  if (pixels.empty()) return savedPixelDigest;
  std::vector<uint8_t> digest(SHA256_DIGEST_LENGTH);
  SHA256(pixels.data(), pixels.size(), digest.data());
  return digest;
}

bool SameLogoPixels(const LogoReport& a, const LogoReport& b) {
  // Two captured reports compare their pixels as they are: a sweep compares thousands of boots.
  if (!a.pixels.empty() && !b.pixels.empty()) return a.pixels == b.pixels;
  // Here at least one side has no pixels. Two reports with neither pixels nor digest compare
  // equal, and one with neither differs from one that has either a digest or pixels.
  return a.PixelDigest() == b.PixelDigest();
}

// The pixels come last, so a differing field spares the costly comparison. savedPixelDigest is not
// compared directly, which lets a report read back equal the captured one.
bool LogoReport::operator==(const LogoReport& other) const {
  return logoData == other.logoData && logoSize == other.logoSize && graphicsData == other.graphicsData &&
         blt == other.blt && bltSize == other.bltSize && height == other.height && width == other.width &&
         conversion == other.conversion && SameLogoPixels(*this, other);
}

const char* LogoConversionKey(LogoConversion conversion) {
  switch (conversion) {
    case LogoConversion::Converted: return "converted";
    case LogoConversion::NoLogoFile: return "no-logo-file";
    case LogoConversion::Refused: return "refused";
    case LogoConversion::DepthRefused: return "depth-refused";
    case LogoConversion::OutOfResources: return "out-of-resources";
    case LogoConversion::Inconsistent: return "inconsistent";
  }
  // Reached only by a value outside the enumeration; without a default label, the compiler can
  // warn of an enumerator that has no case.
  return "?";
}

const char* LogoConversionText(LogoConversion conversion) {
  switch (conversion) {
    case LogoConversion::Converted: return "converted";
    case LogoConversion::NoLogoFile: return "no logo (no file, or the logo option is off)";
    case LogoConversion::Refused: return "refused: not an image the module converts";
    case LogoConversion::DepthRefused: return "refused after the buffer was made: a pixel depth the module does not convert";
    case LogoConversion::OutOfResources: return "no memory for the pixel buffer";
    case LogoConversion::Inconsistent: return "fields that no conversion leaves";
  }
  return "?";
}

std::optional<LogoReport> DecodeLogo(const PolicyReport& policy) {
  const PolicyBlockReport* block = policy.FindBlock(PolicyStage::PostMem, "SaGraphicsBlock");
  if (block == nullptr || block->bytes.size() < LastLogoField + 4) return std::nullopt;
  LogoReport logo;
  logo.logoData = Dword(block->bytes, 0x20);
  logo.logoSize = Dword(block->bytes, 0x24);
  logo.graphicsData = Dword(block->bytes, 0x28);
  logo.blt = Dword(block->bytes, 0x2C);
  logo.bltSize = Dword(block->bytes, 0x30);
  logo.height = Dword(block->bytes, 0x34);
  logo.width = Dword(block->bytes, 0x38);
  logo.conversion = ConversionOf(logo);
  return logo;
}

}  // namespace platform
