// The boot logo as the boot hands it to the silicon code: SaGraphicsBlock's logo fields decoded,
// what they say of the conversion, and the BLT pixels themselves, copied from the PEI core's memory
// before it goes away (for peisim boot --logo).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/report/model/policy_report.h"

namespace platform {

// What the block's fields tell of the conversion. The module keeps no status of its own, so this
// is read from the values BmpToBlt leaves: a buffer, a size raised without a buffer, or nothing.
enum class LogoConversion : uint8_t {
  Converted,       // a buffer of width x height pixels
  NoLogoFile,      // no logo data: the file is missing or the logo option is off
  Refused,         // the image was refused before a buffer was made (width and height 0)
  DepthRefused,    // width and height stored, the buffer dropped: a pixel depth the module does not convert
  OutOfResources,  // a buffer size without a buffer or dimensions: the memory ran out
  Inconsistent,    // none of these
};

// "converted", "no-logo-file", "refused", "depth-refused", "out-of-resources", "inconsistent".
const char* LogoConversionKey(LogoConversion conversion);
const char* LogoConversionText(LogoConversion conversion);

struct LogoReport {
  uint32_t logoData = 0;      // 0x20: the logo file's data
  uint32_t logoSize = 0;      // 0x24
  uint32_t graphicsData = 0;  // 0x28: the graphics data file's data
  uint32_t blt = 0;           // 0x2C
  uint32_t bltSize = 0;       // 0x30
  uint32_t height = 0;        // 0x34
  uint32_t width = 0;         // 0x38
  LogoConversion conversion = LogoConversion::NoLogoFile;
  // The buffer's pixels (Blue, Green, Red, reserved), when it is converted and lies in the PEI
  // core's permanent memory; empty otherwise.
  std::vector<uint8_t> pixels;
  // A saved report keeps the pixels' SHA-256 rather than the pixels: this is that digest, in a
  // report read back from one (pixels then empty); empty in a captured report.
  std::vector<uint8_t> savedPixelDigest;

  // The SHA-256 of the pixels, or the saved digest when the report has no pixels of its own;
  // empty when there are neither.
  std::vector<uint8_t> PixelDigest() const;

  // Fields alike and SameLogoPixels.
  bool operator==(const LogoReport& other) const;
};

// Pixel by pixel where both reports hold their pixels, by digest where one was read back.
bool SameLogoPixels(const LogoReport& a, const LogoReport& b);

// The logo fields of SaGraphicsBlock; none when the post-memory table lacks the block or the block
// is too short for them.
std::optional<LogoReport> DecodeLogo(const PolicyReport& policy);

}  // namespace platform
