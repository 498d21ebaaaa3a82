// TraceHandleHob as it is published, and its writer's decoding of messages.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "module/pi/guids.h"
#include "platform/firmware/trace_handle.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace platform {
namespace {

// Checks the trace handle HOB and the writer reached through it. A test message has two halves: a
// record holding the fields, and a program of segments telling the writer which bytes of the
// record, or which text, to take in turn. The fixture publishes the handle and points its Header
// into the HOB, after which Send passes messages to the writer. Accepted ones appear in Messages
// and Text, refused ones in Rejections.
constexpr EFI_GUID Origin = MakeGuid("0123ABCD-4567-89EF-0011-223344556677");

// One message as the module lays it out: a record and a segment program.
struct Message {
  alignas(TraceMessageRecord) uint8_t record[TraceHandle::MessageRecordSize] = {};
  // Room for 20 segments of 4 bytes. Add does not check the limit, so callers must stay within it.
  alignas(TraceSegment) uint8_t program[4 * 20] = {};
  size_t descriptors = 0;
  std::string text;

  const TraceSegment* Program() const { return reinterpret_cast<const TraceSegment*>(program); }
  const TraceMessageRecord* Record() const { return reinterpret_cast<const TraceMessageRecord*>(record); }

  // Appends one 4-byte segment: kind, record offset, then a 16-bit count. Kinds 1, 2 and 4 are
  // element sizes in bytes, 0x10 takes text through an address held in the record, and 0xFF ends
  // the program.
  void Add(uint8_t kind, uint8_t offset, uint16_t count) {
    uint8_t* d = program + 4 * descriptors++;
    d[0] = kind;
    d[1] = offset;
    std::memcpy(d + 2, &count, 2);
  }
  template <typename T>
  void Put(size_t offset, T value) {
    std::memcpy(record + offset, &value, sizeof(value));
  }

  // header: the full header word; the parts it announces are added in order.
  static Message For(uint32_t header, const std::string& text, uint32_t counter = 0) {
    Message m;
    m.text = text;
    m.Put<uint32_t>(0, header);
    // The origin is added only if all eight bits are set. It is sent as four 4-byte elements,
    // which make up the 16 bytes of the GUID.
    if ((header & 0x00FF0000) == 0x00FF0000) {
      m.Put(0x04, Origin);
      m.Add(4, 0x04, 4);
    }
    if ((header & 0x80) != 0) {
      m.Put<uint32_t>(0x14, counter);
      m.Add(4, 0x14, 1);
    }
    m.Put<uint16_t>(0x28, static_cast<uint16_t>(text.size()));
    m.Add(2, 0x28, 1);
    m.Put<uint32_t>(0x30, 0);  // set by Send: the text lives in this object
    m.Add(0x10, 0x30, static_cast<uint16_t>(text.size()));
    m.Add(0xFF, 0, 0);
    return m;
  }
};

// Bit 0x200 announces the 16-bit text length, and the low digit 2 marks a string message; the
// malformed cases below take each of them away.
constexpr uint32_t PlainHeader = 0x01000042 | 0x200;

class FirmwareTraceHandleTest : public ::testing::Test {
 protected:
  FirmwareTraceHandleTest() : core(machine), trace(Settings()) {
    EXPECT_EQ(trace.Publish(core), EFI_SUCCESS);
    handle = trace.Handle();
    // What the module's fix-up does before the first message.
    handle->Header = reinterpret_cast<TraceHeader*>(reinterpret_cast<uint8_t*>(handle) + 0x60);
  }
  static TraceHandleSettings Settings() {
    TraceHandleSettings settings;
    settings.tag = 0x00FFFF80;
    settings.origin = Origin;
    settings.counter = 41;
    return settings;
  }
  EFI_STATUS Send(Message& m) {
    // The address is filled in only now because copying or moving a Message can move its text. The
    // record has 4 bytes for it, so the text must lie at a 32-bit address.
    m.Put<uint32_t>(0x30, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m.text.data())));
    return handle->Header->Writer(handle, m.Program(), m.Record());
  }

  Machine machine;
  PeiCore core;
  TraceHandle trace;
  ::TraceHandle* handle = nullptr;
};

TEST_F(FirmwareTraceHandleTest, HobCarriesTheHandleAndTheHeader) {
  const EFI_HOB_GUID_TYPE* hob = core.FindGuidHob(TraceHandleHobGuid);
  ASSERT_EQ(hob, trace.Hob());
  EXPECT_EQ(hob->Header.HobLength, 24 + 152);  // 148 data bytes, rounded to 8 by the core
  const uint8_t* data = GuidHobData(hob);
  uint32_t word;
  std::memcpy(&word, data + 0x08, 4);
  EXPECT_EQ(word, 0x00FFFF80u);
  EXPECT_EQ(std::memcmp(data + 0x0C, &Origin, 16), 0);
  std::memcpy(&word, data + 0x1C, 4);
  EXPECT_EQ(word, 41u);
  std::memcpy(&word, data + 0x5C, 4);
  EXPECT_EQ(word, 1u);
  std::memcpy(&word, data + 0x60 + 0x10, 4);
  EXPECT_NE(word, 0u);
  // SetActive changes the published HOB in place: the same data pointer shows the new state.
  trace.SetActive(false);
  std::memcpy(&word, data + 0x5C, 4);
  EXPECT_EQ(word, 0u);
}

TEST_F(FirmwareTraceHandleTest, MessagesComeBackInTheirParts) {
  Message plain = Message::For(PlainHeader, "POSTCODE=<00009600>\r\n");
  // Adds the origin bits 0x00FF0000 and the counter bit 0x80, so this message carries both
  // optional parts.
  Message full = Message::For(PlainHeader | 0x00FF0080, "abc", 41);
  ASSERT_EQ(Send(plain), EFI_SUCCESS);
  ASSERT_EQ(Send(full), EFI_SUCCESS);
  ASSERT_EQ(trace.Messages().size(), 2u);

  const TraceMessage& first = trace.Messages()[0];
  EXPECT_EQ(first.header, PlainHeader);
  EXPECT_FALSE(first.origin.has_value());
  EXPECT_FALSE(first.counter.has_value());
  // 9 characters for "POSTCODE=", 10 for the bracketed number and 2 for the line end.
  EXPECT_EQ(first.length, 21u);
  EXPECT_EQ(first.payload, "POSTCODE=<00009600>\r\n");

  const TraceMessage& second = trace.Messages()[1];
  ASSERT_TRUE(second.origin.has_value());
  EXPECT_TRUE(SameGuid(*second.origin, Origin));
  EXPECT_EQ(second.counter, 41u);
  // Payloads are joined in the order sent, with nothing put between them.
  EXPECT_EQ(trace.Text(), "POSTCODE=<00009600>\r\nabc");
  EXPECT_TRUE(trace.Rejections().empty());
}

struct Malformation {
  const char* what;
  std::function<void(Message&, ::TraceHandle&)> spoil;
};

TEST_F(FirmwareTraceHandleTest, MalformedMessagesAreRejectedAndRecorded) {
  // Without origin or counter, segment 0 is the length, segment 1 the text and segment 2 the end.
  // The byte indexes below are 4 * segment plus the field: 0 for the kind, 1 for the offset, 2 for
  // the count.
  const Malformation cases[] = {
      {"unknown kind", [](Message& m, ::TraceHandle&) { m.program[0] = 3; }},
      {"no end", [](Message& m, ::TraceHandle&) {
         // Starts the program over and writes 17 one-byte segments, which also overwrite the end
         // marker.
         m.descriptors = 0;
         for (int i = 0; i < 17; ++i) m.Add(1, 0, 1);
       }},
      {"read past the record", [](Message& m, ::TraceHandle&) { m.program[4 * 0 + 1] = 0x33; }},
      {"payload shorter than the length", [](Message& m, ::TraceHandle&) { m.program[4 * 1 + 2] = 2; }},
      {"no length announced", [](Message& m, ::TraceHandle&) { m.Put<uint32_t>(0, 0x01000042); }},
      {"origin announced but not sent", [](Message& m, ::TraceHandle&) { m.Put<uint32_t>(0, PlainHeader | 0x00FF0000); }},
      {"counter announced but not sent", [](Message& m, ::TraceHandle&) { m.Put<uint32_t>(0, PlainHeader | 0x80); }},
      {"not a string message", [](Message& m, ::TraceHandle&) { m.Put<uint32_t>(0, PlainHeader & ~0xFu); }},
      {"segment after the payload", [](Message& m, ::TraceHandle&) {
         // Goes back to the end marker's place, puts another segment there and ends the program
         // after it.
         m.descriptors = 2;
         m.Add(1, 0, 1);
         m.Add(0xFF, 0, 0);
       }},
      {"inactive handle", [](Message&, ::TraceHandle& h) { h.Active = 0; }},
  };
  size_t rejected = 0;
  for (const auto& c : cases) {
    Message m = Message::For(PlainHeader, "text");
    ::TraceHandle saved = *handle;
    c.spoil(m, *handle);
    EXPECT_EQ(Send(m), EFI_INVALID_PARAMETER) << c.what;
    // Each case must add exactly one rejection.
    EXPECT_EQ(trace.Rejections().size(), ++rejected) << c.what;
    *handle = saved;
  }
  EXPECT_TRUE(trace.Messages().empty());
  // A good message after all the bad ones shows that a rejection leaves nothing behind that
  // disturbs the next message.
  Message good = Message::For(PlainHeader, "ok");
  EXPECT_EQ(Send(good), EFI_SUCCESS);
  EXPECT_EQ(trace.Text(), "ok");
}

TEST(FirmwareTraceHandle, HandleNotFixedUpStillReachesTheWriterWhichRejectsIt) {
  Machine machine;
  PeiCore core(machine);
  TraceHandle trace;
  ASSERT_EQ(trace.Publish(core), EFI_SUCCESS);
  ::TraceHandle* handle = trace.Handle();
  EXPECT_NE(reinterpret_cast<uint8_t*>(handle->Header), reinterpret_cast<uint8_t*>(handle) + 0x60);

  Message m = Message::For(PlainHeader, "lost");
  // Does by hand what the fixture's Send does, so that the missing fix-up is the reason for the
  // rejection.
  m.Put<uint32_t>(0x30, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m.text.data())));
  EXPECT_EQ(handle->Header->Writer(handle, m.Program(), m.Record()), EFI_INVALID_PARAMETER);
  ASSERT_EQ(trace.Rejections().size(), 1u);
  EXPECT_NE(trace.Rejections()[0].reason.find("fixed up"), std::string::npos);
}

TEST(FirmwareTraceHandle, FullHobListIsReported) {
  Machine machine;
  PeiCoreSettings settings;
  // 0x80 is 128 bytes, less than the 24 + 152 = 176 that the HOB needs.
  settings.hobListSize = 0x80;
  PeiCore core(machine, settings);
  TraceHandle trace;
  EXPECT_EQ(trace.Publish(core), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(trace.Handle(), nullptr);
}

}  // namespace
}  // namespace platform
