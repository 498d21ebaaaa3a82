// PostCode and DebugPrint end to end: port 0x80 on the simulated chipset, the text through the
// trace handle that the platform's trace module publishes, and the cases where text is dropped.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "module/debug/debug_print.h"
#include "module/debug/format_text.h"
#include "module/debug/post_code.h"
#include "platform/devices/chipset.h"
#include "platform/firmware/trace_handle.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace {

using platform::AccessWidth;
using platform::PostCodeWrite;

// The machine comes first because chipset, core and scope are built on it. The trace handle is
// optional and starts empty, so each test decides whether and with which settings it is published.
class DebugOutputTest : public testing::Test {
 protected:
  // Has to run before the first print whose text a test wants to see. It creates the handle and
  // hands it to the core, where the printing code finds it.
  void Publish(const platform::TraceHandleSettings& settings = {}) {
    trace.emplace(settings);
    ASSERT_EQ(trace->Publish(core), EFI_SUCCESS);
  }
  std::vector<uint32_t> PortValues() const { return chipset.postCodes->Values(); }

  platform::Machine machine;
  platform::Chipset chipset = platform::InstallChipset(machine);
  platform::PeiCore core{machine};
  std::optional<platform::TraceHandle> trace;
  platform::ActiveMachineScope scope{machine};
};

struct PostCodeCase {
  uint32_t Value;
  uint32_t PortValue;
  const char* Text;
};

class PostCodeCases : public DebugOutputTest, public testing::WithParamInterface<PostCodeCase> {};

// One call has two outputs of different width: a 16-bit write to the port, which drops the upper
// half, and a text line with all eight hex digits. The value is returned whole.
TEST_P(PostCodeCases, PortGetsLowHalfAndTextGetsWholeValue) {
  const PostCodeCase& c = GetParam();
  Publish();

  EXPECT_EQ(PostCode(c.Value), c.Value);

  ASSERT_EQ(chipset.postCodes->Writes().size(), 1u);
  EXPECT_EQ(chipset.postCodes->Writes()[0].value, c.PortValue);
  EXPECT_EQ(chipset.postCodes->Writes()[0].width, AccessWidth::Word);
  EXPECT_TRUE(trace->Rejections().empty()) << trace->Rejections().front().reason;
  ASSERT_EQ(trace->Messages().size(), 1u);
  EXPECT_EQ(trace->Messages()[0].payload, c.Text);
  EXPECT_EQ(trace->Messages()[0].length, std::string(c.Text).size());
}

// The first two values fit 16 bits and look the same in both outputs. 0x12345678 tells them apart:
// the port gets 0x5678 and the text keeps the upper half.
INSTANTIATE_TEST_SUITE_P(Codes, PostCodeCases,
                         testing::Values(PostCodeCase{0x9600, 0x9600, "POSTCODE=<00009600>\r\n"},
                                         PostCodeCase{0x967F, 0x967F, "POSTCODE=<0000967F>\r\n"},
                                         PostCodeCase{0x12345678, 0x5678, "POSTCODE=<12345678>\r\n"}));

TEST_F(DebugOutputTest, EveryPrintIsOneMessage) {
  Publish();
  // %a takes a narrow string and %r turns a status into its name, so 0x8000000E prints as Not
  // Found. The line feed goes out as carriage return and line feed.
  DebugPrint("Setup %a: %r\n", "read", 0x8000000E);
  DebugPrint("%d blocks", 3);

  ASSERT_EQ(trace->Messages().size(), 2u);
  EXPECT_EQ(trace->Text(), "Setup read: Not Found\r\n3 blocks");
}

TEST_F(DebugOutputTest, EmptyTextSendsNothing) {
  Publish();
  DebugPrint("");
  // The format is not empty here but its result is, so the decision to send has to look at the
  // formatted text.
  DebugPrint("%a", "");
  EXPECT_TRUE(trace->Messages().empty());
  EXPECT_TRUE(trace->Rejections().empty());
}

// "%s" keeps the low byte of each UTF-16 character, so U+0100 leaves a NUL byte inside the
// formatted text; the message is the text up to that NUL, and a text that starts with one is empty.
TEST_F(DebugOutputTest, MessageEndsAtTheFirstNulOfTheText) {
  Publish();
  DebugPrint("ab%sxy", u"c\u0100d");
  DebugPrint("%s|", u"\u0100rest");

  ASSERT_TRUE(trace->Rejections().empty()) << trace->Rejections().front().reason;
  // The first print formats to a, b, c, NUL, d, x, y and is sent as three characters. The second
  // begins with a NUL and adds no message.
  ASSERT_EQ(trace->Messages().size(), 1u);
  EXPECT_EQ(trace->Messages()[0].length, 3);
  EXPECT_EQ(trace->Messages()[0].payload, "abc");
}

// A refused format leaves the stack buffer as it was, here holding the previous line: nothing of it
// may go out again.
TEST_F(DebugOutputTest, RefusedFormatSendsNothing) {
  Publish();
  // 255 characters fill the message to its limit, so any leftover from the buffer would be easy to
  // see.
  const std::string line(255, 'x');
  const std::string tooLong(FormatTextLimit + 1, 'a');
  // The two refusals are a null format and one a single character over the limit. Before each of
  // them a full line is printed to leave text in the buffer.
  for (const char* refused : {static_cast<const char*>(nullptr), tooLong.c_str()}) {
    DebugPrint("%a", line.c_str());
    DebugPrint(refused);
  }

  // One message per round, both from the accepted prints; a refused format that sent old text
  // would raise the count to 4.
  ASSERT_EQ(trace->Messages().size(), 2u);
  EXPECT_EQ(trace->Text(), line + line);
  EXPECT_TRUE(trace->Rejections().empty());
}

TEST_F(DebugOutputTest, LongTextIsCutAt255) {
  Publish();
  const std::string longText(300, 'x');
  DebugPrint("%a", longText.c_str());
  ASSERT_EQ(trace->Messages().size(), 1u);
  // The formatter keeps the first 255 characters and drops the other 45, and the shortened text
  // still goes out as one message.
  EXPECT_EQ(trace->Messages()[0].length, 255);
  EXPECT_EQ(trace->Messages()[0].payload, longText.substr(0, 255));
}

TEST_F(DebugOutputTest, WithoutTraceHandleHobTextIsDroppedButPortIsWritten) {
  // Publish is not called, so the text has nowhere to go. The port write does not depend on the
  // trace handle and must still happen.
  EXPECT_EQ(PostCode(0x9600), 0x9600u);
  DebugPrint("lost\n");
  EXPECT_EQ(PortValues(), std::vector<uint32_t>{0x9600});
}

TEST_F(DebugOutputTest, InactiveHandleDropsTextWithoutCallingTheWriter) {
  Publish({.active = false});
  EXPECT_EQ(PostCode(0x9600), 0x9600u);
  EXPECT_EQ(PortValues(), std::vector<uint32_t>{0x9600});
  EXPECT_TRUE(trace->Messages().empty());
  EXPECT_TRUE(trace->Rejections().empty()) << "the writer was called for an inactive handle";

  // The state is read again at each print: the same handle works once it is active, without being
  // published a second time.
  trace->SetActive(true);
  DebugPrint("back\n");
  EXPECT_EQ(trace->Text(), "back\r\n");
}

TEST_F(DebugOutputTest, TagAsksForOriginAndCounter) {
  const EFI_GUID origin = MakeGuid("8F1D2E3C-4B5A-6978-8695-A4B3C2D1E0F0");
  Publish({.tag = 0x00FF0080, .origin = origin, .counter = 41});

  DebugPrint("one");
  DebugPrint("two");

  ASSERT_TRUE(trace->Rejections().empty()) << trace->Rejections().front().reason;
  ASSERT_EQ(trace->Messages().size(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    const platform::TraceMessage& message = trace->Messages()[i];
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(message.origin.has_value());
    EXPECT_EQ(std::memcmp(&*message.origin, &origin, sizeof origin), 0);
    // Each message takes the current counter and then advances it: 41 for the first and 42 for the
    // second, which leaves 43 for the next.
    EXPECT_EQ(message.counter, 41 + i);
    EXPECT_EQ(message.header, 0x01FF02C2u);
  }
  EXPECT_EQ(trace->Counter(), 43u);
}

}  // namespace
