// How the loader says what is wrong with an image: an InputError that names the file as the user
// gave it, and, for the image inside a firmware file, that the fault lies in its PE32 section, so
// that the offsets in the message are read against the right bytes.
#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "platform/board/input_error.h"

namespace platform {

struct Pe32Source {
  std::string fileName;
  bool inFirmwareFile = false;

  // What the image's bytes are: the end of the image's data is the end of the file, or of the
  // PE32 section that holds it.
  const char* Container() const { return inFirmwareFile ? "the PE32 section" : "the file"; }

  [[noreturn]] void Refuse(std::string_view cause) const {
    if (inFirmwareFile) throw InputError(fmt::format("{}: the image in its PE32 section: {}", fileName, cause));
    throw InputError(fmt::format("{}: {}", fileName, cause));
  }
};

}  // namespace platform
