#include "platform/report/json/logo_json.h"

#include "platform/text/number_text.h"

namespace platform {

nlohmann::ordered_json LogoToJson(const std::optional<LogoReport>& logo) {
  if (!logo) return nullptr;
  return {{"found", logo->logoData != 0},
          {"logo", FixedHex(logo->logoData, 8)},
          {"logoSize", logo->logoSize},
          {"graphicsData", FixedHex(logo->graphicsData, 8)},
          {"width", logo->width},
          {"height", logo->height},
          {"blt", FixedHex(logo->blt, 8)},
          {"bltSize", logo->bltSize},
          {"conversion", LogoConversionKey(logo->conversion)}};
}

}  // namespace platform
