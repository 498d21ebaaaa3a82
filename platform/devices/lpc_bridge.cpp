/*
 * Presents the ISA bridge's configuration space, with decode registers that software can program.
 * A constant table fixes offsets, widths and writable bits; the constructor lays the board's
 * device ID and earlier firmware's decode values over it, then puts the function on the bus.
 * Decodes() gathers the current contents back into the same structure, so a caller can compare
 * what was handed in with what software left.
 */
#include "platform/devices/lpc_bridge.h"

#include "platform/machine/machine.h"
#include "platform/machine/pci_standard_header.h"

namespace platform {

namespace {

// An ISA bridge (class 06 01 00), function 0 of a multi-function device.
constexpr PciHeaderIdentity LpcIdentity = {LpcBridge::VendorId, LpcBridge::DefaultDeviceId, 0x06010000,
                                           PciHeaderMultiFunction, 0x0200, PciCommandIoSpace | PciCommandMemorySpace,
                                           PciCommandIoSpace | PciCommandMemorySpace | PciCommandBusMaster};

constexpr PciRegister LpcOwnRegisters[] = {
    {LpcBridge::IoDecodeOffset, AccessWidth::Word, 0x0000, LpcIoDecodeWritable, "IOD"},
    {LpcBridge::DecodeEnablesOffset, AccessWidth::Word, 0x0000, LpcDecodeEnablesWritable, "IOE"},
    {LpcBridge::GenericRangeOffset + 0x0, AccessWidth::Dword, 0x00000000, LpcGenericRangeWritable, "LGIR1"},
    {LpcBridge::GenericRangeOffset + 0x4, AccessWidth::Dword, 0x00000000, LpcGenericRangeWritable, "LGIR2"},
    {LpcBridge::GenericRangeOffset + 0x8, AccessWidth::Dword, 0x00000000, LpcGenericRangeWritable, "LGIR3"},
    {LpcBridge::GenericRangeOffset + 0xC, AccessWidth::Dword, 0x00000000, LpcGenericRangeWritable, "LGIR4"},
};

constexpr auto LpcConfigRegisters = WithStandardHeader(LpcIdentity, LpcOwnRegisters);

// Indexes 0 to 3 give 0x84, 0x88, 0x8C and 0x90, the same offsets as the LGIR rows of the table.
uint16_t GenericRangeAt(unsigned index) { return static_cast<uint16_t>(LpcBridge::GenericRangeOffset + 4 * index); }

}  // namespace

LpcBridge::LpcBridge(Machine& machine, uint16_t deviceId, const LpcDecodeValues& decodes)
    : machine_(machine), function_("LPC bridge 0:31:0", LpcConfigRegisters) {
  // Replaces the default ID that the constant header carries, so one table serves boards with
  // different PCHs.
  function_.SetResetValue(PciDeviceIdOffset, deviceId);
  // Earlier firmware's programming stands in for the reset value; reserved bits stay 0.
  function_.SetResetValue(IoDecodeOffset, decodes.ioDecode & LpcIoDecodeWritable);
  // The mask matters because a reset value comes from the host, not through a software write:
  // 0xFFFF is stored as 0x3F0F.
  function_.SetResetValue(DecodeEnablesOffset, decodes.decodeEnables & LpcDecodeEnablesWritable);
  for (unsigned i = 0; i < LpcGenericRangeCount; ++i)
    function_.SetResetValue(GenericRangeAt(i), decodes.genericRanges[i] & LpcGenericRangeWritable);
  machine_.Pci().Attach(Location, function_);
}

LpcBridge::~LpcBridge() {
  if (machine_.Pci().Find(Location) == &function_) machine_.Pci().Detach(Location);
}

LpcDecodeValues LpcBridge::Decodes() const {
  LpcDecodeValues values;
  // Peek returns a dword-sized value; a word register fits in 16 bits, so the cast loses nothing.
  values.ioDecode = static_cast<uint16_t>(function_.Peek(IoDecodeOffset, AccessWidth::Word));
  values.decodeEnables = static_cast<uint16_t>(function_.Peek(DecodeEnablesOffset, AccessWidth::Word));
  for (unsigned i = 0; i < LpcGenericRangeCount; ++i)
    values.genericRanges[i] = function_.Peek(GenericRangeAt(i), AccessWidth::Dword);
  return values;
}

}  // namespace platform
