// The HOB walk is fuzzed on its own: the PEI services it could reach are not there.
#include <cstdlib>

#include "module/core/pei_services.h"

EFI_STATUS CreateHob(uint16_t, uint16_t, void**) { return EFI_OUT_OF_RESOURCES; }
void* GetHobList() { std::abort(); }
