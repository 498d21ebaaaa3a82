/*
 * Renders one logo record in two shapes: a titled section for the text report and a single line
 * for comparing two boots. A missing record still gets its title and a line saying so, and the
 * function returns there because the lines below dereference the record.
 */
#include "platform/report/text/logo_text.h"

#include <fmt/format.h>

#include "platform/report/text/report_format.h"

namespace platform {

std::string LogoToText(const std::optional<LogoReport>& logo) {
  std::string out;
  Section(out, "Boot logo (SaGraphicsBlock)");
  if (!logo) {
    Line(out, "  (no SaGraphicsBlock in the post-memory table)");
    return out;
  }
  // Address zero stands for no logo file, so no size is printed; LogoSummary prints the zero
  // address as a number instead.
  if (logo->logoData == 0)
    Line(out, "  logo file      not found");
  else
    Line(out, "  logo file      0x{:08X}, {} bytes", logo->logoData, logo->logoSize);
  Line(out, "  graphics data  0x{:08X}", logo->graphicsData);
  Line(out, "  image          {} x {} pixels", logo->width, logo->height);
  Line(out, "  BLT buffer     0x{:08X}, {} bytes", logo->blt, logo->bltSize);
  Line(out, "  conversion     {}", LogoConversionText(logo->conversion));
  return out;
}

std::string LogoSummary(const LogoReport& logo) {
  return fmt::format("{}, {} x {}, logo 0x{:08X} ({} bytes), BLT 0x{:08X} ({} bytes), graphics data 0x{:08X}",
                     LogoConversionKey(logo.conversion), logo.width, logo.height, logo.logoData, logo.logoSize,
                     logo.blt, logo.bltSize, logo.graphicsData);
}

}  // namespace platform
