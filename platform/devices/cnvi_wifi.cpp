#include "platform/devices/cnvi_wifi.h"

#include "platform/machine/machine.h"
#include "platform/machine/pci_standard_header.h"

namespace platform {

namespace {

// A network controller of the "other" subclass (class 02 80 00), one function of device 20.
constexpr PciHeaderIdentity CnviIdentity = {CnviWifi::VendorId, CnviWifi::DeviceId, 0x02800000,
                                            PciHeaderMultiFunction, 0x0010};

constexpr auto CnviConfigRegisters = StandardHeader(CnviIdentity);

}  // namespace

CnviWifi::CnviWifi(Machine& machine) : machine_(machine), function_("CNVi wireless 0:20:3", CnviConfigRegisters) {
  machine_.Pci().Attach(Location, function_);
}

CnviWifi::~CnviWifi() {
  if (machine_.Pci().Find(Location) == &function_) machine_.Pci().Detach(Location);
}

}  // namespace platform
