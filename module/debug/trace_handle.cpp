#include "module/debug/trace_handle.h"

#include "module/core/pei_services.h"
#include "module/pi/guids.h"

namespace {

// Header word of a string message: type 2 in bits 0-3, 4 in bits 4-6, 1 in bits 24-29; the tag
// supplies bits 7-23.
constexpr uint32_t MessageTagMask = 0x00FFFF80;
constexpr uint32_t StringMessageBits = 0x01000042;
constexpr uint32_t OriginTagMask = 0x00FF0000;  // all ones: the message names its origin
constexpr uint32_t CounterTagBit = 1u << 7;
constexpr uint32_t LengthPresentBit = 1u << 9;

constexpr uint8_t RecordOffset(size_t offset) { return static_cast<uint8_t>(offset); }

constexpr TraceSegment OriginSegment{TraceSegmentUnits32, RecordOffset(offsetof(TraceMessageRecord, Origin)), 4};
constexpr TraceSegment CounterSegment{TraceSegmentUnits32, RecordOffset(offsetof(TraceMessageRecord, Counter)), 1};
constexpr TraceSegment LengthSegment{TraceSegmentUnits16, RecordOffset(offsetof(TraceMessageRecord, Length)), 1};
constexpr TraceSegment EndSegment{TraceSegmentEnd, 0, 0};

}  // namespace

TraceHandle* GetTraceHandle() {
  EFI_HOB_GUID_TYPE* hob = FindGuidHob(&TraceHandleHobGuid);
  if (hob == nullptr) return nullptr;
  auto* data = reinterpret_cast<uint8_t*>(hob) + GuidHobDataOffset;
  auto* handle = reinterpret_cast<TraceHandle*>(data);
  // The HOB list may have moved to permanent memory since the handle was made; the header is
  // found through the HOB as it is now.
  handle->Header = reinterpret_cast<TraceHeader*>(data + TraceHandleHeaderOffset);
  if (handle->Active == 0) return nullptr;
  return handle;
}

void WriteTraceString(TraceHandle* handle, const char* text, UINTN length) {
  TraceMessageRecord record;
  TraceSegment program[TraceProgramMaxSegments];
  UINTN segments = 0;

  uint32_t headerWord = (handle->Tag & MessageTagMask) | StringMessageBits;
  if ((headerWord & OriginTagMask) == OriginTagMask) {
    record.Origin = handle->Origin;
    program[segments++] = OriginSegment;
  }
  if ((headerWord & CounterTagBit) != 0) {
    record.Counter = handle->Counter;
    handle->Counter = handle->Counter + 1;
    program[segments++] = CounterSegment;
  }
  headerWord |= LengthPresentBit;
  record.Length = static_cast<uint16_t>(length);
  program[segments++] = LengthSegment;
  record.Text = text;
  program[segments++] = TraceSegment{TraceSegmentPayload, RecordOffset(offsetof(TraceMessageRecord, Text)),
                                     static_cast<uint16_t>(length)};
  program[segments++] = EndSegment;

  record.HeaderWord = headerWord;
  (void)handle->Header->Writer(handle, program, &record);
}
