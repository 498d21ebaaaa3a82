#include "tools/peisim/sweep_merge_command.h"

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/board/input_file.h"
#include "platform/sweep/sweep_csv.h"
#include "platform/sweep/sweep_json.h"
#include "platform/sweep/sweep_merge.h"
#include "platform/sweep/sweep_text.h"
#include "tools/peisim/command_help.h"
#include "tools/peisim/option_checks.h"
#include "tools/peisim/output_file.h"
#include "tools/peisim/output_formats.h"

namespace peisim {
namespace {

// A shard of a sweep of a whole variable's pairs runs to a few hundred MiB; a file beyond this is
// refused rather than read into a process of 32-bit addresses.
constexpr size_t ShardFileLimit = size_t{1} << 30;

struct MergeOptions {
  std::vector<std::string> files;
  std::string format = TextFormat;
  std::string output;
};

// The sweep's own options say what to boot; the shards' files already say it.
void RefuseSweepOptions(const CLI::App& sweep) {
  for (const CLI::Option* option : sweep.get_options())
    if (option->count() != 0 && option->get_name() != "--help")
      throw platform::InputError(fmt::format("sweep merge: {} is an option of peisim sweep, not of its merge: the "
                                             "shards' files say what was swept (give it to each shard)",
                                             option->get_name()));
}

void RunMerge(const MergeOptions& options, const CLI::App& sweep, CommandContext& context) {
  RefuseSweepOptions(sweep);
  std::vector<platform::SweepShardFile> shards;
  for (const std::string& path : options.files)
    shards.push_back({path, platform::ReadInputFile(path, "sweep merge", ShardFileLimit, "the 1 GiB a shard file may have")});
  const platform::SweepOutcome outcome = platform::MergeSweepShards(shards);
  std::string text;
  if (options.format == JsonFormat)
    text = platform::SweepToJson(outcome).dump(2) + "\n";
  else if (options.format == CsvFormat)
    text = platform::SweepToCsv(outcome);
  else
    text = platform::SweepToText(outcome);
  WriteOutput("--output", options.output, text, context.out);
  context.exitStatus = ExitSuccess;
}

}  // namespace

const CLI::App* AddSweepMergeCommand(CLI::App& sweep, CommandContext& context) {
  auto options = std::make_shared<MergeOptions>();
  CLI::App* command = sweep.add_subcommand(
      "merge",
      "join the resume files of a sweep's shards (peisim sweep --shard K/N) into the report the whole sweep prints");
  command->add_option("FILES", options->files, "the files of every shard, in any order")
      ->required()
      ->type_name(FileValue)
      ->check(FileName());
  command->add_option("--format", options->format, "output format")->check(CLI::IsMember(TableFormats()));
  command->add_option("--output", options->output, "write the report to this file instead of standard output")
      ->type_name(FileValue)
      ->check(FileName());
  SetCommandHelp(*command, "peisim sweep merge shards/setup-*.sweep --format json --output setup.json",
                 {{ExitSuccess, "the report was written"},
                  {ExitBadInput, "bad input (an option, a file that is no shard, shards that disagree, a share missing "
                                 "or given twice), or a failed write"}});
  command->callback([options, &sweep, &context] { RunMerge(*options, sweep, context); });
  return command;
}

}  // namespace peisim
