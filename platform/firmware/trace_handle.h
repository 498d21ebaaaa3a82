// The firmware module that publishes TraceHandleHob, and its writer: the way debug text leaves the
// module. The HOB's 148 data bytes are the handle and header that the module declares for both
// sides, with the writer in the header's word at 0x10. The module fixes the handle's header address
// up, may bump the counter, and calls the writer with (handle, segment program, message record).
//
// The writer turns each message back into its parts. It walks the segment program (kinds 1, 2
// and 4 take that many 8-, 16- or 32-bit units from the record, 0x10 takes the payload bytes
// whose address is in the record, 0xFF ends it; at most MaxSegments descriptors, every read inside
// the record), then reads the parts in the order the header word announces them: origin GUID
// (bits 16-23 all ones), counter (bit 7), length (bit 9, required), payload of exactly that
// length, nothing else. Anything else is rejected and recorded, and the writer answers
// EFI_INVALID_PARAMETER. So are a handle whose active flag is 0 and one whose header address
// was not fixed up: the handle is built before it is copied into the HOB, so until the module
// fixes it up, +0 still leads to the header as it was built.
// Left out: real trace-hub traffic; the payloads concatenated are the debug output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "module/pi/efi_types.h"
#include "module/pi/trace_handle.h"
#include "platform/pei/pei_core.h"

namespace platform {

struct TraceHandleSettings {
  uint32_t tag = 0;
  EFI_GUID origin{};
  uint32_t counter = 0;
  bool active = true;
};

struct TraceMessage {
  uint32_t header = 0;
  std::optional<EFI_GUID> origin;
  std::optional<uint32_t> counter;
  uint16_t length = 0;
  std::string payload;
};

struct TraceRejection {
  std::string reason;
};

// The module that creates TraceHandleHob. Inside it, ::TraceHandle names the handle record of the
// shared layout, TraceHandle this class.
class TraceHandle {
 public:
  static constexpr uint32_t MaxSegments = 16;
  // Extent of the message record: the last field the module fills is the payload address at 0x30.
  static constexpr uint32_t MessageRecordSize = sizeof(TraceMessageRecord);

  explicit TraceHandle(const TraceHandleSettings& settings = {});
  TraceHandle(const TraceHandle&) = delete;
  TraceHandle& operator=(const TraceHandle&) = delete;

  // Creates TraceHandleHob; EFI_OUT_OF_RESOURCES when the HOB list is full.
  [[nodiscard]] EFI_STATUS Publish(PeiCore& core);

  EFI_HOB_GUID_TYPE* Hob() const { return hob_; }
  // The handle inside the HOB, or nullptr before Publish.
  ::TraceHandle* Handle() const;
  TraceHeader* Header() const;
  uint32_t Counter() const;
  void SetActive(bool active);

  const std::vector<TraceMessage>& Messages() const { return messages_; }
  const std::vector<TraceRejection>& Rejections() const { return rejections_; }
  // The payloads in the order they came: the debug output.
  std::string Text() const;

 private:
  // Kept in the creator's bytes: a signature in the handle at 0x04 and in the header at 0x00, the
  // header's revision at 0x04, and at handle offset 0x20 the address of this object, which is how
  // the writer finds its way back from the handle it is called with.
  static constexpr uint32_t HandleSignature = 0x48435254;  // "TRCH"
  static constexpr uint32_t HeaderSignature = 0x52445248;  // "HRDR"
  static constexpr uint32_t HeaderRevision = 1;

  static EFI_STATUS EFIAPI Write(::TraceHandle* handle, const TraceSegment* program, const TraceMessageRecord* record);
  EFI_STATUS Accept(const ::TraceHandle& handle, const uint8_t* program, const uint8_t* record);
  EFI_STATUS Reject(std::string reason);

  TraceHandleSettings settings_;
  // The header as it was built before the handle went into the HOB.
  TraceHeader builtHeader_{};
  EFI_HOB_GUID_TYPE* hob_ = nullptr;
  std::vector<TraceMessage> messages_;
  std::vector<TraceRejection> rejections_;
};

}  // namespace platform
