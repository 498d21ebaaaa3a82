// WriteTraceString against a handle in plain memory whose writer records what it is given: the
// header word, which optional parts the tag asks for, the counter hand-over and the exact program.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "module/debug/trace_handle.h"

namespace {

// Links a handle and header in ordinary memory to a writer that copies its arguments into one
// global, so each test can inspect exactly what WriteTraceString sent. The table varies the
// handle's tag and compares the header word, the descriptor program and the counter; the two
// single tests cover counter wrap-around and a length above 255. Since the global collects over
// calls, it has to be reset before each message that is to be examined.
struct WriterCall {
  TraceHandle* Handle = nullptr;
  std::vector<uint8_t> Program;  // descriptors up to and including the end descriptor
  TraceMessageRecord Record{};
  int Calls = 0;
};

// Global because the writer is a plain function pointer and cannot capture a test's state. Without
// a reset, Calls would go on counting and Program would grow with the next message.
WriterCall LastCall;

EFI_STATUS EFIAPI RecordingWriter(TraceHandle* handle, const TraceSegment* program, const TraceMessageRecord* record) {
  ++LastCall.Calls;
  LastCall.Handle = handle;
  const auto* bytes = reinterpret_cast<const uint8_t*>(program);
  // Descriptors are four bytes each. The bound keeps a program without an end descriptor from
  // sending the copy on through memory.
  for (UINTN i = 0; i < TraceProgramMaxSegments; ++i) {
    LastCall.Program.insert(LastCall.Program.end(), bytes + 4 * i, bytes + 4 * i + 4);
    // Tested after the copy, so the end descriptor is part of the recorded program.
    if (program[i].Kind == TraceSegmentEnd) break;
  }
  // Copies the structure only; Text inside it still points at the sender's buffer, which must be
  // alive when a test looks at it.
  std::memcpy(&LastCall.Record, record, sizeof(TraceMessageRecord));
  return EFI_DEVICE_ERROR;  // ignored by the sender
}

const EFI_GUID Origin = MakeGuid("8F1D2E3C-4B5A-6978-8695-A4B3C2D1E0F0");

struct TraceHandleMemory {
  TraceHandle Handle{};
  TraceHeader Header{};
};

struct TagCase {
  const char* Label;
  uint32_t Tag;
  // The tag masked with 0x00FFFF80, combined with the fixed bits 0x01000242. Tag 0xFFFFFFFF gives
  // 0x00FFFF80 | 0x01000242 = 0x01FFFFC2.
  uint32_t ExpectedHeaderWord;
  bool OriginSent;
  bool CounterSent;
};

void PrintTo(const TagCase& c, std::ostream* os) { *os << c.Label; }

constexpr uint8_t TextLength = 5;
// Sent with every message, behind any optional descriptors. Bytes 6 and 7 hold the text length,
// low byte first, and the last four bytes are the end descriptor.
const std::vector<uint8_t> LengthAndPayload = {0x02, 0x28, 0x01, 0x00, 0x10, 0x30, TextLength, 0x00, 0xFF, 0x00, 0x00, 0x00};
const std::vector<uint8_t> OriginDescriptor = {0x04, 0x04, 0x04, 0x00};
const std::vector<uint8_t> CounterDescriptor = {0x04, 0x14, 0x01, 0x00};

const TagCase TagCases[] = {
    // Bits 16-23 of 0x7F are not all ones: no origin.
    {"OriginBitsNotAllOnes", 0x007F0000, 0x017F0242, false, false},
    {"OriginBitsAllOnes", 0x00FF0000, 0x01FF0242, true, false},
    {"CounterBit", 0x00000080, 0x010002C2, false, true},
    // Only bits 7-23 of the tag reach the header word.
    {"BitsOutsideTemplateDropped", 0xFF00007F, 0x01000242, false, false},
    {"EveryBitSet", 0xFFFFFFFF, 0x01FFFFC2, true, true},
};

class WriteTraceStringTags : public testing::TestWithParam<TagCase> {
 protected:
  void SetUp() override {
    // Runs before each row, so neither the recorded call nor the counter carries over from the
    // previous one.
    LastCall = WriterCall{};
    memory.Handle.Header = &memory.Header;
    memory.Handle.Origin = Origin;
    memory.Handle.Counter = 41;
    memory.Handle.Active = 1;
    memory.Header.Writer = RecordingWriter;
  }
  TraceHandleMemory memory;
  const char text[TextLength + 1] = "hello";
};

TEST_P(WriteTraceStringTags, SendsWhatTheTagAsksFor) {
  const TagCase& c = GetParam();
  memory.Handle.Tag = c.Tag;

  WriteTraceString(&memory.Handle, text, TextLength);

  ASSERT_EQ(LastCall.Calls, 1);
  EXPECT_EQ(LastCall.Handle, &memory.Handle);
  EXPECT_EQ(LastCall.Record.HeaderWord, c.ExpectedHeaderWord);
  EXPECT_EQ(LastCall.Record.Length, TextLength);
  // Compares addresses, not characters: the text must be handed on in place, without a copy.
  EXPECT_EQ(LastCall.Record.Text, text);

  // The order is part of the check: origin, then counter, then length and payload, each optional
  // part only if the tag asks for it.
  std::vector<uint8_t> expected;
  if (c.OriginSent) expected.insert(expected.end(), OriginDescriptor.begin(), OriginDescriptor.end());
  if (c.CounterSent) expected.insert(expected.end(), CounterDescriptor.begin(), CounterDescriptor.end());
  expected.insert(expected.end(), LengthAndPayload.begin(), LengthAndPayload.end());
  EXPECT_EQ(LastCall.Program, expected);

  if (c.OriginSent) {
    EXPECT_EQ(std::memcmp(&LastCall.Record.Origin, &Origin, sizeof Origin), 0);
  }
  if (c.CounterSent) {
    // The record carries the old value and the handle is advanced afterwards; a message without
    // the counter must not use up a number.
    EXPECT_EQ(LastCall.Record.Counter, 41u);
    EXPECT_EQ(memory.Handle.Counter, 42u);
  } else {
    EXPECT_EQ(memory.Handle.Counter, 41u);
  }
  EXPECT_EQ(memory.Handle.Tag, c.Tag) << "the tag belongs to the handle's owner";
}

INSTANTIATE_TEST_SUITE_P(Tags, WriteTraceStringTags, testing::ValuesIn(TagCases),
                         [](const testing::TestParamInfo<TagCase>& info) { return std::string(info.param.Label); });

TEST(WriteTraceString, CounterAdvancesOncePerMessage) {
  LastCall = WriterCall{};
  TraceHandleMemory memory;
  memory.Handle.Header = &memory.Header;
  memory.Handle.Tag = 0x80;
  // The largest value: it is sent as it is, then wraps to 0, and the second message carries that
  // 0.
  memory.Handle.Counter = 0xFFFFFFFF;
  memory.Header.Writer = RecordingWriter;
  const char text[] = "ab";

  WriteTraceString(&memory.Handle, text, 2);
  EXPECT_EQ(LastCall.Record.Counter, 0xFFFFFFFFu);
  EXPECT_EQ(memory.Handle.Counter, 0u);
  LastCall = WriterCall{};
  WriteTraceString(&memory.Handle, text, 2);
  EXPECT_EQ(LastCall.Record.Counter, 0u);
  EXPECT_EQ(memory.Handle.Counter, 1u);
}

TEST(WriteTraceString, LengthAboveOneByteFillsBothCountFields) {
  LastCall = WriterCall{};
  TraceHandleMemory memory;
  memory.Handle.Header = &memory.Header;
  memory.Header.Writer = RecordingWriter;
  const std::string text(300, 'x');

  WriteTraceString(&memory.Handle, text.c_str(), 300);
  EXPECT_EQ(LastCall.Record.Length, 300);
  // 300 is 0x012C, so the two length bytes are 0x2C and 0x01. A length cut to one byte would show
  // as 0x2C, 0x00.
  const std::vector<uint8_t> expected = {0x02, 0x28, 0x01, 0x00, 0x10, 0x30, 0x2C, 0x01, 0xFF, 0x00, 0x00, 0x00};
  EXPECT_EQ(LastCall.Program, expected);
}

}  // namespace
