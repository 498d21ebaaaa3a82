#include "platform/board/scenario_loader.h"

#include <fmt/format.h>

#include <algorithm>
#include <toml++/toml.h>
#include <vector>

#include "platform/board/input_error.h"
#include "platform/board/input_file.h"
#include "platform/text/number_text.h"
#include "platform/board/set_option.h"

namespace platform {

namespace {

// Something wrong at a place in the file, before any change is made.
struct ScenarioProblem {
  toml::source_position at;
  std::string reason;
};

// Being noreturn lets value-returning helpers such as NumberText and TableOf end in a call to it.
[[noreturn]] void Refuse(const toml::source_region& where, std::string reason) {
  throw ScenarioProblem{where.begin, std::move(reason)};
}

std::string Location(const std::string& sourceName, const toml::source_position& at) {
  return fmt::format("{}:{}:{}", sourceName, at.line, at.column);
}

std::string_view TypeName(toml::node_type type) {
  switch (type) {
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "an array";
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a floating-point number";
    case toml::node_type::boolean: return "a boolean";
    case toml::node_type::date:
    case toml::node_type::time:
    case toml::node_type::date_time: return "a date or time";
    case toml::node_type::none: break;
  }
  return "nothing";
}

// A number as the --set notation writes it: integers keep the hex form they were written in, so
// that messages quote what the file says; strings carry values beyond TOML's signed 64 bits.
std::string NumberText(const toml::node& node, std::string_view what, bool booleanAllowed = false) {
  if (const auto* integer = node.as_integer()) {
    // TOML integers are signed, and the cast below would turn a negative one into a huge number:
    // -1 would become 0xFFFFFFFFFFFFFFFF.
    if (integer->get() < 0) Refuse(node.source(), fmt::format("{} is negative", what));
    const auto value = static_cast<uint64_t>(integer->get());
    return !!(integer->flags() & toml::value_flags::format_as_hexadecimal) ? Hex(value) : std::to_string(value);
  }
  if (const auto* text = node.as_string()) return text->get();
  // A boolean counts only where the section allows it; otherwise it falls through to the refusal,
  // so an msr value cannot be given as true.
  if (const auto* flag = node.as_boolean(); flag != nullptr && booleanAllowed) return flag->get() ? "1" : "0";
  Refuse(node.source(), fmt::format("{} must be an integer or a string holding a number{}, not {}", what,
                                    booleanAllowed ? ", or true or false" : "", TypeName(node.type())));
}

const toml::table& TableOf(const toml::node& node, std::string_view what) {
  if (const auto* table = node.as_table()) return *table;
  Refuse(node.source(), fmt::format("{} must be a table, not {}", what, TypeName(node.type())));
}

// A key that becomes part of a change must not smuggle in another form of change.
std::string_view PlainKey(const toml::key& key, std::string_view section, std::string_view forbidden) {
  // The returned view points into the key, so it is valid only as long as the parsed document.
  const std::string_view text = key.str();
  if (text.empty() || text.find_first_of(forbidden) != std::string_view::npos)
    Refuse(key.source(), fmt::format("'{}' is not a key of [{}]", text, section));
  return text;
}

// Sections whose entries are KEY = VALUE and become PREFIX KEY=VALUE.
struct KeyedSection {
  std::string_view name;
  std::string_view prefix;
  std::string_view forbidden;  // characters a key may not hold
  bool booleanAllowed;
};

constexpr KeyedSection KeyedSections[] = {
    {"variables", "", ":=", false}, {"size", "size:", ":=[", false},   {"pcd", "pcd:", ":=", true},
    {"msr", "msr:", ":=", false},   {"mmio8", "mmio8:", ":=", false}, {"mmio16", "mmio16:", ":=", false},
    {"mmio32", "mmio32:", ":=", false}, {"pad", "pad:", ":=", true},
    {"ec-command", "ec-command:", ":=", false}, {"hashed-table", "hashed-table:", ":=", false},
    {"board-item", "board-item:", ":=", false}, {"board-item-status", "board-item-status:", ":=", false},
    {"flash-region", "flash-region:", ":=", false}, {"flash-region-status", "flash-region-status:", ":=", false},
    {"recovery-range", "recovery-range:", ":=", false},
    {"pci-function", "pci-function:", "=", false}, {"pci-caps", "pci-caps:", "=", false},
    {"ssid-table", "ssid-table:", ":=", false}, {"ssid-table-end", "ssid-table-end:", ":=", false},
    {"microcode", "microcode:", ":=", false}, {"file-lzma", "file-lzma:", ":=", false},
};

constexpr std::string_view TopLevelKeys =
    "boot-mode, trigger-status, memory-size, pch-did, smram, smram-count, absent, missing, set, variables, bytes, size, pcd, pcd-bytes, msr, cpuid, mmio8, "
    "mmio16, mmio32, pci, pad, ec-command, ec-fault, ec-calls, hashed-table, hashed-table-size, variables-dir, logo, "
    "graphics-data, root-port, root-port-functions, board-item, board-item-status, flash-region, flash-region-status, "
    "recovery-range, pci-function, pci-caps, ssid-table, ssid-table-end, microcode, microcode-volume, microcode-provider, "
    "microcode-provider-status, policy-byte-hob, file-lzma";

// The position does two jobs: it orders the changes, and it locates the message when one of them
// is refused.
struct Change {
  std::string change;
  toml::source_position at;
};

// Serves one file: CollectScenario fills changes_, then InFileOrder sorts them and gives them
// away. The Collect functions check TOML types and the form of keys; whether a target exists or a
// value fits is left to ApplyBoardChange.
class ChangeList {
 public:
  // File names in the file are taken relative to fileDirectory, the folder of the file.
  explicit ChangeList(std::string fileDirectory) : fileDirectory_(std::move(fileDirectory)) {}

  void Add(std::string change, const toml::node& node) { changes_.push_back({std::move(change), node.source().begin}); }

  // A toml::table iterates in key order and not in file order, which is why positions are kept and
  // sorted afterwards.
  void CollectScenario(const toml::table& root) {
    for (auto&& [key, node] : root) Collect(key, node);
  }

  // File order: the order in which a reader meets the entries.
  std::vector<Change> InFileOrder() {
    // Order matters because each change works on the board the earlier ones left. Lines decide
    // first, then columns, for entries that share a line such as the elements of an array.
    std::stable_sort(changes_.begin(), changes_.end(), [](const Change& a, const Change& b) {
      return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.column < b.at.column;
    });
    // Leaves changes_ moved from, so this is to be called once, after collecting.
    return std::move(changes_);
  }

 private:
  // Tries the names with a form of their own first and the KeyedSections table last. Names are
  // compared whole, so variables-dir is not taken for variables. An unknown name is refused at the
  // position of its key.
  void Collect(const toml::key& key, const toml::node& node) {
    const std::string_view name = key.str();
    if (name == "boot-mode" || name == "trigger-status" || name == "memory-size" || name == "pch-did")
      return Add(fmt::format("{}={}", name, NumberText(node, name)), node);
    if (name == "hashed-table-size") return Add(fmt::format("{}={}", name, NumberText(node, name)), node);
    if (name == "microcode-volume" || name == "microcode-provider" || name == "microcode-provider-status" ||
        name == "policy-byte-hob")
      return Add(fmt::format("{}={}", name, NumberText(node, name)), node);
    if (name == "ec-fault") return CollectStrings(node, name, "ec-fault=");
    if (name == "logo" || name == "graphics-data") return CollectFileName(node, name);
    if (name == "smram-count") return Add(fmt::format("{}={}", name, NumberText(node, name)), node);
    if (name == "smram" || name == "ec-calls") return CollectJoined(node, name);
    if (name == "variables-dir") return CollectFileName(node, name);
    if (name == "absent" || name == "missing") return CollectStrings(node, name, fmt::format("{}:", name));
    // Entries of set get no prefix: each string is already a complete change, so it can reach
    // forms that have no key here, for example "pci-data=none".
    if (name == "set") return CollectStrings(node, name, "");
    if (name == "bytes") return CollectBytes(TableOf(node, "[bytes]"));
    if (name == "pcd-bytes") return CollectPcdBytes(TableOf(node, "[pcd-bytes]"));
    if (name == "cpuid") return CollectCpuid(TableOf(node, "[cpuid]"));
    if (name == "pci") return CollectPci(TableOf(node, "[pci]"));
    if (name == "root-port") return CollectRootPorts(TableOf(node, "[root-port]"));
    if (name == "root-port-functions") return CollectRootPortFunctions(node);
    for (const auto& section : KeyedSections)
      if (name == section.name) return CollectKeyed(TableOf(node, fmt::format("[{}]", name)), section);
    Refuse(key.source(), fmt::format("unknown key '{}' (known: {})", name, TopLevelKeys));
  }

  // logo = "PATH" or "none": a relative path counts from the scenario file's directory, so that a
  // scenario and its images can move together.
  void CollectFileName(const toml::node& node, std::string_view name) {
    const auto* text = node.as_string();
    if (text == nullptr)
      Refuse(node.source(), fmt::format("{} must be a string (a file or folder name), not {}", name, TypeName(node.type())));
    std::string path = text->get();
    // "none" is a keyword and stays as it is, as do an empty name and an absolute path. With the
    // directory "boards/a", "logo.bmp" becomes "boards/a/logo.bmp".
    if (path != "none" && !path.empty() && path.front() != '/' && !fileDirectory_.empty())
      path = fileDirectory_ + "/" + path;
    Add(fmt::format("{}={}", name, path), node);
  }

  // Makes one change per element, each with its own position, so a refusal points at the string at
  // fault. With the prefix "absent:" the element "X" becomes "absent:X". An empty array adds
  // nothing.
  void CollectStrings(const toml::node& node, std::string_view name, const std::string& prefix) {
    const auto* list = node.as_array();
    if (list == nullptr) Refuse(node.source(), fmt::format("{} must be an array of strings, not {}", name, TypeName(node.type())));
    for (const toml::node& element : *list) {
      const auto* text = element.as_string();
      if (text == nullptr)
        Refuse(element.source(), fmt::format("entries of {} must be strings, not {}", name, TypeName(element.type())));
      Add(prefix + text->get(), element);
    }
  }

  // smram = ["START+SIZE:STATE", ...] and ec-calls = ["cmd:0x90", "read", ...]: the whole list is
  // one change; an empty array is a HOB without descriptors, or no EC call.
  void CollectJoined(const toml::node& node, std::string_view name) {
    const auto* list = node.as_array();
    if (list == nullptr) Refuse(node.source(), fmt::format("{} must be an array of strings, not {}", name, TypeName(node.type())));
    std::string entries;
    for (const toml::node& element : *list) {
      const auto* text = element.as_string();
      if (text == nullptr)
        Refuse(element.source(), fmt::format("entries of {} must be strings, not {}", name, TypeName(element.type())));
      entries += (entries.empty() ? "" : ",") + text->get();
    }
    Add(fmt::format("{}={}", name, list->empty() ? "none" : entries), node);
  }

  // [pci]: "B:D.F" = "absent" or "present".
  void CollectPci(const toml::table& table) {
    for (auto&& [key, node] : table) {
      // Only '=' is forbidden, as the location itself holds a colon. The state string is not
      // checked here; a wrong one is refused when the change is applied.
      const std::string_view location = PlainKey(key, "pci", "=");
      const auto* state = node.as_string();
      if (state == nullptr)
        Refuse(node.source(), fmt::format("pci.\"{}\" must be the string \"absent\" or \"present\", not {}", location,
                                          TypeName(node.type())));
      Add(fmt::format("pci:{}={}", location, state->get()), node);
    }
  }

  // [root-port]: "N" = "LINK", "N.endpoint" = "VID:DID", "N.capabilities" = "OFF:ID,...".
  void CollectRootPorts(const toml::table& table) {
    // Keys with a dot have to be quoted: a bare 1.endpoint is a dotted key in TOML, which makes 1
    // a table, and that is refused below as not being a string.
    for (auto&& [key, node] : table) {
      const std::string_view target = PlainKey(key, "root-port", ":=");
      const auto* text = node.as_string();
      if (text == nullptr)
        Refuse(node.source(), fmt::format("root-port.\"{}\" must be a string, not {}", target, TypeName(node.type())));
      Add(fmt::format("root-port:{}={}", target, text->get()), node);
    }
  }

  // root-port-functions = [F0, ..., F7]: the whole list is one change.
  void CollectRootPortFunctions(const toml::node& node) {
    const auto* list = node.as_array();
    if (list == nullptr)
      Refuse(node.source(), fmt::format("root-port-functions must be an array of numbers, not {}", TypeName(node.type())));
    std::string functions;
    for (const toml::node& element : *list)
      functions += (functions.empty() ? "" : ",") + NumberText(element, "a function number");
    Add(fmt::format("root-port-functions={}", functions), node);
  }

  // Under [mmio16] an entry 0x20 = 5 becomes "mmio16:0x20=5". The key also names the value in
  // messages.
  void CollectKeyed(const toml::table& table, const KeyedSection& section) {
    for (auto&& [key, node] : table) {
      const std::string_view target = PlainKey(key, section.name, section.forbidden);
      Add(fmt::format("{}{}={}", section.prefix, target, NumberText(node, target, section.booleanAllowed)), node);
    }
  }

  // [bytes.NAME]: OFFSET = [b0, b1, ...] stores consecutive bytes from OFFSET on.
  void CollectBytes(const toml::table& bytes) {
    for (auto&& [nameKey, node] : bytes) {
      const std::string_view variable = PlainKey(nameKey, "bytes", ":=[].");
      for (auto&& [offsetKey, list] : TableOf(node, fmt::format("[bytes.{}]", variable))) {
        const ParsedNumber offset = ParseNumber(offsetKey.str());
        if (!offset.problem.empty())
          Refuse(offsetKey.source(), fmt::format("offset '{}' {}", offsetKey.str(), offset.problem));
        const auto* values = list.as_array();
        if (values == nullptr)
          Refuse(list.source(), fmt::format("bytes at {} must be an array of byte values, not {}", offsetKey.str(),
                                            TypeName(list.type())));
        // An entry 0x10 = [1, 2] gives one change for offset 0x10 and one for 0x11, each located
        // at its own value.
        uint64_t at = offset.value;
        for (const toml::node& value : *values) {
          // at can be below the start only after wrapping past the last 64-bit offset: from
          // 0xFFFFFFFFFFFFFFFF the first value is accepted and the second, at 0, is refused.
          if (at < offset.value) Refuse(value.source(), "offset beyond 64 bits");
          Add(fmt::format("{}[{}]={}", variable, Hex(at), NumberText(value, "a byte value")), value);
          ++at;
        }
      }
    }
  }

  void CollectPcdBytes(const toml::table& table) {
    for (auto&& [key, node] : table) {
      const std::string_view token = PlainKey(key, "pcd-bytes", ":=");
      const auto* text = node.as_string();
      if (text == nullptr)
        Refuse(node.source(), fmt::format("bytes of token {} must be a string of hex digit pairs, not {}", token,
                                          TypeName(node.type())));
      Add(fmt::format("pcd-bytes:{}={}", token, text->get()), node);
    }
  }

  // [cpuid.LEAF]: eax, ebx, ecx, edx.
  void CollectCpuid(const toml::table& cpuid) {
    for (auto&& [leafKey, node] : cpuid) {
      // The dot is forbidden in leaf and register because it separates the two in the change: eax
      // = 5 under [cpuid.1] becomes "cpuid:1.eax=5".
      const std::string_view leaf = PlainKey(leafKey, "cpuid", ":=.");
      for (auto&& [registerKey, value] : TableOf(node, fmt::format("[cpuid.{}]", leaf))) {
        const std::string_view reg = PlainKey(registerKey, fmt::format("cpuid.{}", leaf), ":=.");
        Add(fmt::format("cpuid:{}.{}={}", leaf, reg, NumberText(value, reg)), value);
      }
    }
  }

  std::string fileDirectory_;
  std::vector<Change> changes_;
};

}  // namespace

void ApplyScenarioText(BoardDescription& board, std::string_view text, const std::string& sourceName,
                       const std::string& fileDirectory, const ScenarioChangeObserver& observer) {
  toml::table root;
  try {
    root = toml::parse(text, sourceName);
  } catch (const toml::parse_error& error) {
    throw InputError(fmt::format("{}: {}", Location(sourceName, error.source().begin), error.description()));
  }

  std::vector<Change> changes;
  try {
    ChangeList list(fileDirectory);
    list.CollectScenario(root);
    changes = list.InFileOrder();
  } catch (const ScenarioProblem& problem) {
    throw InputError(fmt::format("{}: {}", Location(sourceName, problem.at), problem.reason));
  }

  BoardDescription changed = board;
  for (const Change& change : changes) {
    try {
      ApplyBoardChange(changed, change.change);
    } catch (const InputError& error) {
      throw InputError(fmt::format("{}: {}", Location(sourceName, change.at), error.what()));
    }
    if (observer) observer(changed, fmt::format("{}: \"{}\"", Location(sourceName, change.at), change.change));
  }
  board = std::move(changed);
}

namespace {

// Larger than any scenario a person writes (a whole 64 KiB variable as byte lists is under 1 MiB),
// and small enough that reading it cannot exhaust a 32-bit process.
constexpr size_t MaxScenarioBytes = 16 << 20;

// The limit is given twice, as a number and in words, and the two have to be kept in step by hand:
// 16 << 20 is 16,777,216 bytes, or 16 MiB.
std::string ReadScenarioFile(const std::string& path) {
  return ReadInputFile(path, "scenario file", MaxScenarioBytes, "the 16 MiB a scenario may have");
}

}  // namespace

void ApplyScenarioFileObserved(BoardDescription& board, const std::string& path, const ScenarioChangeObserver& observer) {
  const auto slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  ApplyScenarioText(board, ReadScenarioFile(path), path, directory, observer);
}

void ApplyScenarioFile(BoardDescription& board, const std::string& path) { ApplyScenarioFileObserved(board, path, {}); }

}  // namespace platform
