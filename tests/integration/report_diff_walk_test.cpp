// Every value a report states takes part in the comparison. Real reports (the default board with
// records no scenario fills, and scenarios that fill the sections the default board leaves empty)
// are written as JSON; each leaf in turn is changed (a number raised, a hex value moved, a byte
// string or GUID altered, a flag flipped, a text changed or swapped for another value the same key
// holds elsewhere), and each array loses its last item or gains a copy of it, and each object its
// last member. A copy the JSON readers take back and that prints otherwise than the report is a
// report someone could keep; against the report it must be a difference in DiffReports, for
// --exit-code, in the text, JSON and HTML comparison, and in what a sweep keeps, except for the
// values NotComparedValues and SweepLeavesOut name with their reasons. No list of fields here: a
// value the report gains is walked as soon as its printer writes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "integration/boot_test_support.h"
#include "platform/board/input_error.h"
#include "platform/board/scenario_loader.h"
#include "platform/report/diff/report_diff.h"
#include "platform/report/diff/report_diff_html.h"
#include "platform/report/diff/report_diff_json.h"
#include "platform/report/diff/report_diff_text.h"
#include "platform/report/json/read/report_from_json.h"
#include "platform/report/json/report_json.h"
#include "platform/sweep/changed_things.h"

namespace {

using json = nlohmann::ordered_json;

struct WalkedBoot {
  std::string name;
  std::string scenario;  // empty: the default board
  std::vector<std::string> sets;
};

platform::BootReport BootOf(const WalkedBoot& boot) {
  platform::BoardDescription board = platform::DefaultBoard();
  if (!boot.scenario.empty()) platform::ApplyScenarioFile(board, boot.scenario);
  for (const auto& change : boot.sets) platform::ApplySetOption(board, change);
  return platform::Boot(board, peisim::LinkedModuleImage());
}

// The default board's report with one item in each list no scenario fills.
platform::BootReport DefaultWithRecords() {
  platform::BootReport report = BootOf({"default board", "", {}});
  report.warnings.push_back({"guest-errors-full", "the guest errors", 256, 3});
  report.bootErrors.push_back("VariablePpi not installed: Out of Resources (the boot has no variables)");
  report.guestErrors.push_back("EC: command 0x42 is not known");
  return report;
}

// The leaf's other forms, most specific first: the readers refuse most of them for most keys.
std::vector<json> Changed(const json& leaf, const std::vector<json>& sameKeyElsewhere) {
  std::vector<json> out;
  if (leaf.is_boolean()) out.push_back(!leaf.get<bool>());
  if (leaf.is_number_unsigned()) out.push_back(leaf.get<uint64_t>() + 1);
  if (leaf.is_number_integer() && !leaf.is_number_unsigned()) out.push_back(leaf.get<int64_t>() + 1);
  if (!leaf.is_string()) return out;
  const std::string text = leaf.get<std::string>();
  const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  if (text.size() > 2 && text.starts_with("0x") && std::all_of(text.begin() + 2, text.end(), isHex)) {
    // The same width, one more (wrapping).
    std::string raised = text;
    for (size_t i = raised.size() - 1; i >= 2; --i) {
      const char c = raised[i];
      if (c == 'F' || c == 'f') {
        raised[i] = '0';
        continue;
      }
      raised[i] = c == '9' ? 'A' : static_cast<char>(c + 1);
      break;
    }
    out.push_back(raised);
  }
  if (!text.empty() && isHex(text.back())) {
    std::string flipped = text;
    flipped.back() = flipped.back() == '0' ? '1' : '0';
    out.push_back(flipped);
  }
  for (const json& other : sameKeyElsewhere)
    if (other != leaf) {
      out.push_back(other);
      break;
    }
  out.push_back(text + " (changed)");
  return out;
}

// "/hobs/3/data" -> "/hobs/N/data": one key of every item alike.
std::string Shape(const json::json_pointer& pointer) {
  const std::string text = pointer.to_string();
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const size_t next = std::min(text.find('/', at + 1), text.size());
    const std::string step = text.substr(at, next - at);
    out += step.size() > 1 && std::all_of(step.begin() + 1, step.end(), ::isdigit) ? "/N" : step;
    at = next;
  }
  return out;
}

struct Mutation {
  json::json_pointer at;  // the value that changes: a leaf, an array, or the member an object loses
  std::string kind;       // "leaf", "drop", "twice", "member": with the shape, what is walked once
  std::string what;
  std::function<void(json& node)> change;
  json::json_pointer node;  // what change is applied to: at, or the object that loses a member

  json Applied(const json& report) const {
    json copy = report;
    change(copy[node]);
    return copy;
  }
};

// Every leaf's values at its shape across all walked reports, for the swaps.
void CollectValues(const json& value, const json::json_pointer& at, std::map<std::string, std::vector<json>>& values) {
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) CollectValues(member, at / key, values);
  } else if (value.is_array()) {
    for (size_t i = 0; i < value.size(); ++i) CollectValues(value[i], at / i, values);
  } else {
    std::vector<json>& seen = values[Shape(at)];
    if (std::find(seen.begin(), seen.end(), value) == seen.end()) seen.push_back(value);
  }
}

// The changed copies of the report: of each array only its first, second and last items are
// walked, for each item of a list is written by one printer.
void Mutations(const json& value, const json::json_pointer& at,
               const std::map<std::string, std::vector<json>>& values, std::vector<std::vector<Mutation>>& out) {
  const auto add = [&](std::vector<Mutation>& forms, const std::string& kind, const std::string& what,
                       std::function<void(json&)> change) { forms.push_back({at, kind, what, std::move(change), at}); };
  std::vector<Mutation> forms;
  if (value.is_object()) {
    if (!value.empty())
      add(forms, "member", "last member dropped", [](json& node) { node.erase(std::prev(node.end()).key()); });
    // The value that goes is the member's: its place says whether the comparison looks at it.
    if (!forms.empty()) forms.back().at = at / std::prev(value.end()).key();
    if (!forms.empty()) out.push_back(std::move(forms));
    for (const auto& [key, member] : value.items()) Mutations(member, at / key, values, out);
    return;
  }
  if (value.is_array()) {
    if (!value.empty()) {
      add(forms, "drop", "last item dropped", [](json& node) { node.erase(node.size() - 1); });
      out.push_back(std::move(forms));
      forms.clear();
      add(forms, "twice", "last item twice", [](json& node) { node.push_back(node.back()); });
      out.push_back(std::move(forms));
    }
    for (size_t i = 0; i < value.size(); ++i)
      if (i < 2 || i + 1 == value.size()) Mutations(value[i], at / i, values, out);
    return;
  }
  const auto seen = values.find(Shape(at));
  for (const json& changed : Changed(value, seen == values.end() ? std::vector<json>{} : seen->second))
    add(forms, "leaf", value.dump() + " -> " + changed.dump(), [changed](json& node) { node = changed; });
  if (!forms.empty()) out.push_back(std::move(forms));
}

bool HasDetails(const std::string& text) {
  const size_t legend = text.find("\n- only in the base boot");
  if (legend == std::string::npos) return false;
  for (const char* mark : {"\n  ~ ", "\n  - ", "\n  + "})
    if (text.find(mark, legend) != std::string::npos) return true;
  return false;
}

bool HasDetails(const json& diff) {
  for (const auto& [key, value] : diff.items())
    if (key != "schema" && key != "inputs" && key != "identical" && key != "summary" && !value.is_null() && !value.empty())
      return true;
  return false;
}

size_t Sections(const std::string& page) {
  size_t count = 0;
  for (size_t at = page.find("<section "); at != std::string::npos; at = page.find("<section ", at + 1)) ++count;
  return count;
}

TEST(ReportDiffWalk, EveryValueAReportStatesIsADifferenceInEveryFormAndTheSweep) {
  std::vector<std::pair<std::string, platform::BootReport>> reports;
  reports.emplace_back("default board with records", DefaultWithRecords());
  for (const WalkedBoot& boot : std::vector<WalkedBoot>{{"crash log", "scenarios/crash-log-capture.toml", {}},
                                                        {"crash-log table", "scenarios/crash-log-recovery.toml", {}},
                                                        {"no P2SB", "scenarios/p2sb-hidden.toml", {}},
                                                        {"S3 resume", "scenarios/s3-resume.toml", {}},
                                                        {"EC register read", "scenarios/ec-read-register.toml", {}},
                                                        {"no Setup", "", {"missing:Setup"}},
                                                        {"no logo", "", {"logo=none"}}})
    reports.emplace_back(boot.name, BootOf(boot));

  std::vector<json> saved;
  std::map<std::string, std::vector<json>> values;
  for (const auto& [name, report] : reports) {
    saved.push_back(platform::ReportToJson(report));
    CollectValues(saved.back(), json::json_pointer(), values);
  }

  const size_t emptyPage = Sections(platform::ReportDiffToHtml(platform::ReportDiff{}));
  // Shapes already tried: the other reports are walked for the values the first leaves empty.
  std::set<std::string> tried;
  std::set<std::string> sections;  // top-level keys with a change walked
  for (size_t r = 0; r < reports.size(); ++r) {
    const auto& [name, report] = reports[r];
    std::vector<std::vector<Mutation>> mutations;
    Mutations(saved[r], json::json_pointer(), values, mutations);
    for (const std::vector<Mutation>& forms : mutations) {
      const std::string pointer = forms.front().at.to_string();
      const std::string shape = Shape(forms.front().at) + " " + forms.front().kind;
      if (!platform::NotComparedReason(pointer).empty() || !tried.insert(shape).second) continue;
      // The first form that the readers take back and that reads back otherwise.
      const Mutation* changed = nullptr;
      std::optional<platform::BootReport> readBack;
      for (const Mutation& mutation : forms) {
        try {
          readBack = platform::ReportFromJson(mutation.Applied(saved[r]));
        } catch (const platform::InputError&) {
          continue;  // no printer writes this
        }
        // A value the readers make from others (a range's "first", a pin's fields) comes back
        // as it was: the report is the same.
        if (platform::ReportToJson(*readBack) != saved[r]) {
          changed = &mutation;
          break;
        }
      }
      if (changed == nullptr) continue;
      sections.insert(pointer.substr(0, pointer.find('/', 1)));

      SCOPED_TRACE(name + ": " + pointer + ": " + changed->what);
      const platform::ReportDiff diff = platform::DiffReports(report, *readBack);
      if (diff.Empty()) {  // and so --exit-code would say alike
        ADD_FAILURE() << "no difference found";
        continue;
      }
      EXPECT_TRUE(HasDetails(platform::ReportDiffToText(diff))) << platform::ReportDiffToText(diff);
      EXPECT_TRUE(HasDetails(platform::ReportDiffToJson(diff))) << platform::ReportDiffToJson(diff).dump(2);
      EXPECT_GT(Sections(platform::ReportDiffToHtml(diff)), emptyPage);
      if (platform::SweepLeftOutReason(pointer).empty()) {
        EXPECT_FALSE(platform::ChangedThings(diff).empty()) << platform::ReportDiffToText(diff);
      }
    }
  }
  // Every section's values were walked: a reader that refused every change would leave one out.
  for (const auto& [key, value] : saved.front().items()) {
    if (platform::NotComparedReason("/" + key).empty()) {
      EXPECT_TRUE(sections.contains("/" + key)) << key;
    }
  }
}

}  // namespace
