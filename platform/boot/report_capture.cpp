#include "platform/boot/report_capture.h"

#include <cstring>

#include "module/pi/ec_service.h"
#include "module/pi/guids.h"
#include "platform/devices/chipset.h"
#include "platform/firmware/flash_regions.h"
#include "platform/firmware/hook_host.h"
#include "platform/firmware/pcd_database.h"
#include "platform/firmware/silicon_code.h"
#include "platform/firmware/trace_handle.h"
#include "platform/machine/machine.h"
#include "platform/machine/pci_ecam_window.h"
#include "platform/pei/pei_core.h"
#include "platform/text/access_text.h"
#include "platform/report/capture/board_inputs_capture.h"
#include "platform/report/capture/logo_capture.h"
#include "platform/devices/flash_window.h"
#include "platform/report/capture/microcode_capture.h"
#include "platform/report/model/cache_map.h"
#include "platform/report/capture/hda_capture.h"
#include "platform/report/capture/lpc_capture.h"
#include "platform/report/capture/root_port_capture.h"
#include "platform/report/capture/subsystem_id_capture.h"
#include "platform/report/capture/extraction_capture.h"
#include "platform/report/capture/crash_log_capture.h"
#include "platform/report/capture/gpio_capture.h"
#include "platform/report/capture/policy_capture.h"
#include "platform/report/capture/warnings_capture.h"
#include "platform/report/security/security_capture.h"
#include "platform/report/security/security_summary.h"
#include "platform/text/guid_text.h"

namespace platform {
namespace {

// Takes type and length from the HOB's header in memory and copies the bytes behind the header, so
// the result no longer depends on the core's memory.
HobReport CaptureHob(const CreatedHobRecord& created) {
  // The module may have changed the HOB after creating it; report it as it is now.
  const auto* header = reinterpret_cast<const EFI_HOB_GENERIC_HEADER*>(created.address);
  HobReport hob;
  hob.type = header->HobType;
  hob.length = header->HobLength;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(header);
  size_t dataOffset = sizeof(EFI_HOB_GENERIC_HEADER);
  // A GUID HOB too short to hold its GUID is handled as a plain one, because reading Name would
  // run past its end.
  if (hob.type == EFI_HOB_TYPE_GUID_EXTENSION && hob.length >= sizeof(EFI_HOB_GUID_TYPE)) {
    const auto* guidHob = reinterpret_cast<const EFI_HOB_GUID_TYPE*>(header);
    hob.guid = guidHob->Name;
    hob.name = GuidName(guidHob->Name);
    dataOffset = sizeof(EFI_HOB_GUID_TYPE);
  }
  // HobLength counts the header too: a GUID HOB of length 32 has a 24-byte header and yields 8
  // data bytes. A length no greater than the header leaves data empty.
  if (hob.length > dataOffset) hob.data.assign(bytes + dataOffset, bytes + hob.length);
  return hob;
}

}  // namespace

std::vector<std::string> SplitDebugLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Empty lines in the middle are kept, but a final newline adds none, since start then equals the
  // size. "a\r\n\nb" gives "a", "" and "b".
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    // After a last line without a newline, end is the text size, so this steps past it and ends
    // the loop.
    start = end + 1;
  }
  return lines;
}

BootReport CaptureReport(const BootCapture& capture, const BootOptions& options) {
  BootReport report;
  // A module function's host address changes with every process; the report names it instead.
  const ModuleCodeAt codeAt = [&module = capture.module](uint32_t address) -> std::optional<CodeReference> {
    // Only the exact start of a symbol counts; an address inside a function gets no reference.
    const ModuleSymbol* symbol = module.SymbolAt(address);
    if (symbol == nullptr) return std::nullopt;
    return CodeReference{0, symbol->name, symbol->imageOffset};
  };
  const ModuleRecords& records = capture.core.Records();
  report.bootErrors = capture.bootErrors;

  if (capture.chipset.postCodes != nullptr) report.postCodes = capture.chipset.postCodes->Values();
  report.debugLines = SplitDebugLines(capture.traceHandle.Text());

  report.entryStatus = records.entryStatus;
  for (const auto& run : records.callbacks)
    report.callbacks.push_back({capture.module.SymbolName(run.callback), run.status});
  // Before any other capture reads a device: the devices' records of reads are the module's alone.
  if (capture.board != nullptr && capture.boardQueries != nullptr && capture.boardItems != nullptr) {
    // Uses the names already in report.callbacks, so the callbacks must be captured before this
    // block.
    std::vector<std::string> callbacksRun;
    for (const CallbackStatusReport& run : report.callbacks) callbacksRun.push_back(run.callback);
    report.boardInputs =
        CaptureBoardInputs({*capture.board, *capture.boardQueries, *capture.boardItems, capture.core, capture.chipset, callbacksRun});
  }

  // In list order: the order in which they were appended before the end HOB.
  for (const auto* header : capture.core.Hobs())
    for (const auto& created : records.hobs)
      if (created.address == reinterpret_cast<uintptr_t>(header)) report.hobs.push_back(CaptureHob(created));

  for (const auto& ppi : capture.core.ModulePpis()) report.ppis.push_back({ppi.guid, GuidName(ppi.guid)});
  for (const auto& notification : capture.core.ModuleNotifications())
    report.notifications.push_back({notification.guid, GuidName(notification.guid), notification.flags,
                                    capture.module.SymbolName(notification.callback)});

  // Writes that returned an error are left out. The last field is the width in bytes: 1 for Set8,
  // 4 for Set32 and 8 for any other access.
  for (const auto& write : capture.pcds.Writes())
    if (!EFI_ERROR(write.status))
      report.pcdWrites.push_back({write.token, write.value, write.tokenSpace,
                                  static_cast<uint8_t>(write.access == PcdAccess::Set8 ? 1 : write.access == PcdAccess::Set32 ? 4 : 8)});

  for (const MsrWrite& write : capture.machine.Msrs().Writes()) report.msrWrites.push_back({write.index, write.value});

  const auto& calls = capture.hookHost.Calls();
  // Only the last recorded call is reported; if it did not reach a hook, report.hook keeps its
  // default even when an earlier call did.
  if (!calls.empty() && calls.back().called) report.hook = {true, calls.back().status, calls.back().value};

  // Integer division drops the remainder: 1999 ns is reported as 1 us.
  report.timeUs = capture.machine.NowNs() / 1000;
  report.stackBytes = capture.core.StackHighWaterBytes();
  report.guestErrors = capture.machine.GuestErrors().Messages();
  report.policy = CapturePolicy(capture.silicon, codeAt);
  report.cacheMap = CaptureCacheMap(capture.machine);
  report.lpc = CaptureLpcDecodes(capture.chipset);
  // Regions only from a flash module that was there to answer the module.
  const bool flashModule = capture.core.FindPpi(FlashRegionPpiGuid) == capture.flashRegions.Interface();
  // A null region list stands for a flash module whose PPI is not the one found in the core, for
  // instance because the board leaves it out.
  report.flashProtection =
      CaptureFlashProtection(report.policy, flashModule ? &capture.flashRegions.Regions() : nullptr);
  report.gpio = CaptureGpio(capture.chipset, report.hobs);
  report.rootPorts = CaptureRootPorts(capture.chipset, report.policy, capture.machine.NowNs());
  report.extraction =
      CaptureExtraction(report.hobs, capture.extractionCalls,
                        [&](uintptr_t address) { return capture.module.SymbolName(address); });
  // After the extraction's decode, which reads the handlers' addresses from these bytes.
  for (HobReport& hob : report.hobs) hob.codeReferences = NameCodeAddresses(hob.data, codeAt);
  // Stays without a value when there is no such HOB, which keeps that case apart from a HOB with
  // an empty payload.
  std::optional<std::vector<uint8_t>> hashedTable;
  if (const EFI_HOB_GUID_TYPE* hob = capture.core.FindGuidHob(HashedTableHobGuid)) {
    const auto* data = reinterpret_cast<const uint8_t*>(hob + 1);
    const size_t length = hob->Header.HobLength;
    // The lengths are unsigned, so a HobLength below the header size would wrap to a huge count;
    // it gives zero bytes instead. A length of 56 gives 32.
    hashedTable.emplace(data, data + (length > sizeof(*hob) ? length - sizeof(*hob) : 0));
  }
  // This assignment replaces the whole ecService section, so the calls and the service's code
  // reference must be filled in after it.
  report.ecService = DecodeEcService(report.policy, hashedTable);
  report.ecService.calls = capture.silicon.EcCalls();
  if (const PolicyBlockReport* block = report.policy.FindBlock(PolicyStage::PostMem, "EcServiceBlock");
      block != nullptr && report.ecService.blockFound)
    if (const CodeReference* code = CodeReferenceAt(block->codeReferences, EcBlockService)) report.ecService.serviceCode = *code;
  report.crashLog = CaptureCrashLogReport(capture.core.Memory(), report.hobs);
  report.logo = CaptureLogoReport(report.policy, capture.core.Memory());
  report.pciInterrupts = DecodePciInterrupts(report.policy);
  report.hda = CaptureHda(report.policy, capture.core.Memory());
  report.subsystemIds = CaptureSubsystemIds(capture.machine);
  // Read from the window's bytes, not through the bus: the report's reads are no guest accesses.
  const FlashWindow* const flash = capture.flash;
  // Returns false and leaves the output untouched when there is no flash or when the range is not
  // wholly inside the window.
  const FlashRangeReader flashBytes = [flash](uint64_t address, std::span<uint8_t> out) {
    // The lower bound is tested first because the unsigned subtraction would wrap for an address
    // below the window. The sum then covers the end of the range: 16 bytes starting 8 bytes before
    // the window's end are refused.
    if (flash == nullptr || address < FlashWindowBase || address - FlashWindowBase + out.size() > FlashWindowSize) return false;
    flash->CopyBytes(static_cast<uint32_t>(address - FlashWindowBase), out);
    return true;
  };
  report.microcode = CaptureMicrocodeReport(report.pcdWrites, report.hobs, flashBytes);
  // The summary takes the report as filled so far, so a section it draws on has to be captured
  // above. Warnings and trace are still empty here.
  if (capture.board != nullptr) {
    const SecuritySources sources{*capture.board, capture.machine, capture.chipset, capture.core, capture.flash, flashModule};
    report.security = SummarizeSecurity(report, ObserveSecurity(sources, report.cacheMap));
  }
  report.warnings = CaptureWarnings(capture.machine, capture.flash);
  if (options.trace) report.trace = AccessLogText(capture.machine.Log());
  return report;
}

}  // namespace platform
