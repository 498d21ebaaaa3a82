#include "platform/report/json/logo_json.h"

#include "platform/text/hex_text.h"
#include "platform/text/number_text.h"

namespace platform {

nlohmann::ordered_json LogoToJson(const std::optional<LogoReport>& logo) {
  using json = nlohmann::ordered_json;
  if (!logo) return nullptr;
  const std::vector<uint8_t> pixels = logo->PixelDigest();
  return {{"found", logo->logoData != 0},
          {"logo", Hex(logo->logoData)},
          {"logoSize", logo->logoSize},
          {"graphicsData", Hex(logo->graphicsData)},
          {"width", logo->width},
          {"height", logo->height},
          {"blt", Hex(logo->blt)},
          {"bltSize", logo->bltSize},
          {"conversion", LogoConversionKey(logo->conversion)},
          {"pixelsSha256", pixels.empty() ? json(nullptr) : json(HexBytes(pixels))}};
}

}  // namespace platform
