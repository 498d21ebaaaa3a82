#include "module/cache/mtrr_update.h"

#include "module/cache/mtrr_registers.h"
#include "module/core/hw_access.h"

namespace {

constexpr uint32_t Cr0CacheDisable = 1u << 30;
constexpr uint32_t Cr0NotWriteThrough = 1u << 29;
constexpr uint32_t Cr4PageGlobalEnable = 1u << 7;

}  // namespace

void BeginMtrrUpdate(CacheControlState* state) {
  state->InterruptState = (ReadEflags() & EflagsInterruptEnable) != 0 ? 1 : 0;
  DisableInterrupts();
  // No-fill cache mode, then flush: nothing cached under the old types survives the change.
  WriteCr0((ReadCr0() | Cr0CacheDisable) & ~Cr0NotWriteThrough);
  WriteBackInvalidateCaches();
  // Global pages would survive the CR3 reload; clearing PGE flushes them with it.
  state->Cr4 = ReadCr4();
  WriteCr4(state->Cr4 & ~Cr4PageGlobalEnable);
  WriteCr3(ReadCr3());
  WriteMsr(MtrrDefaultTypeMsr, ReadMsr(MtrrDefaultTypeMsr) & ~MtrrDefaultEnable);
}

void EndMtrrUpdate(const CacheControlState* state) {
  WriteCr3(ReadCr3());
  WriteBackInvalidateCaches();
  WriteCr0(ReadCr0() & ~(Cr0CacheDisable | Cr0NotWriteThrough));
  WriteCr4(state->Cr4);
  if (state->InterruptState != 0) {
    EnableInterrupts();
  } else {
    DisableInterrupts();
  }
}

void EndMtrrUpdateAndEnable(const CacheControlState* state) {
  WriteMsr(MtrrDefaultTypeMsr, ReadMsr(MtrrDefaultTypeMsr) | MtrrDefaultFixedEnable | MtrrDefaultEnable);
  EndMtrrUpdate(state);
}
