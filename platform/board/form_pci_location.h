// The PCI locations of the board forms, "B:D.F" with decimal or 0x-hex numbers, refused with an
// InputError that names the form the location belongs to.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/board/form_number.h"

namespace platform {

// The numbers as written, each within its form's bound: a form that describes raw table bytes
// (a subsystem-ID table, the PCI interrupt data file) takes device and function numbers that no
// real function has.
struct FormPciNumbers {
  uint8_t bus, device, function;
};

// What a form takes: its bounds for device and function (the bus is always a byte), how its
// refusals word them, and the whole form, which every refusal names as "(expected FORM)".
struct FormPciLimits {
  std::string_view form;
  uint64_t deviceMax = 31;
  uint64_t functionMax = 7;
  FormBound bound = FormBound::Hex;
};

// A refusal reads "location 'TEXT' is not B:D.F (expected FORM)", or that of FormNumber for the
// bus, device or function.
FormPciNumbers FormPciLocation(std::string_view text, const FormPciLimits& limits);

}  // namespace platform
