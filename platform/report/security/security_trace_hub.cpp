// trace-hub-lock: tracing is open to the host when the ME has not locked it out (0:22:0 dword 0x6C
// bit 1) and the boot left it in use: a trace hub reporting itself in use, or a trace buffer
// reserved for the hubs (SiOptionBlock 0x2C). A host that can read the trace buffer or drive the
// hubs reads what firmware and the ME trace.
#include <fmt/format.h>

#include <cstring>

#include "platform/report/security/security_summary.h"
#include "platform/report/security/security_values.h"

namespace platform {

namespace {

constexpr uint32_t TraceLocked = 1u << 1;
constexpr uint32_t HubInUse = 1u << 24;
constexpr uint32_t BufferBaseOffset = 0x2C;

}  // namespace

SecurityItemReport EvaluateTraceHubLock(const BootReport& report, const SecurityObservations& observations) {
  SecurityItemReport item = SecurityItem("trace-hub-lock", "tracing locked out or not in use");
  const bool locked = observations.mePresent && (observations.meStatus6C & TraceLocked) != 0;
  item.deciding.push_back({"0:22:0 reg 0x6C", observations.mePresent
                                                  ? fmt::format("0x{:08X} (bit 1 {})", observations.meStatus6C, locked ? "set: locked by the ME" : "clear")
                                                  : std::string("(ME absent: nothing locks tracing)")});
  bool inUse = false;
  for (size_t i = 0; i < observations.traceHubs.size(); ++i) {
    const TraceHubObservation& hub = observations.traceHubs[i];
    const bool active = hub.present && (hub.status & HubInUse) != 0;
    inUse = inUse || active;
    item.deciding.push_back({fmt::format("trace hub {} status", i),
                             hub.present ? fmt::format("0x{:08X}{}", hub.status, active ? " (in use)" : "") : std::string("(absent)")});
  }
  uint32_t buffer = 0;
  if (const PolicyBlockReport* block = report.policy.FindBlock(PolicyStage::PostMem, "SiOptionBlock");
      block != nullptr && block->bytes.size() >= BufferBaseOffset + 4)
    std::memcpy(&buffer, &block->bytes[BufferBaseOffset], 4);
  item.deciding.push_back({"SiOptionBlock 0x2C (trace buffer)", fmt::format("0x{:08X}", buffer)});
  item.deciding.push_back(VariableValue(observations, "SiSetup", "Si", 0x01));
  item.deciding.push_back(VariableValue(observations, "SaSetup", "Sa", 0x8B));
  item.deciding.push_back(VariableValue(observations, "PchSetup", "Pch", 0x630));

  if (locked) {
    SetVerdict(item, false, "the ME has locked tracing out");
    return item;
  }
  const bool open = inUse || buffer != 0;
  SetVerdict(item, open,
          open ? fmt::format("tracing is not locked and is in use ({})", inUse ? "a trace hub is in use" : "a trace buffer is reserved")
               : std::string("tracing is not locked, but no trace hub is in use and no buffer is reserved"));
  return item;
}

}  // namespace platform
