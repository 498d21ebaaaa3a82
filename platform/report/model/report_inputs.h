// What a report was made from, so that a report kept in a repository says which program, module
// image and board produced it. Every field is the same in any process for the same inputs: paths
// are kept as the user gave them, and nothing of the process (time, pid, host address) enters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The JSON reports' layout version (docs/boot-report.schema.json, docs/diff-report.schema.json);
// raised whenever a key is renamed, retyped or removed.
inline constexpr int ReportSchemaVersion = 3;

struct ScenarioInput {
  std::string path;    // as given on the command line
  std::string sha256;  // of the file's text, lower-case hex
  bool operator==(const ScenarioInput&) const = default;
};

// An instruction of the image that runs without a fault in this process, replaced in the loaded
// copy (never in the file) by a trap of the same length, so that it reaches the simulated machine.
struct ImageTrapSite {
  uint32_t imageOffset = 0;
  std::string instruction;  // as the file has it: "cpuid", "sidtl 0xa(%esp)"
  // The named module function whose start is the nearest at or below it; empty where the image's
  // function table names none.
  std::string function;
  std::string trap;         // what stands in its place: "ud2" or "int3"
  bool operator==(const ImageTrapSite&) const = default;
};

// The image file whose code the boot ran (peisim --image), in place of the module compiled into
// the program.
struct ImageInput {
  std::string path;          // as given on the command line
  std::string sha256;        // of the file as given (an FFS file's, for one)
  uint32_t loadAddress = 0;  // where the platform placed it
  std::vector<ImageTrapSite> trapSites;  // in image order
  bool operator==(const ImageInput&) const = default;
};

struct ReportInputs {
  std::string version;                  // peisim's version
  std::string build;                    // the program's GNU build ID, lower-case hex; empty without one
  std::string moduleImageSha256;        // of the module image the default board's volume carries
  bool moduleImageIsStandIn = false;    // a build without the linked image carries a stand-in
  std::vector<ScenarioInput> scenarios;  // applied to the default board in this order; none: the default board
  std::optional<std::string> variables;  // the --variables directory, as given
  std::vector<std::string> sets;         // the --set changes in order
  std::optional<ImageInput> image;       // none: the module compiled into the program ran
  bool operator==(const ReportInputs&) const = default;
};

}  // namespace platform
