// Turns what the platform holds after the end of PEI into a BootReport.
#pragma once

#include "platform/boot/boot_runner.h"
#include "platform/machine/access_log.h"
#include "platform/firmware/section_extraction.h"

namespace platform {

class Machine;
class PeiCore;
class PcdDatabase;
class TraceHandle;
class HookHost;
class SiliconCode;
class FlashRegions;
struct Chipset;
class FlashWindow;
class BoardQueryPpis;
class BoardItems;

struct BootCapture {
  const Machine& machine;
  const Chipset& chipset;
  const PeiCore& core;
  const PcdDatabase& pcds;
  const TraceHandle& traceHandle;
  const HookHost& hookHost;
  const SiliconCode& silicon;
  const FlashRegions& flashRegions;
  const ModuleImage& module;
  const std::vector<std::string>& bootErrors;
  const std::vector<ExtractionCall>& extractionCalls;  // the sections the core opened
  const FlashWindow* flash = nullptr;  // the flash the microcode patch is read from
  const BoardDescription* board = nullptr;  // the board booted: the values the security summary names
  const BoardQueryPpis* boardQueries = nullptr;  // what the module asked of the board-list and board-setting PPIs
  const BoardItems* boardItems = nullptr;        // what it asked of the board-item PPI
};

BootReport CaptureReport(const BootCapture& capture, const BootOptions& options);

// The debug text as lines, line endings removed; a last line without an ending is kept.
std::vector<std::string> SplitDebugLines(const std::string& text);

}  // namespace platform
