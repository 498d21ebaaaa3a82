/*
 * Decodes the logo fields from the policy and, for a converted logo whose whole buffer lies in
 * permanent memory, adds a copy of the pixels; otherwise the decoded report is returned as it is.
 */
#include "platform/report/capture/logo_capture.h"

#include "platform/pei/memory_arena.h"

namespace platform {

std::optional<LogoReport> CaptureLogoReport(const PolicyReport& policy, const MemoryArena& memory) {
  std::optional<LogoReport> logo = DecodeLogo(policy);
  if (!logo || logo->conversion != LogoConversion::Converted) return logo;
  const uint64_t start = logo->blt;
  if (start >= memory.Bottom() && start + logo->bltSize <= memory.Top()) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(start));
    logo->pixels.assign(bytes, bytes + logo->bltSize);
  }
  return logo;
}

}  // namespace platform
