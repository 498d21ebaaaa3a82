#include "tools/peisim/sweep_command.h"

#include <fmt/format.h>

#include <csignal>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "platform/board/variable_names.h"
#include "platform/boot/boot_runner.h"
#include "platform/sweep/sweep_board_digest.h"
#include "platform/sweep/sweep_booter.h"
#include "platform/sweep/sweep_csv.h"
#include "platform/sweep/sweep_json.h"
#include "platform/sweep/sweep_merge.h"
#include "platform/sweep/sweep_pair_booter.h"
#include "platform/sweep/sweep_record.h"
#include "platform/sweep/sweep_outcome.h"
#include "platform/sweep/sweep_resume_log.h"
#include "platform/sweep/sweep_text.h"
#include "platform/text/number_text.h"
#include "tools/peisim/board_options.h"
#include "tools/peisim/command_help.h"
#include "tools/peisim/exit_codes.h"
#include "tools/peisim/module_image_option.h"
#include "tools/peisim/module_map.h"
#include "tools/peisim/option_checks.h"
#include "tools/peisim/output_file.h"
#include "tools/peisim/output_formats.h"
#include "tools/peisim/sweep_arguments.h"
#include "tools/peisim/sweep_board_origin.h"
#include "tools/peisim/sweep_merge_command.h"
#include "tools/peisim/sweep_progress.h"
#include "tools/peisim/sweep_resume_file.h"
#include "tools/peisim/sweep_stop_signals.h"
#include "tools/peisim/sweep_workers.h"

namespace peisim {
namespace {

struct SweepCommandOptions {
  BoardOptions board;
  std::string variable = "Setup";
  std::string offsets;  // empty: the whole variable
  std::string values;   // empty: one changed value per byte
  bool pairs = false;
  std::string shard;    // empty: the whole sweep
  unsigned jobs = 0;    // 0: one per core
  std::string format;   // empty: text
  std::string output;
  std::string resume;
  std::string image;  // a module image file every boot runs instead of the compiled module
};

// The board's variable by its stored name, or by the short name the mapping tables use.
const platform::BoardVariable& SweptVariable(const platform::BoardDescription& board, const std::string& name) {
  // The stored name is tried first, so it wins over a short name spelled the same. The reference
  // returned points into the board, which must outlive it.
  if (const platform::BoardVariable* variable = board.FindVariable(name)) return *variable;
  if (const platform::CatalogueVariable* entry = platform::ResolveVariableName(name))
    if (const platform::BoardVariable* variable = board.FindVariable(std::string(entry->name))) return *variable;
  std::string names;
  for (const platform::BoardVariable& variable : board.variables) names += (names.empty() ? "" : ", ") + variable.name;
  throw platform::InputError(fmt::format("--variable '{}': the board has no such variable (it has {})", name,
                                         names.empty() ? "none" : names));
}

platform::SweepPlan MakePlan(const SweepCommandOptions& options, const platform::BoardVariable& variable) {
  platform::SweepPlan plan;
  plan.variable = variable.name;
  const size_t size = variable.bytes.size();
  if (size == 0) throw platform::InputError(fmt::format("--variable '{}': the variable has no bytes to sweep", options.variable));
  plan.first = 0;
  plan.last = static_cast<uint32_t>(size - 1);
  if (!options.offsets.empty()) {
    const OffsetArgument offsets = ParseOffsetsArgument(options.offsets);
    if (offsets.last >= size)
      throw platform::InputError(fmt::format("--offsets '{}': past the end of {}, which has {} bytes (offsets 0x0-{})",
                                             options.offsets, variable.name, platform::Hex(size), platform::Hex(size - 1)));
    plan.first = offsets.first;
    plan.last = offsets.last;
  }
  if (!options.values.empty()) plan.values = ParseValuesArgument(options.values);
  plan.pairs = options.pairs;
  return plan;
}

std::string Formatted(const platform::SweepOutcome& outcome, const std::string& format) {
  // Text is the fallback; the check on --format lets no other word than the three formats get
  // here.
  if (format == JsonFormat) return platform::SweepToJson(outcome).dump(2) + "\n";
  if (format == CsvFormat) return platform::SweepToCsv(outcome);
  return platform::SweepToText(outcome);
}

// A shard's output: its resume file with every boot of its share, in plan order, so that the same
// shard gives the same bytes however its boots were spread over workers.
std::string ShardFileText(const std::string& header, const platform::SweepShareBoots& boots,
                          const std::map<platform::SweepVariation, platform::SweepResult>& results,
                          const std::map<platform::SweepPair, platform::SweepPairResult>& kept) {
  std::string text = header;
  for (const platform::SweepVariation& variation : boots.Singles()) text += platform::SweepResultLine(results.at(variation));
  for (const platform::SweepPair& pair : boots.Pairs()) {
    const auto found = kept.find(pair);
    text += platform::SweepPairResultLine(found != kept.end() ? found->second : platform::SweepPairResult{pair, {}, {}});
  }
  return text;
}

void RunSweep(const SweepCommandOptions& options, CommandContext& context) {
  // The options are checked against the board before anything boots.
  const platform::BoardDescription board = BuildBoard(options.board);
  const platform::BoardVariable& variable = SweptVariable(board, options.variable);
  const platform::SweepPlan plan = MakePlan(options, variable);
  const bool sharded = !options.shard.empty();
  const platform::SweepShare share = sharded ? ParseShardArgument(options.shard) : platform::SweepShare{};
  if (sharded && !options.format.empty())
    throw platform::InputError(fmt::format(
        "--format '{}': a shard (--shard) writes its boots as a resume file; 'peisim sweep merge --format {}' "
        "makes the report of all shards",
        options.format, options.format));
  const unsigned jobs = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());

  // Loaded once: the forked workers run the same copy.
  const BootedModule booted(options.image);
  const platform::ModuleImage& module = booted.Module();
  const platform::BootReport base = platform::Boot(board, module);
  const platform::SweepShareBoots boots(plan, variable.bytes, share);
  if (boots.SharePairs() > platform::MaxSharePairs)
    throw platform::InputError(fmt::format(
        "--pairs: the sweep has {} pair boots, {} of them in {}; a share holds at most {}: give --shard K/N with N at "
        "least {} and run each share apart",
        boots.AllPairs(), boots.SharePairs(), sharded ? "share " + options.shard : std::string("one run"),
        platform::MaxSharePairs, (boots.AllPairs() + platform::MaxSharePairs - 1) / platform::MaxSharePairs));

  std::string header;
  if (sharded || !options.resume.empty()) {
    const auto own = variable.bytes.begin() + plan.first;
    // A sweep of an image is another sweep than one of the compiled module.
    const std::string image = booted.Input() ? "\nimage " + booted.Input()->sha256 : std::string();
    header = platform::SweepFileHeaderLine(
        {plan, share, SweepProgramBuild(), platform::SweepBoardDigest(board, SweepBoardOrigin(options.board) + image),
         std::vector<uint8_t>(own, own + (plan.last - plan.first + 1))});
  }
  std::map<platform::SweepVariation, platform::SweepResult> results;
  // Of the pairs only those that differ from their single boots are kept; the others are counted.
  std::map<platform::SweepPair, platform::SweepPairResult> kept;
  std::optional<SweepResumeFile> resume;
  if (!options.resume.empty()) {
    resume.emplace(options.resume, header, boots);
    for (const platform::SweepResult& result : resume->Results()) results.emplace(result.variation, result);
    for (const platform::SweepPairResult& pair : resume->Pairs()) kept.emplace(pair.pair, pair);
  }
  std::vector<platform::SweepVariation> pending;
  for (const platform::SweepVariation& variation : boots.Singles())
    if (results.count(variation) == 0) pending.push_back(variation);
  std::vector<platform::SweepPair> pendingPairs;
  for (size_t i = 0; i < boots.Pairs().size(); ++i)
    if (!resume || !resume->PairsHeld()[i]) pendingPairs.push_back(boots.Pairs()[i]);

  const size_t planned = boots.Singles().size() + boots.Pairs().size();
  size_t done = planned - pending.size() - pendingPairs.size();
  SweepProgress progress(planned, done);
  int stoppedBy = 0;
  {
    // Only while the boots run: a signal after them ends the program as it would any other.
    StopSignals stop;
    platform::SweepBooter booter(board, variable.name, module, base);
    bool finished = RunSweepBoots(booter, pending, jobs, stop, [&](const platform::SweepResult& result) {
      if (resume) resume->Append(result);
      results.emplace(result.variation, result);
      progress.Advance();
      ++done;
    });
    // The pairs are measured against the single boots, so they start once those are all made.
    if (finished && !pendingPairs.empty()) {
      platform::SweepPairBooter pairBooter(board, variable.name, module, base, results);
      finished = RunSweepPairBoots(pairBooter, pendingPairs, jobs, stop, [&](const platform::SweepPairResult& result) {
        if (resume) resume->Append(result);
        if (result.error || !result.differences.empty()) kept.emplace(result.pair, result);
        progress.Advance();
        ++done;
      });
    }
    if (!finished) stoppedBy = stop.Signal();
  }
  progress.Finish();
  if (resume) resume->Sync();
  if (stoppedBy != 0) {
    std::cerr << fmt::format("peisim sweep: stopped by {} after {} of {} boots; {}\n",
                             stoppedBy == SIGINT ? "SIGINT" : "SIGTERM", done, planned,
                             resume ? fmt::format("--resume '{}' goes on from there", options.resume)
                                    : std::string("give --resume FILE to keep the boots of a sweep that is stopped"));
    context.exitStatus = SignalExitBase + stoppedBy;
    return;
  }

  if (sharded) {
    WriteOutput("--output", options.output, ShardFileText(header, boots, results, kept), context.out);
  } else {
    std::vector<platform::SweepResult> singles;
    for (auto& [variation, result] : results) singles.push_back(std::move(result));
    std::vector<platform::SweepPairResult> pairs;
    for (auto& [pair, result] : kept) pairs.push_back(std::move(result));
    const platform::SweepOutcome outcome = platform::OutcomeOf(plan, variable.bytes, boots, singles, pairs);
    WriteOutput("--output", options.output, Formatted(outcome, options.format), context.out);
  }
  context.exitStatus = ExitSuccess;
}

}  // namespace

void AddSweepCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<SweepCommandOptions>();
  CLI::App* command = app.add_subcommand(
      "sweep",
      "boot the board once per changed value of each byte of a variable and report what each byte changes: "
      "the bytes that matter, the dead ones, and the collisions");
  AddBoardOptions(*command, options->board);
  AddImageOption(*command, options->image, "--image",
                 "run this module image (module.efi or module.ffs) in every boot instead of the module compiled into peisim");
  command->add_option("--variable", options->variable, "the variable whose bytes are changed, by name (default Setup)")
      ->check(GivenValue());
  command->add_option("--offsets", options->offsets, "the bytes changed, A-B inclusive, decimal or 0x-hex (default: all)")
      ->check(GivenValue());
  command->add_option("--values", options->values,
                      "the values each byte is set to: a comma list (0,1,0x80) or all (default: 1 for a byte that is 0, else 0)")
      ->check(GivenValue());
  command->add_flag("--pairs", options->pairs,
                    "also boot every pair of the changes at two different offsets and report the pairs that act "
                    "together: whose boot differs from their two single boots taken together");
  command->add_option("--shard", options->shard,
                      "boot only share K of N (K/N: every N-th boot, from the K-th) and write its boots as a resume "
                      "file, for peisim sweep merge")
      ->type_name("K/N")
      ->check(GivenValue());
  command->add_option("--jobs", options->jobs, "worker processes (default: one per core; 1 boots in this process)")
      ->check(CLI::Range(1u, 1024u));
  command->add_option("--format", options->format, "output format (default text; not with --shard)")
      ->check(CLI::IsMember(TableFormats()));
  command->add_option("--output", options->output,
                      "write the result (with --shard: the shard's resume file) to this file instead of standard output")
      ->type_name(FileValue)
      ->check(FileName());
  command->add_option("--resume", options->resume,
                      "keep each boot's result in this file as it arrives, and boot only what it does not hold yet")
      ->type_name(FileValue)
      ->check(FileName());
  SetCommandHelp(*command, "peisim sweep --offsets 0x80-0xFF --values 0,1 --resume setup.sweep",
                 {{ExitSuccess, "the sweep was written (a boot that failed is a result, not an error)"},
                  {ExitBadInput, BadInputMeaning},
                  {SignalExitBase + SIGINT, "stopped by SIGINT; --resume FILE keeps the boots made"},
                  {SignalExitBase + SIGTERM, "stopped by SIGTERM; --resume FILE keeps the boots made"}});
  const CLI::App* merge = AddSweepMergeCommand(*command, context);
  command->require_subcommand(0, 1);
  command->callback([options, merge, &context] {
    if (!merge->parsed()) RunSweep(*options, context);
  });
}

}  // namespace peisim
