// The trace handle that another firmware module publishes in TraceHandleHob, and the string message
// this module sends through it. The handle, its header and the writer belong to that module; this
// module only points the handle at its header, bumps the message counter and calls the writer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/pi/efi_types.h"

struct TraceSegment;

// Called with the handle, the segment program that describes the message, and the message record.
using TraceWriter = EFI_STATUS(EFIAPI*)(void* handle, const TraceSegment* program, void* record);

struct TraceHeader {
  uint8_t Reserved00[0x10];
  TraceWriter Writer;  // 0x10
  uint8_t Reserved14[0x20];
};
static_assert(offsetof(TraceHeader, Writer) == 0x10);
static_assert(sizeof(TraceHeader) == 52);

struct TraceHandle {
  TraceHeader* Header;  // 0x00
  uint32_t Reserved04;
  uint32_t Tag;         // 0x08: template of the message header word, bits 7-23
  EFI_GUID Origin;      // 0x0C
  uint32_t Counter;     // 0x1C
  uint8_t Reserved20[0x3C];
  uint32_t Active;      // 0x5C: 0 = must not be used
};
static_assert(offsetof(TraceHandle, Header) == 0x00);
static_assert(offsetof(TraceHandle, Tag) == 0x08);
static_assert(offsetof(TraceHandle, Origin) == 0x0C);
static_assert(offsetof(TraceHandle, Counter) == 0x1C);
static_assert(offsetof(TraceHandle, Active) == 0x5C);
static_assert(sizeof(TraceHandle) == 96);

// TraceHandleHob data: the handle, then its header.
inline constexpr UINTN TraceHandleHeaderOffset = 0x60;
inline constexpr UINTN TraceHandleHobDataSize = TraceHandleHeaderOffset + sizeof(TraceHeader);
static_assert(TraceHandleHobDataSize == 148);

// One string message. Only the fields the program names are written; the rest is left as the stack
// had it, the writer never reads it.
struct TraceMessageRecord {
  uint32_t HeaderWord;  // 0x00
  EFI_GUID Origin;      // 0x04
  uint32_t Counter;     // 0x14
  uint8_t Reserved18[0x10];
  uint16_t Length;      // 0x28
  uint8_t Reserved2A[6];
  const char* Text;     // 0x30
};
static_assert(offsetof(TraceMessageRecord, Origin) == 0x04);
static_assert(offsetof(TraceMessageRecord, Counter) == 0x14);
static_assert(offsetof(TraceMessageRecord, Length) == 0x28);
static_assert(offsetof(TraceMessageRecord, Text) == 0x30);

// One step of a segment program: what the writer takes from the record, in order.
struct TraceSegment {
  uint8_t Kind;
  uint8_t Offset;  // within the message record
  uint16_t Count;
};
static_assert(sizeof(TraceSegment) == 4);
static_assert(offsetof(TraceSegment, Count) == 2);

inline constexpr uint8_t TraceSegmentUnits8 = 0x01;
inline constexpr uint8_t TraceSegmentUnits16 = 0x02;
inline constexpr uint8_t TraceSegmentUnits32 = 0x04;
inline constexpr uint8_t TraceSegmentPayload = 0x10;  // the word at Offset is the address of Count bytes
inline constexpr uint8_t TraceSegmentEnd = 0xFF;

// Longest program a string message needs: origin, counter, length, payload, end.
inline constexpr UINTN TraceProgramMaxSegments = 5;

// The published handle with its header address fixed up, or null when there is none or it is
// inactive.
[[nodiscard]] void* GetTraceHandle();

// Sends length bytes (at least 1) of text as one string message. The writer's status is not looked
// at: debug output has nowhere to report its own failure.
void WriteTraceString(void* handle, const char* text, UINTN length);
