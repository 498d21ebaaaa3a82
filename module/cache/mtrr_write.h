// Copying an MTRR image to the processor; the caller holds the update window open around it.
#pragma once

#include "module/cache/mtrr_image.h"

void WriteFixedMtrrs(const MtrrImage* image);
// One pair per variable MTRR the processor reports (at most the 32 the image holds).
void WriteVariableMtrrs(const VariableMtrrPair* variable);
