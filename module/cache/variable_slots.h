// The variable MTRRs as register slots: read from an image or the processor, turned into the
// memory map they describe, and refilled from a new MTRR list with as few slot changes as possible.
#pragma once

#include "module/cache/cache_range.h"
#include "module/cache/mtrr_capability.h"
#include "module/cache/mtrr_image.h"
#include "module/pi/efi_types.h"

// Capacity of the working range list: each of 32 slots can add two ranges to the single starting
// range, and the forced UC first megabyte one more.
inline constexpr UINTN WorkingRangeCapacity = 2 * MaxVariableMtrrs + 2;

// Pairs 0 .. count-1 from the image, or from MSRs 0x200 + 2i and 0x201 + 2i without one.
void ReadVariableMtrrs(const MtrrImage* image, UINTN count, VariableMtrrPair* pairs);

// Slot i from pair i; all 32 slots are written, an invalid pair or a slot past count has length 0.
void VariableMtrrsToRanges(const VariableMtrrPair* pairs, UINTN count, const AddressMasks& masks,
                           CacheRange* slots);

// Lays the slots onto the working list in precedence order: WB, then the types that are neither WB
// nor UC, then UC, so that where slots overlap the processor's winner decides.
[[nodiscard]] EFI_STATUS ApplyVariableMtrrs(const CacheRange* slots, UINTN count, CacheRange* ranges,
                                            UINTN* rangeCount);

// Keeps every slot that the new list also holds, empties the others, and puts the new entries
// into free slots in list order; modified[i] tells which slots changed. The new list is consumed
// and must hold at most count entries.
void MergeVariableMtrrs(CacheRange* slots, UINTN count, CacheRange* entries, UINTN entryCount, BOOLEAN* modified);
