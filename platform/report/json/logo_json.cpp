#include "platform/report/json/logo_json.h"

#include "platform/text/number_text.h"

namespace platform {

nlohmann::ordered_json LogoToJson(const std::optional<LogoReport>& logo) {
  if (!logo) return nullptr;
  return {{"found", logo->logoData != 0},
          {"logo", Hex(logo->logoData)},
          {"logoSize", logo->logoSize},
          {"graphicsData", Hex(logo->graphicsData)},
          {"width", logo->width},
          {"height", logo->height},
          {"blt", Hex(logo->blt)},
          {"bltSize", logo->bltSize},
          {"conversion", LogoConversionKey(logo->conversion)}};
}

}  // namespace platform
