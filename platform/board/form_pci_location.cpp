/*
 * Splits a location at its colon and dot and passes each piece to FormNumber with that field's
 * bound.
 */
#include "platform/board/form_pci_location.h"

#include <fmt/format.h>

#include <string>

#include "platform/board/input_error.h"

namespace platform {

FormPciNumbers FormPciLocation(std::string_view text, const FormPciLimits& limits) {
  constexpr auto npos = std::string_view::npos;
  const auto colon = text.find(':');
  // Searched from the colon on, so that a dot before it cannot end the device number.
  const auto dot = text.find('.', colon == npos ? 0 : colon);
  const std::string note = fmt::format("(expected {})", limits.form);
  if (colon == npos || dot == npos) throw InputError(fmt::format("location '{}' is not B:D.F {}", text, note));
  // For "0:31.2" the pieces are "0", "31" and "2". The casts lose nothing as long as the form's
  // limits stay within 0xFF.
  return {static_cast<uint8_t>(FormNumber(text.substr(0, colon), "bus", 0xFF, note, limits.bound)),
          static_cast<uint8_t>(FormNumber(text.substr(colon + 1, dot - colon - 1), "device", limits.deviceMax, note,
                                          limits.bound)),
          static_cast<uint8_t>(FormNumber(text.substr(dot + 1), "function", limits.functionMax, note, limits.bound))};
}

}  // namespace platform
