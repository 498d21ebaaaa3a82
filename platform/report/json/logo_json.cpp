#include "platform/report/json/logo_json.h"

#include "platform/text/hex_text.h"
#include "platform/text/number_text.h"

namespace platform {

nlohmann::ordered_json LogoToJson(const std::optional<LogoReport>& logo) {
  using json = nlohmann::ordered_json;
  if (!logo) return nullptr;
  const std::vector<uint8_t> pixels = logo->PixelDigest();
  return {{"found", logo->logoData != 0},
          {"logo", FixedHex(logo->logoData, 8)},
          {"logoSize", logo->logoSize},
          {"graphicsData", FixedHex(logo->graphicsData, 8)},
          {"width", logo->width},
          {"height", logo->height},
          {"blt", FixedHex(logo->blt, 8)},
          {"bltSize", logo->bltSize},
          {"conversion", LogoConversionKey(logo->conversion)},
          {"pixelsSha256", pixels.empty() ? json(nullptr) : json(HexBytes(pixels))}};
}

}  // namespace platform
