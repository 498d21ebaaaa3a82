#include "tools/peisim/mtrr_command.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "module/cache/apply_cache_ranges.h"
#include "module/cache/compute_variable_mtrrs.h"
#include "module/cache/mtrr_capability.h"
#include "module/cache/mtrr_registers.h"
#include "platform/machine/machine.h"
#include "platform/board/input_error.h"
#include "platform/report/json/mtrr_image_json.h"
#include "platform/report/model/mtrr_image_report.h"
#include "platform/report/text/mtrr_image_text.h"
#include "platform/text/guid_text.h"
#include "platform/text/memory_type_text.h"
#include "platform/text/number_text.h"
#include "tools/peisim/command_help.h"
#include "tools/peisim/output_formats.h"

namespace peisim {
namespace {

using nlohmann::json;

// Shared by both forms: vcnt matters only to the image form, scratch and capacity only to the
// calculation. The default type and the requests stay text here and are parsed when the command
// runs.
struct MtrrCommandOptions {
  bool calc = false;
  unsigned width = 39;  // as given; in the image form, what CPUID 0x80000008 reports
  unsigned vcnt = 10;
  std::string defaultType = "WB";
  uint64_t scratch = CacheRequestScratchSize;
  uint64_t capacity = 64;
  std::string format = TextFormat;
  std::vector<std::string> requests;
};

// ---- Input ----

std::string Hex(uint64_t value) { return platform::Hex(value); }

// Decimal or 0x-hex, optionally followed by K, M or G (binary multiples).
uint64_t ParseNumber(const std::string& text, const std::string& what) {
  const platform::ParsedNumber number = platform::ParseSizeNumber(text);
  // An empty problem text means the number was read; otherwise it becomes part of the message,
  // after the name of the option or request part in what.
  if (!number.problem.empty()) {
    throw platform::InputError(what + ": '" + text + "' " + std::string(number.problem) +
                               " (decimal or 0x-hex, K, M or G allowed)");
  }
  return number.value;
}

// Both limits are inclusive and are compared after the suffix is applied: for --capacity, 1M is
// 0x100000 and just fits, while for --width, 1K is 1024 and is refused.
uint64_t ParseBounded(const std::string& text, const std::string& what, uint64_t low, uint64_t high) {
  const uint64_t value = ParseNumber(text, what);
  if (value < low || value > high) {
    throw platform::InputError(what + ": " + text + " is outside " + std::to_string(low) + " to " +
                               std::to_string(high));
  }
  return value;
}

// The module takes a width above the architectural limit as that limit; the calculation form takes
// it the same way, so that both forms work in the address space the firmware would use.
unsigned EffectiveWidth(unsigned given) { return std::min(given, MaxPhysicalWidth); }

// Empty when the width is used as given, so callers test the text itself to decide whether to show
// it. A width of 60 gives the note that it is taken as 52.
std::string WidthNote(unsigned given) {
  if (given == EffectiveWidth(given)) return "";
  return fmt::format("--width {} is taken as {}, the most address bits a processor has", given, EffectiveWidth(given));
}

// Working memory of the size an option asks for, or a refusal that names the option: a 32-bit
// process cannot hold every size the option's range allows. Left uninitialised, since the module
// writes what it reads, so that a large area costs no memory until it is used.
template <typename T>
std::unique_ptr<T[]> AllocateFor(uint64_t count, const std::string& option, const std::string& what) {
  // A count of 0 still allocates one element, so a null pointer can only mean failure. The product
  // is formed in 64 bits, where the limits of --scratch and --capacity cannot overflow it.
  const uint64_t bytes = std::max<uint64_t>(count, 1) * sizeof(T);
  T* memory = nullptr;
  // The size is compared before the cast to size_t, which in a 32-bit process would cut a large
  // value down to a small allocation. The nothrow form turns exhaustion into the refusal below
  // instead of an exception without the option's name.
  if (bytes <= static_cast<uint64_t>(PTRDIFF_MAX)) memory = new (std::nothrow) T[static_cast<size_t>(bytes / sizeof(T))];
  if (memory == nullptr) {
    throw platform::InputError(option + ": " + what + " cannot be allocated by this process");
  }
  return std::unique_ptr<T[]>(memory);
}

// The image form hands a request's type to the module as given, so that its refusal of a code that
// is no memory type can be seen; the calculation and the default type take memory types only.
uint32_t ParseType(const std::string& text, const std::string& what, bool anyCode) {
  // Type names are tried first. A numeric code is accepted only with anyCode, and only up to 0xFF.
  if (const std::optional<uint32_t> type = platform::ParseMemoryType(text)) return *type;
  const platform::ParsedNumber code = platform::ParseNumber(text);
  if (anyCode && code.problem.empty() && code.value <= 0xFF) return static_cast<uint32_t>(code.value);
  throw platform::InputError(what + ": '" + text + "' is not a memory type (" +
                             std::string(anyCode ? "UC, WC, WT, WP, WB or a code 0-255" : platform::MemoryTypeChoices) +
                             ")");
}

// BASE+LENGTH:TYPE
CacheRange ParseRequest(const std::string& change, const char* kind, bool anyCode) {
  const std::string what = std::string(kind) + " '" + change + "'";
  // The text is split at the last colon and the first plus, and the plus must come first. For
  // 0x80000000+2G:WB the base is 0x80000000, the length 2G and the type WB.
  const size_t colon = change.rfind(':');
  const size_t plus = change.find('+');
  if (colon == std::string::npos || plus == std::string::npos || plus > colon) {
    throw platform::InputError(what + ": expected BASE+LENGTH:TYPE");
  }
  const uint64_t base = ParseNumber(change.substr(0, plus), what + " base");
  const uint64_t length = ParseNumber(change.substr(plus + 1, colon - plus - 1), what + " length");
  const uint32_t type = ParseType(change.substr(colon + 1), what + " type", anyCode);
  // No check is made here for an empty range or for base plus length; the calculation form does
  // that in ParseCoveringRanges, and the image form leaves it to the module.
  return CacheRange{base, length, static_cast<CacheType>(type)};
}

// ---- The calculation form ----

std::vector<CacheRange> ParseCoveringRanges(const std::vector<std::string>& texts, unsigned width,
                                            const std::string& widthNote) {
  // The original text travels with its range, so that a message after sorting can still quote what
  // was typed.
  struct Parsed {
    CacheRange range;
    std::string change;
  };
  std::vector<Parsed> parsed;
  for (const std::string& change : texts) parsed.push_back({ParseRequest(change, "range", false), change});
  // Ranges may be given in any order. The sort is stable, so of two ranges with the same base the
  // one given later is named as the overlap.
  std::stable_sort(parsed.begin(), parsed.end(),
                   [](const Parsed& a, const Parsed& b) { return a.range.Base < b.range.Base; });
  // The caller passes an effective width of at most 52, which keeps this shift within 64 bits.
  const uint64_t top = uint64_t{1} << width;
  const std::string widthHint = widthNote.empty() ? " (--width)" : " (" + widthNote + ")";
  // The end of the space covered so far; the next range has to begin exactly here. With width 36,
  // 0+2G:WB and 2G+62G:UC move it from 0 to 0x80000000 and then to 0x1000000000, which is the top.
  uint64_t expected = 0;
  std::vector<CacheRange> ranges;
  for (const Parsed& p : parsed) {
    const CacheRange& r = p.range;
    // Without this test an empty range could pass, since it neither leaves a gap nor moves the
    // expected base.
    if (r.Length == 0) throw platform::InputError("range '" + p.change + "' is empty");
    if (r.Base > expected) {
      throw platform::InputError("range '" + p.change + "' leaves a gap at [" + Hex(expected) + ", " + Hex(r.Base) + ")");
    }
    if (r.Base < expected) throw platform::InputError("range '" + p.change + "' overlaps the range before it");
    // Base equals expected at this point and is never above top, so the subtraction cannot wrap.
    // Adding base and length instead could overflow and let a huge length through.
    if (r.Length > top - r.Base) {
      throw platform::InputError("range '" + p.change + "' reaches past 2^" + std::to_string(width) + widthHint);
    }
    ranges.push_back(r);
    expected = r.Base + r.Length;
  }
  // The loop finds gaps only in front of a range; one after the last range shows here.
  if (expected != top) {
    throw platform::InputError("ranges end at " + Hex(expected) + ", not at 2^" + std::to_string(width) +
                               " = " + Hex(top) + widthHint);
  }
  return ranges;
}

// The calculation's own report of its need: with no scratch at all, every block reports what it
// needs and the call ends with the largest of them; 0 when no block needs any. nullopt when a
// block is larger than any scratch can hold (the calculation refuses it). The room for the
// output is enough for every whole block: a range splits into at most two per address bit.
std::optional<UINTN> ScratchNeed(const std::vector<CacheRange>& ranges, CacheType defaultType, uint64_t topAlignment) {
  // The probe works on a copy, so the caller's list reaches the real calculation as parsed,
  // whatever the probe does to its input.
  std::vector<CacheRange> copy = ranges;
  // For three ranges this is 3 * 128 + 64 = 448 entries, enough that the output room does not
  // decide the probe's result.
  std::vector<CacheRange> mtrrs(ranges.size() * 2 * 64 + 64);
  uint64_t none = 0;
  // Goes in as the size available, 0, and comes back as the size needed when the status is
  // EFI_BUFFER_TOO_SMALL.
  UINTN size = 0;
  UINTN count = 0;
  const EFI_STATUS status =
      ComputeVariableMtrrs(defaultType, topAlignment, copy.data(), static_cast<UINTN>(copy.size()), &none, &size,
                           mtrrs.data(), static_cast<UINTN>(mtrrs.size()), &count);
  if (status == EFI_BUFFER_TOO_SMALL) return size;
  if (status == EFI_SUCCESS) return 0;
  return std::nullopt;
}

void RunCalc(const MtrrCommandOptions& options, CommandContext& context) {
  const auto defaultType = static_cast<CacheType>(ParseType(options.defaultType, "--default", false));
  const unsigned width = EffectiveWidth(options.width);
  std::vector<CacheRange> ranges = ParseCoveringRanges(options.requests, width, WidthNote(options.width));
  const uint64_t topAlignment = uint64_t{1} << (width - 1);

  const std::optional<UINTN> needed = ScratchNeed(ranges, defaultType, topAlignment);
  const uint64_t scratchWords = options.scratch / sizeof(uint64_t) + 1;
  const std::unique_ptr<uint64_t[]> scratch =
      AllocateFor<uint64_t>(scratchWords, "--scratch", std::to_string(options.scratch) + " bytes of scratch");
  UINTN scratchSize = static_cast<UINTN>(options.scratch);
  const std::unique_ptr<CacheRange[]> room =
      AllocateFor<CacheRange>(options.capacity, "--capacity",
                              "room for " + std::to_string(options.capacity) + " MTRRs (" +
                                  std::to_string(options.capacity * sizeof(CacheRange)) + " bytes)");
  UINTN count = 0;
  const EFI_STATUS status =
      ComputeVariableMtrrs(defaultType, topAlignment, ranges.data(), static_cast<UINTN>(ranges.size()), scratch.get(),
                           &scratchSize, room.get(), static_cast<UINTN>(options.capacity), &count);
  const std::vector<CacheRange> mtrrs(room.get(), room.get() + count);

  if (options.format == JsonFormat) {
    json out;
    out["status"] = platform::StatusName(status);
    out["width"] = width;
    out["mtrrs"] = json::array();
    for (const CacheRange& m : mtrrs) out["mtrrs"].push_back(platform::CacheRangeJson(m.Base, m.Length, m.Type));
    out["scratchNeeded"] = needed ? json(Hex(*needed)) : json(nullptr);
    context.out << out.dump(2) << "\n";
  } else {
    if (!WidthNote(options.width).empty()) context.out << WidthNote(options.width) << "\n";
    context.out << fmt::format("MTRRs, in emission order ({}):\n", mtrrs.size());
    for (const CacheRange& m : mtrrs) context.out << "  " << platform::CacheRangeText(m.Base, m.Length, m.Type) << "\n";
    context.out << "status: " << platform::StatusName(status) << "\n";
    if (needed) {
      context.out << fmt::format("scratch needed: {} bytes ({} given)\n", *needed, options.scratch);
    } else {
      context.out << fmt::format("scratch needed: more than a 32-bit size can give, for a block too large to "
                                 "solve ({} given)\n",
                                 options.scratch);
    }
  }
  context.exitStatus = EFI_ERROR(status) ? ExitFailure : ExitSuccess;
}

// ---- The image form ----

// A processor as the requests see it: MTRRs with fixed ranges, VCNT variable pairs, the width.
void PrepareProcessor(platform::Machine& machine, unsigned width, unsigned vcnt) {
  // Bit 12 of EDX in CPUID leaf 1 announces MTRR support.
  machine.SetCpuid(1, 0, 0, 0, 1u << 12);
  // Names 0x80000008 as the highest extended leaf, so code that checks the limit first goes on to
  // read the width from it.
  machine.SetCpuid(0x80000000, 0x80000008, 0, 0, 0);
  machine.SetCpuid(0x80000008, width, 0, 0, 0);
  // VCNT is the low byte of the capability register, which is why --vcnt stops at 255.
  machine.SetMsr(MtrrCapabilityMsr, MtrrCapabilityFixedRanges | vcnt);
  machine.SetMsr(MtrrDefaultTypeMsr, 0);
}

// The image as the processor's registers hold it, with VCNT as the processor reports it.
platform::MtrrRegisterState ImageRegisters(const MtrrImage& image, unsigned width, unsigned vcnt) {
  platform::MtrrRegisterState registers;
  registers.width = width;
  registers.capability = MtrrCapabilityFixedRanges | vcnt;
  registers.defaultType = image.DefaultType;
  for (UINTN i = 0; i < FixedMtrrCount; ++i) registers.fixed[i] = image.Fixed[i];
  const UINTN pairs = std::min<UINTN>(vcnt, MaxVariableMtrrs);
  for (UINTN i = 0; i < pairs; ++i) registers.variable.push_back({image.Variable[i].Base, image.Variable[i].Mask});
  return registers;
}

void RunImage(const MtrrCommandOptions& options, CommandContext& context) {
  const auto defaultType = static_cast<CacheType>(ParseType(options.defaultType, "--default", false));
  std::vector<CacheRange> requests;
  for (const std::string& change : options.requests) requests.push_back(ParseRequest(change, "request", true));

  // The processor reports the width as given; the module applies its own limit to it, and what
  // the image means is read in the width the module used.
  platform::Machine machine;
  PrepareProcessor(machine, options.width, options.vcnt);
  const platform::ActiveMachineScope scope(machine);

  MtrrImage image;
  std::memset(&image, 0, sizeof(image));
  image.DefaultType = defaultType;
  platform::MtrrImageReport report;
  for (const CacheRange& r : requests) {
    // The same request on a copy with no scratch tells what the calculation needs; the image
    // itself gets the request exactly as the firmware makes it.
    MtrrImage probe = image;
    uint64_t none = 0;
    UINTN need = 0;
    const EFI_STATUS probeStatus = ApplyCacheRanges(&probe, &none, &need, &r, 1);
    report.requests.push_back({r.Base, r.Length, r.Type, SetRangeCacheType(&image, r.Type, r.Base, r.Length),
                               probeStatus == EFI_BUFFER_TOO_SMALL ? need : 0});
  }
  report.registers = ImageRegisters(image, EffectiveWidth(options.width), options.vcnt);

  if (options.format == JsonFormat) {
    context.out << platform::MtrrImageToJson(report).dump(2) << "\n";
  } else {
    if (!WidthNote(options.width).empty()) context.out << WidthNote(options.width) << "\n";
    context.out << platform::MtrrImageToText(report);
  }
  const bool allSucceeded = std::none_of(report.requests.begin(), report.requests.end(),
                                         [](const platform::MtrrImageRequest& r) { return EFI_ERROR(r.status); });
  context.exitStatus = allSucceeded ? ExitSuccess : ExitFailure;
}

}  // namespace

void AddMtrrCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<MtrrCommandOptions>();
  CLI::App* command = app.add_subcommand(
      "mtrr", "apply cache requests to a fresh MTRR image, or (--calc) run the least-MTRR calculation on a map");
  CLI::Option* calc =
      command->add_flag("--calc", options->calc, "compute variable MTRRs for a range list covering [0, 2^W)");
  command->add_option_function<std::string>(
      "--width",
      [options](const std::string& v) {
        options->width = static_cast<unsigned>(ParseBounded(v, "--width", 1, 255));
      },
      "physical address width W, 1 to 255 as CPUID 0x80000008 can report it; above 52, the most a processor "
      "has, taken as 52 (default 39)");
  command
      ->add_option_function<std::string>(
          "--vcnt",
          [options](const std::string& v) {
            options->vcnt = static_cast<unsigned>(ParseBounded(v, "--vcnt", 0, 255));
          },
          "variable MTRRs the processor reports, 0 to 255 (default 10)")
      ->excludes(calc);
  command->add_option("--default", options->defaultType, "default memory type (default WB)");
  command
      ->add_option_function<std::string>(
          "--scratch",
          [options](const std::string& v) { options->scratch = ParseBounded(v, "--scratch", 0, 0xFFFFFFFF); },
          "scratch bytes for the calculation, up to what this process can allocate (default 16K)")
      ->needs(calc);
  command
      ->add_option_function<std::string>(
          "--capacity",
          [options](const std::string& v) { options->capacity = ParseBounded(v, "--capacity", 0, 0x100000); },
          "room for this many MTRRs (default 64)")
      ->needs(calc);
  command->add_option("--format", options->format, "output format")->check(CLI::IsMember(DataFormats()));
  command->add_option("requests", options->requests, "BASE+LENGTH:TYPE requests (or ranges with --calc)")->required();
  SetCommandHelp(*command, "peisim mtrr 0+0xA0000:WB 0x7B000000+8M:UC",
                 {{ExitSuccess, "every request (or the calculation) succeeded"},
                  {ExitFailure, "a request or the calculation failed (its status is printed)"},
                  {ExitBadInput, BadInputMeaning}});
  command->callback([options, &context] {
    if (options->calc) {
      RunCalc(*options, context);
    } else {
      RunImage(*options, context);
    }
  });
}

}  // namespace peisim
