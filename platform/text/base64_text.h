// Bytes as base64 (RFC 4648, with padding), for the data: URIs of the report pages.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string Base64(std::string_view bytes);

}  // namespace platform
