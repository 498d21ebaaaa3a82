/*
 * Publishes a trace handle and header in one HOB and decodes the messages written through it.
 * Publish builds both and copies them into the HOB; the static Write then gets from the handle's
 * creator bytes back to the object, and Accept checks and decodes the call. Accept first copies
 * the record's pieces into segments, then matches them against what the header word announces. A
 * call that reaches Accept ends up either in messages_ or, with its reason, in rejections_.
 */
#include "platform/firmware/trace_handle.h"

#include <fmt/format.h>

#include <cstring>

#include "module/pi/guids.h"

namespace platform {

namespace {

// The three unit kinds have the unit's size in bytes as their value, which Accept relies on when
// it multiplies count by kind.
constexpr uint8_t KindBytes = TraceSegmentUnits8;
constexpr uint8_t KindWords = TraceSegmentUnits16;
constexpr uint8_t KindDwords = TraceSegmentUnits32;
constexpr uint8_t KindPayload = TraceSegmentPayload;
constexpr uint8_t KindEnd = TraceSegmentEnd;

constexpr uint32_t HeaderType = 0xF;
constexpr uint32_t StringMessageType = 2;
constexpr uint32_t HeaderCounterFollows = 1u << 7;
constexpr uint32_t HeaderLengthFollows = 1u << 9;
// A mask of eight bits that must all be set to announce an origin; a partial pattern does not
// count.
constexpr uint32_t HeaderOriginFollows = 0x00FF0000;

// Goes through memcpy because the creator fields are plain bytes, with no promise of alignment or
// type for the value kept there.
template <typename T>
void Store(uint8_t* bytes, T value) {
  std::memcpy(bytes, &value, sizeof(value));
}

template <typename T>
T Load(const uint8_t* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof(value));
  return value;
}

// Holds its own copy of the bytes, so the second pass of Accept no longer touches the record.
struct Segment {
  uint8_t kind = 0;
  uint16_t count = 0;
  std::vector<uint8_t> bytes;
};

}  // namespace

TraceHandle::TraceHandle(const TraceHandleSettings& settings) : settings_(settings) {
  Store(builtHeader_.CreatorData00, HeaderSignature);
  Store(builtHeader_.CreatorData00 + 4, HeaderRevision);
  builtHeader_.Writer = Write;
}

// The handle deliberately carries the address of builtHeader_, not of the copy in the HOB. Accept
// compares against the copy, so a message is taken only once that address has been changed to the
// HOB's header.
EFI_STATUS TraceHandle::Publish(PeiCore& core) {
  // Zero-filled first, so that bytes covered by neither the handle nor the header have a known
  // value.
  std::vector<uint8_t> data(TraceHandleHobDataSize, 0);
  ::TraceHandle handle{};
  handle.Header = &builtHeader_;
  Store(handle.CreatorData04, HandleSignature);
  handle.Tag = settings_.tag;
  handle.Origin = settings_.origin;
  handle.Counter = settings_.counter;
  // The object's own address goes into the HOB, so the object must stay where it is for as long as
  // the writer can be called; copying is deleted for the same reason.
  Store(handle.CreatorData20, this);
  handle.Active = settings_.active ? 1 : 0;
  std::memcpy(data.data(), &handle, sizeof(handle));
  std::memcpy(data.data() + TraceHandleHeaderOffset, &builtHeader_, sizeof(builtHeader_));

  hob_ = core.AddGuidHob(TraceHandleHobGuid, data);
  return hob_ == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

::TraceHandle* TraceHandle::Handle() const {
  return hob_ == nullptr ? nullptr : reinterpret_cast<::TraceHandle*>(GuidHobData(hob_));
}

TraceHeader* TraceHandle::Header() const {
  return hob_ == nullptr ? nullptr : reinterpret_cast<TraceHeader*>(GuidHobData(hob_) + TraceHandleHeaderOffset);
}

// After Publish the HOB's copy is the live one, since the module may change it there; the setting
// is only the starting value.
uint32_t TraceHandle::Counter() const { return hob_ == nullptr ? settings_.counter : Handle()->Counter; }

// Updates the setting as well as the HOB, so that a call before Publish still takes effect when
// the handle is built.
void TraceHandle::SetActive(bool active) {
  settings_.active = active;
  if (hob_ != nullptr) Handle()->Active = active ? 1 : 0;
}

std::string TraceHandle::Text() const {
  std::string text;
  for (const auto& message : messages_) text += message.payload;
  return text;
}

EFI_STATUS EFIAPI TraceHandle::Write(::TraceHandle* handle, const TraceSegment* program,
                                     const TraceMessageRecord* record) {
  // The signature is checked before the owner address is used. A failure here has no object to
  // record it in, so it only returns the status.
  if (handle == nullptr || Load<uint32_t>(handle->CreatorData04) != HandleSignature) return EFI_INVALID_PARAMETER;
  auto* owner = Load<TraceHandle*>(handle->CreatorData20);
  if (owner == nullptr) return EFI_INVALID_PARAMETER;
  return owner->Accept(*handle, reinterpret_cast<const uint8_t*>(program), reinterpret_cast<const uint8_t*>(record));
}

EFI_STATUS TraceHandle::Reject(std::string reason) {
  rejections_.push_back({std::move(reason)});
  return EFI_INVALID_PARAMETER;
}

// Works in two passes and appends to messages_ only at the very end, so a rejected call never
// leaves a partial message behind.
EFI_STATUS TraceHandle::Accept(const ::TraceHandle& handle, const uint8_t* program, const uint8_t* record) {
  // Before Publish, Handle() is null and every handle is refused here.
  if (&handle != Handle()) return Reject("a handle other than the one in TraceHandleHob");
  if (handle.Header != Header())
    return Reject(fmt::format("header address {:#010x} was not fixed up to the header in the HOB",
                              reinterpret_cast<uintptr_t>(handle.Header)));
  if (handle.Active == 0) return Reject("the handle is not active");
  if (program == nullptr || record == nullptr) return Reject("no segment program or message record");

  std::vector<Segment> segments;
  bool ended = false;
  for (uint32_t index = 0; index < MaxSegments && !ended; ++index) {
    // Each descriptor takes four bytes: kind, record offset, then a 16-bit count.
    const uint8_t* descriptor = program + 4 * index;
    const uint8_t kind = descriptor[0];
    const uint8_t offset = descriptor[1];
    uint16_t count;
    std::memcpy(&count, descriptor + 2, sizeof(count));
    switch (kind) {
      case KindEnd:
        ended = true;
        break;
      case KindBytes:
      case KindWords:
      case KindDwords: {
        // Four dwords give 4 * 4 = 16 bytes; at offset 4 they end at 20, which must not exceed the
        // record size. The sum is done in 32 bits, where the largest count, 65535 * 4, cannot
        // wrap.
        const uint32_t bytes = uint32_t{count} * kind;
        if (offset + bytes > MessageRecordSize)
          return Reject(fmt::format("segment {} reads {} bytes at record offset {:#x}, past the record", index,
                                    bytes, offset));
        segments.push_back({kind, count, std::vector<uint8_t>(record + offset, record + offset + bytes)});
        break;
      }
      case KindPayload: {
        // For this kind the offset locates a 4-byte address in the record, while count is the
        // length of the data at that address.
        if (offset + sizeof(uint32_t) > MessageRecordSize)
          return Reject(fmt::format("segment {} takes its payload address past the record", index));
        uint32_t address;
        std::memcpy(&address, record + offset, sizeof(address));
        // A null address passes with a count of 0, which yields an empty payload.
        if (address == 0 && count != 0) return Reject(fmt::format("segment {} has a null payload address", index));
        const auto* payload = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
        segments.push_back({kind, count, std::vector<uint8_t>(payload, payload + count)});
        break;
      }
      default:
        return Reject(fmt::format("segment {} has unknown kind {:#04x}", index, kind));
    }
  }
  // The end descriptor must itself be among the MaxSegments, leaving room for at most 15 data
  // segments.
  if (!ended) return Reject(fmt::format("the segment program does not end within {} descriptors", MaxSegments));

  TraceMessage message;
  std::memcpy(&message.header, record, sizeof(message.header));
  if ((message.header & HeaderType) != StringMessageType)
    return Reject(fmt::format("header {:#010x} is not a string message", message.header));

  size_t next = 0;
  // Consumes the next segment only if both kind and count match exactly; otherwise next stays put
  // and the caller rejects. Calling it in the announced order is what enforces the order of the
  // parts.
  auto take = [&](uint8_t kind, uint16_t count) -> const Segment* {
    if (next == segments.size() || segments[next].kind != kind || segments[next].count != count) return nullptr;
    return &segments[next++];
  };
  if ((message.header & HeaderOriginFollows) == HeaderOriginFollows) {
    const Segment* origin = take(KindDwords, 4);
    if (origin == nullptr) return Reject("the header announces an origin GUID but no 4-dword segment follows");
    EFI_GUID guid;
    std::memcpy(&guid, origin->bytes.data(), sizeof(guid));
    message.origin = guid;
  }
  if ((message.header & HeaderCounterFollows) != 0) {
    const Segment* counter = take(KindDwords, 1);
    if (counter == nullptr) return Reject("the header announces a counter but no 1-dword segment follows");
    uint32_t value;
    std::memcpy(&value, counter->bytes.data(), sizeof(value));
    message.counter = value;
  }
  if ((message.header & HeaderLengthFollows) == 0) return Reject("a string message without a length");
  const Segment* length = take(KindWords, 1);
  if (length == nullptr) return Reject("the header announces a length but no 1-word segment follows");
  std::memcpy(&message.length, length->bytes.data(), sizeof(message.length));
  // The payload segment's count must equal the length word read from the record: a length of 12
  // needs a payload segment of exactly 12 bytes.
  const Segment* payload = take(KindPayload, message.length);
  if (payload == nullptr) return Reject(fmt::format("no payload segment of the announced {} bytes", message.length));
  if (next != segments.size()) return Reject("segments follow the payload");

  message.payload.assign(payload->bytes.begin(), payload->bytes.end());
  messages_.push_back(std::move(message));
  return EFI_SUCCESS;
}

}  // namespace platform
