// Boots that run where earlier boots ran: the process keeps board memory, temporary RAM and the
// module stack between boots (fixed_mapping.h), each thread keeps the policy changes of the blocks
// it last saw (policy_changes.cpp) and the GPIO communities' layouts (gpio_community.cpp), and a
// sweep's boots share a preparation. A cold boot runs on a thread of its own, so it finds none of
// what a thread keeps. Whatever
// boots came before, in whatever order, on whichever thread, and whichever board they had, each
// report must be the very bytes that a cold boot gives: one that maps everything afresh, as the
// first boot of a process does.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/board/scenario_loader.h"
#include "platform/pei/fixed_mapping.h"
#include "platform/report/diff/report_diff.h"
#include "platform/report/html/report_html.h"
#include "platform/report/json/report_json.h"
#include "platform/report/text/report_text.h"
#include "platform/sweep/sweep_booter.h"
#include "tests/integration/boot_test_support.h"

namespace {

struct Printed {
  std::string text;
  std::string json;
  std::string html;
};

// Where two printed reports part, for a failure that shows the line and not the whole report.
std::string FirstDifference(const Printed& got, const Printed& wanted) {
  for (const auto& [format, a, b] : {std::tuple{"text", &got.text, &wanted.text}, std::tuple{"json", &got.json, &wanted.json},
                                     std::tuple{"html", &got.html, &wanted.html}}) {
    if (*a == *b) continue;
    const size_t at = std::mismatch(a->begin(), a->end(), b->begin(), b->end()).first - a->begin();
    const size_t from = at < 80 ? 0 : at - 80;
    return std::string(format) + " differs at byte " + std::to_string(at) + ": ..." + a->substr(from, 160) +
           "\n  instead of ..." + b->substr(from, 160);
  }
  return "";
}

Printed Print(const platform::BootReport& report) {
  return {platform::ReportToText(report), platform::ReportToJson(report).dump(1), platform::ReportToHtml(report)};
}

// The default board, then every shipped scenario, in name order.
std::vector<platform::BoardDescription> EveryBoard() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator("scenarios"))
    if (entry.path().extension() == ".toml") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<platform::BoardDescription> boards{platform::DefaultBoard()};
  for (const auto& file : files) {
    platform::BoardDescription board = platform::DefaultBoard();
    platform::ApplyScenarioFile(board, file.string());
    boards.push_back(std::move(board));
  }
  return boards;
}

// A boot after the kept memory is given up, on a thread of its own.
template <typename F>
auto Cold(F f) {
  platform::ReleaseIdleBoardMemory();
  decltype(f()) result;
  std::thread([&] { result = f(); }).join();
  return result;
}

platform::BootReport Boot(const platform::BoardDescription& board, bool trace,
                          const platform::BootPreparation* preparation = nullptr) {
  platform::BootOptions options;
  options.trace = trace;
  options.preparation = preparation;
  return platform::Boot(board, peisim::LinkedModuleImage(), options);
}

TEST(ReusedBoot, EveryBoardReportsWhatAColdBootReportsWhateverBootedBefore) {
  const std::vector<platform::BoardDescription> boards = EveryBoard();
  ASSERT_GT(boards.size(), 10u);
  for (const bool trace : {false, true}) {
    std::vector<Printed> cold;
    for (const auto& board : boards) cold.push_back(Cold([&] { return Print(Boot(board, trace)); }));

    // Forwards, then backwards, so that each board follows another one (a larger memory, other
    // volumes, another stack depth), then each board twice in a row, the second time prepared.
    std::vector<size_t> order;
    for (size_t i = 0; i < boards.size(); ++i) order.push_back(i);
    for (size_t i = boards.size(); i-- > 0;) order.push_back(i);
    for (const size_t i : order)
      EXPECT_EQ(FirstDifference(Print(Boot(boards[i], trace)), cold[i]), "") << "board " << i << (trace ? ", traced" : "");
    for (size_t i = 0; i < boards.size(); ++i) {
      const platform::BootPreparation preparation(boards[i]);
      EXPECT_EQ(FirstDifference(Print(Boot(boards[i], trace)), cold[i]), "") << "board " << i << ", again";
      EXPECT_EQ(FirstDifference(Print(Boot(boards[i], trace, &preparation)), cold[i]), "") << "board " << i << ", prepared";
      Printed elsewhere;
      std::thread([&] { elsewhere = Print(Boot(boards[i], trace, &preparation)); }).join();
      EXPECT_EQ(FirstDifference(elsewhere, cold[i]), "") << "board " << i << ", prepared, on another thread";
    }
  }
}

TEST(ReusedBoot, SweepResultsAreWhatColdBootsCompareTo) {
  const platform::BoardDescription board = platform::DefaultBoard();
  const platform::ModuleImage module = peisim::LinkedModuleImage();
  const platform::BootReport base = Boot(board, false);
  platform::SweepBooter booter(board, "Setup", module, base);
  // The level byte that gates most rows (many changes), bytes no row reads, a byte read by a
  // board step, and the same byte again after others.
  const std::vector<platform::SweepVariation> variations = {
      {0x2E, 0}, {0x00, 1}, {0x8C, 0}, {0x2E, 2}, {0x6FA, 1}, {0x00, 1}, {0x2E, 0},
  };
  for (const platform::SweepVariation& variation : variations) {
    const platform::SweepResult swept = booter.Run(variation);
    const platform::SweepResult cold = Cold([&] {
      platform::BoardDescription changed = board;
      changed.FindVariable("Setup")->bytes[variation.offset] = variation.value;
      return platform::SweepResult{variation, std::nullopt,
                                   platform::ChangedThings(platform::DiffReports(base, Boot(changed, false)))};
    });
    EXPECT_EQ(swept, cold) << "offset " << variation.offset << " value " << int{variation.value};
  }
}

}  // namespace
