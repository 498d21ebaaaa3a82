// What a boot leaves behind, captured from the platform after the end of PEI. Printed for people
// (report_text) or machines (report_json), and compared between boots.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "module/pi/efi_types.h"
#include "platform/report/model/board_inputs_report.h"
#include "platform/report/model/cache_map.h"
#include "platform/report/model/extraction_report.h"
#include "platform/report/model/flash_protection_report.h"
#include "platform/report/model/crash_log_report.h"
#include "platform/report/model/logo_report.h"
#include "platform/report/model/lpc_report.h"
#include "platform/report/model/root_port_report.h"
#include "platform/report/model/hda_report.h"
#include "platform/report/model/subsystem_id_report.h"
#include "platform/report/model/gpio_report.h"
#include "platform/report/model/microcode_report.h"
#include "platform/report/model/ec_service_report.h"
#include "platform/report/model/pci_interrupt_report.h"
#include "platform/report/model/policy_report.h"
#include "platform/report/model/security_report.h"
#include "platform/report/model/code_reference.h"
#include "platform/report/model/report_warnings.h"
#include "platform/report/model/report_inputs.h"

namespace platform {

struct HobReport {
  uint16_t type = 0;
  uint16_t length = 0;
  std::optional<EFI_GUID> guid;   // GUID-extension HOBs
  std::string name;               // known name of the GUID, or empty
  std::vector<uint8_t> data;      // bytes after the GUID-HOB header (after the 8-byte header otherwise)
  std::vector<CodeReference> codeReferences;  // dwords of data that hold a module function
};

struct PpiReport {
  EFI_GUID guid{};
  std::string name;
};

struct NotificationReport {
  EFI_GUID guid{};
  std::string name;
  uint32_t flags = 0;
  std::string callback;
};

struct CallbackStatusReport {
  std::string callback;
  EFI_STATUS status = 0;
};

struct PcdWriteReport {
  uint32_t token = 0;
  uint64_t value = 0;
  std::optional<EFI_GUID> tokenSpace;  // writes through the PI PCD PPI
  uint8_t bytes = 8;                   // the width of the setter the module called
};

struct MsrWriteReport {
  uint32_t index = 0;
  uint64_t value = 0;
};

struct HookReport {
  bool called = false;
  EFI_STATUS status = 0;
  uint32_t value = 0;
};

struct BootReport {
  // Records of the boot that a capacity cut short; what the report states never comes from them.
  std::vector<ReportWarning> warnings;
  ReportInputs inputs;  // what made the report: program, module image, board; set by the command
  // Stand-ins of other modules that could not do their part (an install or HOB that failed), as
  // "NAME not installed: STATUS (what the boot lacks)"; the boot went on without them.
  std::vector<std::string> bootErrors;
  std::vector<uint32_t> postCodes;
  std::vector<std::string> debugLines;
  std::optional<EFI_STATUS> entryStatus;       // absent when the entry point did not run
  std::vector<CallbackStatusReport> callbacks;  // in the order they ran
  std::vector<HobReport> hobs;                 // created by the module, in list order
  std::vector<PpiReport> ppis;                 // installed by the module
  std::vector<NotificationReport> notifications;  // registered by the module
  std::vector<PcdWriteReport> pcdWrites;
  std::vector<MsrWriteReport> msrWrites;
  HookReport hook;
  uint64_t timeUs = 0;
  uint32_t stackBytes = 0;
  BoardInputsReport boardInputs;               // what the module read of the board's other inputs
  std::vector<std::string> guestErrors;        // accesses a real device would not have accepted
  PolicyReport policy;                         // both policy tables at the end of the boot
  std::vector<CacheMapRange> cacheMap;         // effective memory types; empty when no MTRR was written
  LpcDecodeReport lpc;                         // the LPC decode registers and their copies
  FlashProtectionReport flashProtection;       // the flash ranges the PCH is to protect
  GpioReport gpio;                             // pads changed since power-on, locks, the unlock HOB
  std::vector<RootPortReport> rootPorts;       // each PCI Express root port and the link checks it saw
  std::optional<ExtractionReport> extraction;  // absent when the module made no extraction registry
  EcServiceReport ecService;                   // EcServiceBlock decoded, its digest checked
  CrashLogReport crashLog;                     // the crash-log HOB and the copies it names
  std::optional<LogoReport> logo;              // SaGraphicsBlock's logo fields; absent without the block
  PciInterruptReport pciInterrupts;            // PchInterruptBlock's entries after the update
  HdaReport hda;                               // the verb tables PchHdaBlock names
  std::vector<SubsystemIdReport> subsystemIds;  // subsystem registers the boot wrote
  MicrocodeReport microcode;                   // the recorded patch and CpuPowerInfoHob
  SecurityReport security;                     // what holds and what is left open after the boot
  std::optional<std::vector<std::string>> trace;  // the access log, when asked for
};

}  // namespace platform
