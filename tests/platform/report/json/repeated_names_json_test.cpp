// Report parts keyed by a name the boot gives (a callback's, a policy block's) hold each name once,
// as the tree the report was once built as held it: a name that comes again keeps its first place
// and shows its last value. A stream that wrote every occurrence would print one key twice.
#include <gtest/gtest.h>

#include "platform/report/json/boot_items_json.h"
#include "platform/report/json/policy_json.h"
#include "platform/text/guid_text.h"
#include "platform/text/hex_text.h"

namespace {

using json = nlohmann::ordered_json;

TEST(RepeatedNamesJson, ACallbackThatRanAgainShowsOnceWithItsLastStatus) {
  platform::BootReport report;
  report.entryStatus = 0;
  report.callbacks = {{"PolicyUpdateCallback", 0}, {"EndOfPeiCallback", 0x80000003}, {"PolicyUpdateCallback", 0x8000000E},
                      {"entry", 0x80000002}};
  // What `status[run.callback] = ...` made of the same runs.
  json expected;
  expected["entry"] = platform::StatusName(*report.entryStatus);
  for (const auto& run : report.callbacks) expected[run.callback] = platform::StatusName(run.status);

  platform::JsonWriter out;
  platform::WriteStatuses(out, report);
  EXPECT_EQ(out.Text(), expected.dump(2));
}

TEST(RepeatedNamesJson, APolicyBlockNameThatCameAgainShowsOnceWithItsLastBlock) {
  platform::PolicyReport policy;
  policy.pre = {{"PchGeneralBlock", {}, {1, 2}, {}}, {"CpuBlock", {}, {3}, {}}, {"PchGeneralBlock", {}, {4, 5, 6}, {}}};
  json expected;
  json& pre = expected["pre"] = json::object();
  for (const auto& block : policy.pre)
    pre[block.name] = {{"guid", platform::GuidText(block.guid)},
                       {"size", block.bytes.size()},
                       {"bytes", platform::HexBytes(block.bytes)},
                       {"codeReferences", json::array()}};
  expected["post"] = json::object();

  platform::JsonWriter out;
  platform::WritePolicy(out, policy);
  EXPECT_EQ(out.Text(), expected.dump(2));
}

}  // namespace
