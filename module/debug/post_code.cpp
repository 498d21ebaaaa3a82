#include "module/debug/post_code.h"

#include "module/core/hw_access.h"
#include "module/debug/debug_print.h"

uint32_t PostCode(uint32_t value) {
  // Port 0x80 decoders latch 16 bits; the debug line carries the whole value.
  PortOut16(PostCodePort, static_cast<uint16_t>(value & 0xFFFF));
  DebugPrint("POSTCODE=<%08x>\n", value);
  return value;
}
