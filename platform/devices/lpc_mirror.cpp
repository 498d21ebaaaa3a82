/*
 * Keeps a second, independent set of the LPC decode registers and answers for it in two ways.
 * Window accesses go straight to the register block with the caller's offset and width.
 * Private-control messages carry no width, so they are first matched to a table row, which
 * supplies it. Both paths end in the same block, so a value written by one is seen by the other
 * and by Decodes().
 */
#include "platform/devices/lpc_mirror.h"

#include "platform/machine/machine.h"

namespace platform {

namespace {

// The writable masks are shared with the bridge at 0:31:0, so the two copies keep the same bits of
// a given value.
constexpr MmioRegister MirrorRegisters[] = {
    {LpcMirror::GenericRangeOffset + 0x0, AccessWidth::Dword, 0x00000000, LpcGenericRangeWritable, "LPCLGIR1"},
    {LpcMirror::GenericRangeOffset + 0x4, AccessWidth::Dword, 0x00000000, LpcGenericRangeWritable, "LPCLGIR2"},
    {LpcMirror::GenericRangeOffset + 0x8, AccessWidth::Dword, 0x00000000, LpcGenericRangeWritable, "LPCLGIR3"},
    {LpcMirror::GenericRangeOffset + 0xC, AccessWidth::Dword, 0x00000000, LpcGenericRangeWritable, "LPCLGIR4"},
    {LpcMirror::IoDecodeOffset, AccessWidth::Word, 0x0000, LpcIoDecodeWritable, "LPCIOD"},
    {LpcMirror::DecodeEnablesOffset, AccessWidth::Word, 0x0000, LpcDecodeEnablesWritable, "LPCIOE"},
};

uint32_t GenericRangeAt(unsigned index) { return LpcMirror::GenericRangeOffset + 4 * index; }

// The register a message addresses: only offsets where a register starts.
const MmioRegister* MessageRegister(uint64_t offset) {
  // The match is exact: 0x2730 finds LPCLGIR1, while 0x2732, inside that same register, finds
  // nothing.
  for (const MmioRegister& reg : MirrorRegisters)
    if (reg.offset == offset) return &reg;
  return nullptr;
}

}  // namespace

LpcMirror::LpcMirror(Machine& machine, const LpcDecodeValues& decodes)
    : registers_("LPC decode mirror (port 0x88)", MirrorRegisters, machine.GuestErrors()) {
  // Reserved bits are cleared here as in the bridge, so equal board settings give equal Decodes()
  // results on both sides.
  registers_.Set(IoDecodeOffset, decodes.ioDecode & LpcIoDecodeWritable);
  registers_.Set(DecodeEnablesOffset, decodes.decodeEnables & LpcDecodeEnablesWritable);
  for (unsigned i = 0; i < LpcGenericRangeCount; ++i)
    registers_.Set(GenericRangeAt(i), decodes.genericRanges[i] & LpcGenericRangeWritable);
}

LpcDecodeValues LpcMirror::Decodes() const {
  LpcDecodeValues values;
  values.ioDecode = static_cast<uint16_t>(registers_.Get(IoDecodeOffset));
  values.decodeEnables = static_cast<uint16_t>(registers_.Get(DecodeEnablesOffset));
  for (unsigned i = 0; i < LpcGenericRangeCount; ++i) values.genericRanges[i] = registers_.Get(GenericRangeAt(i));
  return values;
}

uint32_t LpcMirror::WindowRead(uint16_t offset, AccessWidth width) { return registers_.Read(offset, width); }

void LpcMirror::WindowWrite(uint16_t offset, AccessWidth width, uint32_t value) {
  registers_.Write(offset, width, value);
}

SidebandResponse LpcMirror::PrivateControlRead(uint64_t offset, uint32_t& data) {
  const MmioRegister* reg = MessageRegister(offset);
  // On this path data is left as the caller had it; the response alone tells that no register was
  // read.
  if (reg == nullptr) return SidebandResponse::Unsuccessful;
  data = registers_.Read(reg->offset, reg->width);
  return SidebandResponse::Successful;
}

SidebandResponse LpcMirror::PrivateControlWrite(uint64_t offset, uint32_t data) {
  const MmioRegister* reg = MessageRegister(offset);
  if (reg == nullptr) return SidebandResponse::Unsuccessful;
  // A message carries 32 bits even for a 16-bit register, so the upper half is cut off first:
  // 0xABCD1234 sent to 0x2770 is written as 0x1234.
  registers_.Write(reg->offset, reg->width, data & static_cast<uint32_t>(AllOnes(reg->width)));
  return SidebandResponse::Successful;
}

}  // namespace platform
