/*
 * Shows what became of the boot logo: a table of addresses, sizes and the conversion result, then
 * the picture itself. The picture is made from the pixels in the report, encoded as PNG and
 * embedded as base64, so the page needs no second file. Without a picture, a note gives the reason
 * only if the conversion succeeded; otherwise the conversion row has already told it.
 */
#include <fmt/format.h>

#include <algorithm>

#include "platform/report/html/blt_png.h"
#include "platform/report/model/logo_report.h"
#include "platform/report/html/report_html_sections.h"
#include "platform/text/base64_text.h"

namespace platform {

HtmlSection LogoHtml(const std::optional<LogoReport>& logo) {
  HtmlBuilder html;
  if (!logo) {
    html.Raw(Quiet("(no SaGraphicsBlock in the post-memory table)"));
    return {"logo", "Boot logo", html.Take()};
  }
  html.Open("table");
  TableRow(html, {"logo file", logo->logoData == 0 ? std::string("not found")
                                                   : fmt::format("0x{:08X}, {} bytes", logo->logoData, logo->logoSize)});
  TableRow(html, {"graphics data", fmt::format("0x{:08X}", logo->graphicsData)});
  TableRow(html, {"image", fmt::format("{} x {} pixels", logo->width, logo->height)});
  TableRow(html, {"BLT buffer", fmt::format("0x{:08X}, {} bytes", logo->blt, logo->bltSize)});
  TableRow(html, {"conversion", LogoConversionText(logo->conversion)});
  html.Close("table");
  std::string failure;
  // Without pixels the encoder is not called and failure stays empty; the note below tests the
  // pixels again to tell the two cases apart.
  const std::optional<std::string> png =
      logo->pixels.empty() ? std::nullopt : EncodeBltAsPng(logo->pixels, logo->width, logo->height, &failure);
  if (png) {
    const std::string source = "data:image/png;base64," + Base64(*png);
    // A logo is small; it is shown enlarged, whole pixels each, up to about 400 pixels on its long side.
    const uint32_t scale = std::clamp<uint32_t>(400 / std::max(logo->width, logo->height), 1, 4);
    // The scale is a whole number from 1 to 4. A logo of 120 x 60 gets 400 / 120 = 3 and is drawn
    // at 360 x 180; one 50 wide would get 8 and is held at 4; one 1000 wide gets 0, raised to 1.
    const std::string width = fmt::format("{}", logo->width * scale), height = fmt::format("{}", logo->height * scale);
    // An img element has no content and no end tag, so no Close follows.
    html.Open("img", {{"class", "logo"}, {"src", source}, {"width", width}, {"height", height},
                      {"alt", "the BLT buffer the module made from the boot logo"}});
  } else if (logo->conversion == LogoConversion::Converted) {
    html.Raw(Quiet(logo->pixels.empty() ? "(the buffer lies outside the PEI core's memory: no pixels to show)"
                                        : "(the pixels could not be encoded: " + failure + ")"));
  }
  return {"logo", "Boot logo", html.Take()};
}

}  // namespace platform
