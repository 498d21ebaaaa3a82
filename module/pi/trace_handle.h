// TraceHandleHob: the trace handle that another firmware module publishes, and the string message
// sent through its writer. The HOB's data is the 96-byte handle followed by its 52-byte header. The
// fields named here are the ones both sides rely on; the creator's bytes are its own (its writer
// may keep whatever it needs there), the sender never reads or writes them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/pi/efi_types.h"

// One step of a segment program: what the writer takes from the message record, in order.
struct TraceSegment {
  uint8_t Kind;
  uint8_t Offset;  // within the message record
  uint16_t Count;
};
static_assert(sizeof(TraceSegment) == 4);
static_assert(offsetof(TraceSegment, Offset) == 1);
static_assert(offsetof(TraceSegment, Count) == 2);

// Kinds 1, 2 and 4 take Count units of that many bytes from the record at Offset.
inline constexpr uint8_t TraceSegmentUnits8 = 0x01;
inline constexpr uint8_t TraceSegmentUnits16 = 0x02;
inline constexpr uint8_t TraceSegmentUnits32 = 0x04;
inline constexpr uint8_t TraceSegmentPayload = 0x10;  // the word at Offset is the address of Count bytes
inline constexpr uint8_t TraceSegmentEnd = 0xFF;

// One string message. The sender fills only the fields its program names; the writer reads
// nothing else, so the rest may hold whatever the sender's stack had.
struct TraceMessageRecord {
  uint32_t HeaderWord;  // 0x00
  EFI_GUID Origin;      // 0x04
  uint32_t Counter;     // 0x14
  uint8_t Unused18[0x10];
  uint16_t Length;      // 0x28
  uint8_t Unused2A[6];
  const char* Text;     // 0x30
};
static_assert(offsetof(TraceMessageRecord, HeaderWord) == 0x00);
static_assert(offsetof(TraceMessageRecord, Origin) == 0x04);
static_assert(offsetof(TraceMessageRecord, Counter) == 0x14);
static_assert(offsetof(TraceMessageRecord, Length) == 0x28);
static_assert(offsetof(TraceMessageRecord, Text) == 0x30);
static_assert(sizeof(TraceMessageRecord) == 0x34);

struct TraceHandle;

// The writer of the handle's creator: called with the handle, the segment program that describes
// the message and the message record.
using TraceWriter = EFI_STATUS(EFIAPI*)(TraceHandle* handle, const TraceSegment* program,
                                        const TraceMessageRecord* record);

struct TraceHeader {
  uint8_t CreatorData00[0x10];
  TraceWriter Writer;  // 0x10
  uint8_t CreatorData14[0x20];
};
static_assert(offsetof(TraceHeader, Writer) == 0x10);
static_assert(sizeof(TraceHeader) == 52);

struct TraceHandle {
  TraceHeader* Header;  // 0x00: rewritten by the sender to the header inside the HOB
  uint8_t CreatorData04[4];
  uint32_t Tag;         // 0x08: template of the message header word, bits 7-23
  EFI_GUID Origin;      // 0x0C: sent when tag bits 16-23 are all ones
  uint32_t Counter;     // 0x1C: sent and advanced when tag bit 7 is set
  uint8_t CreatorData20[0x3C];
  uint32_t Active;      // 0x5C: 0 = the handle must not be used
};
static_assert(offsetof(TraceHandle, Header) == 0x00);
static_assert(offsetof(TraceHandle, Tag) == 0x08);
static_assert(offsetof(TraceHandle, Origin) == 0x0C);
static_assert(offsetof(TraceHandle, Counter) == 0x1C);
static_assert(offsetof(TraceHandle, CreatorData20) == 0x20);
static_assert(offsetof(TraceHandle, Active) == 0x5C);
static_assert(sizeof(TraceHandle) == 96);

// TraceHandleHob data: the handle, then its header.
inline constexpr UINTN TraceHandleHeaderOffset = 0x60;
inline constexpr UINTN TraceHandleHobDataSize = TraceHandleHeaderOffset + sizeof(TraceHeader);
static_assert(sizeof(TraceHandle) == TraceHandleHeaderOffset);
static_assert(TraceHandleHobDataSize == 148);
