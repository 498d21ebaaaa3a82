// Everything a boot depends on. The default board fills one in; scenario files and --set
// options change it; the boot runner builds the simulated platform from it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "module/pi/efi_types.h"
#include "module/pi/firmware_volume.h"
#include "platform/board/absent_names.h"
#include "platform/board/pci_interrupt_routing.h"
#include "platform/devices/chipset.h"
#include "platform/pei/pei_core_settings.h"

namespace platform {

// Non-volatile, boot-services and runtime access: what setup menus store their settings with.
inline constexpr uint32_t DefaultVariableAttributes = 0x7;

struct BoardVariable {
  std::string name;  // as stored, e.g. "Setup", "NV_SIO0_LD0"
  EFI_GUID vendor{};
  std::vector<uint8_t> bytes;
  uint32_t attributes = DefaultVariableAttributes;
};

// One section of a firmware file: plain bytes under a section type, or (type
// EFI_SECTION_GUID_DEFINED) bytes that only the handler of definitionGuid can interpret, behind a
// GUID-defined section header. largeHeader asks for the header form whose size bytes hold FF FF FF
// and whose 32-bit size follows at +4: the form sections of 16 MiB or more need, which build tools
// also write for smaller ones. (lzma_payload.h makes LZMA-compressed sections.)
struct BoardSection {
  uint8_t type = EFI_SECTION_RAW;
  EFI_GUID definitionGuid{};  // GUID-defined sections only
  uint16_t guidedAttributes = EFI_GUIDED_SECTION_PROCESSING_REQUIRED;  // GUID-defined sections only
  std::vector<uint8_t> bytes;
  bool largeHeader = false;
};

// A file whose sections the volume build carries compressed: all of them, in file order, as the
// decoded stream of one LZMA GUID-defined section, the file's only section (what a firmware build
// makes of a file it is told to compress). The damage makes a section that must fail to open, so
// that a boot reaches the failure paths of whoever opens it.
enum class LzmaDamage : uint8_t {
  None,
  Corrupt,      // the stream's first byte, which a range decoder requires to be zero, is not
  Truncated,    // the stream ends halfway, before the stated size is reached
  UnknownSize,  // the uncompressed size reads all ones: not stored
  OtherGuid,    // under a GUID no handler is registered for (the PI CRC32 section's)
};
struct LzmaCarriage {
  bool largeHeader = false;  // EFI_GUID_DEFINED_SECTION2, size bytes FF FF FF
  LzmaDamage damage = LzmaDamage::None;
  bool operator==(const LzmaCarriage&) const = default;
};

struct BoardFile {
  EFI_GUID name{};
  uint8_t type = EFI_FV_FILETYPE_FREEFORM;
  std::vector<BoardSection> sections;  // in file order
  // A file without sections (a raw file such as the microcode file): its bytes after the header.
  std::vector<uint8_t> rawBody{};
  std::optional<LzmaCarriage> lzma{};  // the sections compressed into one, when the volume is built
};

// A firmware volume of the flash: its files in volume order, its size in bytes (a whole number
// of 4 KiB blocks; 0 for the fewest blocks that hold the files) and the flash address of its first
// byte, in the 16 MiB window below 4 GiB on a 4 KiB block. Space after the last file is erased
// flash, room for files that a later build adds. A volume the PEI core does not dispatch from (a
// microcode volume, say) is in flash but not in the core's volume records.
struct BoardVolume {
  std::vector<BoardFile> files;
  uint32_t size = 0;
  uint32_t flashAddress = 0;
  bool knownToCore = true;
};

// One processor microcode update of the board's microcode volume. dataSize 0 makes an update of
// the first format (2000 bytes of data, total 2048, no extended table); otherwise the data takes
// dataSize bytes (a multiple of 4). An extended signature table follows the data when
// extendedTable is set, with the entries listed; its claimed count can be set apart from them (a
// table that claims 20 or more entries). The update's checksums are right unless wrongChecksum.
struct MicrocodeSignature {
  uint32_t signature = 0;
  uint32_t flags = 0;
  bool operator==(const MicrocodeSignature&) const = default;
};

struct MicrocodeUpdate {
  uint32_t signature = 0;
  uint32_t flags = 0;
  uint32_t revision = 0;
  uint32_t date = 0;  // BCD 0xMMDDYYYY
  uint32_t dataSize = 0;
  bool extendedTable = false;
  std::vector<MicrocodeSignature> extended;
  std::optional<uint32_t> extendedCount;  // written in place of the number of entries
  bool wrongChecksum = false;
  bool operator==(const MicrocodeUpdate&) const = default;
};

struct CpuidLeaf {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

struct BoardDescription {
  EFI_BOOT_MODE bootMode = 0;

  // Permanent memory the PEI core hands out (HOB list, pool and pages), in bytes: a whole number
  // of 4 KiB pages from MinPermanentMemorySize to MaxPermanentMemorySize.
  uint32_t memorySize = DefaultPermanentMemorySize;

  // Variable store, in store order. A variable that is absent from this list is missing.
  std::vector<BoardVariable> variables;

  // PCD database: token number -> value. Pointer tokens (GetPtr) hold their bytes separately.
  std::map<uint32_t, uint64_t> pcds;
  std::map<uint32_t, std::vector<uint8_t>> pcdBuffers;

  // Processor.
  std::map<uint32_t, uint64_t> msrs;
  std::map<uint32_t, CpuidLeaf> cpuid;

  // Device registers set directly: physical address -> (width in bytes, value), applied after the
  // devices are built, as if firmware before this module or the hardware straps had set them.
  struct RegisterValue {
    unsigned width = 4;
    uint32_t value = 0;
  };
  std::map<uint32_t, RegisterValue> mmio;

  // Chipset devices: which are there, hidden or absent, and their register values at reset.
  ChipsetSettings chipset;

  // Stand-ins' PPIs, HOBs and boot steps left out, named as the module names them
  // (for example "TraceHandleHob", "HookHostPpi", "EFI_PEI_END_OF_PEI_PHASE_PPI").
  std::set<std::string> absent;

  // Status that the policy gate (the first member of PolicyTriggerPpi) returns.
  EFI_STATUS triggerStatus = 0;

  // Fields of the silicon code's policy blocks as an earlier policy phase left them before this
  // module's update (the pre-memory blocks that the end-of-PEI set-up reads, for instance), applied
  // in order over the silicon defaults. Offsets count from the block start, inside its data.
  struct PolicyPreset {
    std::string block;  // catalogue name, e.g. "DebugEnableBlock"
    uint32_t offset = 0;
    unsigned width = 1;  // 1, 2 or 4 bytes, little-endian
    uint32_t value = 0;
  };
  std::vector<PolicyPreset> policyPresets;

  // What the BoardListPpi stand-in answers, whatever list of board numbers it is asked about: the
  // status of the query and, unless that status is an error, the 32-bit result it writes.
  struct BoardListAnswer {
    EFI_STATUS status = 0;
    uint32_t result = 0;
  };
  BoardListAnswer boardList;

  // The board settings the BoardSettingPpi stand-in holds, by setting number (all in the setting
  // space 417ACEE0-6FA9-4A82-99D7-F9B1DD271E48). A read returns status: an error status delivers
  // no bytes, success or a warning status (for example 0x00000003) delivers them. A setting that
  // is not listed reads as EFI_NOT_FOUND.
  struct BoardSetting {
    std::vector<uint8_t> bytes;
    EFI_STATUS status = 0;
  };
  std::map<uint32_t, BoardSetting> boardSettings;

  // What the stand-in of the board module's PPI 8283427A-70E9-4B71-9B16-A619EB5AA7FF (BoardItemPpi,
  // left out with that absent name) answers through its fourth member, by item number: the byte it
  // writes into the caller's result (none: it writes nothing) and the status it returns. An item
  // that is not listed writes nothing and returns EFI_NOT_FOUND.
  struct BoardItemAnswer {
    std::optional<uint8_t> byte;
    EFI_STATUS status = 0;
    bool operator==(const BoardItemAnswer&) const = default;
  };
  std::map<uint32_t, BoardItemAnswer> boardItems;

  // The flash regions the FlashRegionPpi stand-in reports, by region number: base (an offset in
  // the flash part) and size, and the status of the query (an error status delivers neither). A
  // region that is not listed answers EFI_NOT_FOUND.
  struct FlashRegion {
    uint32_t base = 0;
    uint32_t size = 0;
    EFI_STATUS status = 0;
    bool operator==(const FlashRegion&) const = default;
  };
  std::map<uint32_t, FlashRegion> flashRegions;

  // The five range entries of RecoveryFixupHob (524ED3CA-B250-49F5-94D9-A2BAFFC70E14), which the
  // recovery module publishes before this module runs (left out with the absent name
  // "RecoveryFixupHob"), at data offset 0x7CC: word 0 with its enable bits 0 and 1, and word 1.
  struct RecoveryRange {
    uint32_t control = 0;
    uint32_t limit = 0;
    bool operator==(const RecoveryRange&) const = default;
  };
  std::array<RecoveryRange, 5> recoveryRanges{};
  // A table of PCI functions and subsystem values that another module hands in through
  // SaSsidTablePpi or PchSsidTablePpi; without one the PPI is not installed (the default board).
  struct SsidTableEntry {
    uint64_t address = 0;  // EFI_PEI_PCI_CFG2_PPI form: function bits 8-15, device 16-23, bus 24-31
    uint32_t value = 0;    // subsystem vendor ID in bits 0-15, subsystem ID in bits 16-31
    bool operator==(const SsidTableEntry&) const = default;
  };
  struct SsidTable {
    bool nullTable = false;  // the PPI is installed with a table address of 0
    std::vector<SsidTableEntry> entries;
    bool terminated = true;  // an entry of all-ones address follows the entries
    bool operator==(const SsidTable&) const = default;
  };
  std::optional<SsidTable> saSsidTable;
  std::optional<SsidTable> pchSsidTable;

  // The SMRAM descriptor HOB that the SMM set-up publishes before this module runs (left out with
  // the absent name "SmramDescriptorHob"). Descriptors in HOB order; claimedCount, when set, is
  // written as the HOB's descriptor count in place of the real number (a count that claims more
  // descriptors than the HOB holds, or fewer).
  struct SmramDescriptor {
    uint64_t physicalStart = 0;
    uint64_t cpuStart = 0;
    uint64_t size = 0;
    uint64_t state = 0;
  };
  struct Smram {
    std::vector<SmramDescriptor> descriptors;
    std::optional<uint32_t> claimedCount;
  };
  Smram smram;

  // The data of HashedTableHob, which another module publishes before this module runs (left out
  // with the absent name "HashedTableHob"): the table starts at byte 0 with its 32-bit length, and
  // the bytes at 0x84 and 0x2F0 go to the EC service block. Published as given, whatever the
  // length word claims, so that a table reaching past its HOB can be booted.
  std::vector<uint8_t> hashedTable;

  // What the silicon code asks of the EC through the EC service routine it finds in
  // EcServiceBlock, once the policy update is done: in order, each a command byte, a data byte or a
  // read of one answer byte.
  struct EcCall {
    enum class Kind : uint8_t { Command = 1, Data = 2, Read = 3 };
    Kind kind = Kind::Read;
    uint8_t byte = 0;  // the command or data byte
    bool operator==(const EcCall&) const = default;
  };
  std::vector<EcCall> ecCalls;

  // The flash's firmware volumes; those the PEI core knows are in its records, in this order, which
  // is the order FfsFindNextVolume reports them. moduleVolume is the index in this list of the one
  // the core dispatched this module from.
  std::vector<BoardVolume> volumes;
  uint32_t moduleVolume = 0;

  // The PCI interrupt routing the firmware build stored in flash, compressed; its file in volumes
  // is rebuilt from this whenever it changes (StorePciInterruptFile).
  PciInterruptData pciInterruptData;
  // The microcode volume at 0xFFCD0000, which the PEI core does not know: its microcode file holds
  // these updates in order, each on a 16-byte boundary. Without microcodeVolume the flash there is
  // erased.
  bool microcodeVolume = true;
  std::vector<MicrocodeUpdate> microcodeUpdates;

  // Whether the board has a MicrocodeProviderPpi (the default board has none) and what it answers:
  // the status and, unless that is an error, the flash address of the update it offers.
  struct MicrocodeProviderAnswer {
    bool installed = false;
    EFI_STATUS status = 0;
    uint32_t patch = 0;
    // When set, the patch is the flash address of this update of microcodeUpdates (0-based).
    std::optional<uint32_t> update;
  };
  MicrocodeProviderAnswer microcodeProvider;

  // The data of PolicyByteHob, another module's HOB whose first byte the microcode step reads (left
  // out with the absent name "PolicyByteHob"; empty data publishes a HOB with no data byte).
  std::vector<uint8_t> policyByteHob;

  BoardVariable* FindVariable(const std::string& name);
  const BoardVariable* FindVariable(const std::string& name) const;
  bool IsAbsent(const std::string& name) const { return absent.count(name) != 0; }
  bool IsAbsent(StandInId id) const { return absent.count(std::string(AbsentNameOf(id).name)) != 0; }
};

}  // namespace platform
