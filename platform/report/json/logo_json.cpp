#include "platform/report/json/logo_json.h"

namespace platform {

void WriteLogo(JsonWriter& out, const std::optional<LogoReport>& logo) {
  if (!logo) {
    out.Value(nullptr);
    return;
  }
  const std::vector<uint8_t> pixels = logo->PixelDigest();
  out.BeginObject()
      .Field("found", logo->logoData != 0)
      .HexField("logo", logo->logoData, 8)
      .Field("logoSize", logo->logoSize)
      .HexField("graphicsData", logo->graphicsData, 8)
      .Field("width", logo->width)
      .Field("height", logo->height)
      .HexField("blt", logo->blt, 8)
      .Field("bltSize", logo->bltSize)
      .Field("conversion", LogoConversionKey(logo->conversion))
      .Key("pixelsSha256");
  if (pixels.empty()) out.Value(nullptr);
  else out.HexBytesValue(pixels);
  out.EndObject();
}

nlohmann::ordered_json LogoToJson(const std::optional<LogoReport>& logo) {
  return WrittenTree([&](JsonWriter& out) { WriteLogo(out, logo); });
}

}  // namespace platform
