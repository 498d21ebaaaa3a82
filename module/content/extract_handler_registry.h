// Finding, or creating, the boot's one ExtractHandlerRegistry HOB.
#pragma once

#include "module/pi/extract_handler_registry.h"

// The registry with its table addresses made current; EFI_OUT_OF_RESOURCES (and null) when there
// is none and no HOB can be made for it.
EFI_STATUS FindExtractHandlerRegistry(ExtractHandlerRegistry** registry);
