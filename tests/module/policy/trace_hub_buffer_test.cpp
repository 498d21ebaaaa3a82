/*
 * Runs UpdateTraceHubBuffer against a simulated PEI machine and checks which address it leaves in
 * SiOptionBlock and which pages it reserves. A test edits a BoardDescription first, because the
 * fixture's constructor takes the variables, boot mode and absent services from it; it then calls
 * Run and inspects the field and the core's records. Run is expected to return EFI_SUCCESS in all
 * these tests, even when no buffer can be had, so the outcome shows in the field: an address, zero
 * for no buffer, or the marker when nothing was written.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "module/pi/boot_mode.h"
#include "module/policy/byte_fields.h"
#include "module/policy/config_block.h"
#include "module/policy/trace_hub_buffer.h"
#include "platform/board/default_board.h"
#include "platform/devices/chipset.h"
#include "platform/firmware/silicon_code.h"
#include "platform/firmware/variable_ppi.h"
#include "platform/firmware/variable_store.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace {

constexpr uint32_t MiB = 0x100000;
constexpr uint32_t Untouched = 0xDEADBEEF;

// The default board's variables, chipset and policy tables, with permanent memory large enough for
// the largest buffer a test asks for; SiOptionBlock's field starts out holding a marker.
class TraceBufferPlatform {
 public:
  explicit TraceBufferPlatform(const platform::BoardDescription& board, uint32_t memorySize = 0x01000000)
      : chipset_(platform::InstallChipset(machine_, board.chipset)), core_(machine_, Settings(board, memorySize)) {
    for (const auto& variable : board.variables) store_.Set(variable.name, variable.vendor, variable.bytes);
    if (!board.IsAbsent("EFI_PEI_READ_ONLY_VARIABLE2_PPI")) {
      // EXPECT rather than ASSERT, because gtest's fatal assertions return from the function and
      // do not compile in a constructor.
      EXPECT_EQ(variables_.Install(core_), EFI_SUCCESS);
    }
    platform::SiliconCodeSettings settings = platform::SiliconCodeSettings::FromBoard(board);
    settings.installPolicyTriggerPpi = false;
    silicon_ = std::make_unique<platform::SiliconCode>(settings);
    EXPECT_EQ(silicon_->Install(core_), EFI_SUCCESS);
    // The field is reached through silicon_, so the marker can go in only once silicon_ exists.
    // Zero would not do as a marker, since zero is what the module writes for "no buffer".
    WriteU32(Field(), Untouched);
    // Pages other modules took before: the top of free memory is aligned to nothing larger than a
    // page, so only the reservation itself can align the buffer.
    EXPECT_NE(core_.AllocatePages(4, 3), 0u);
  }

  EFI_STATUS Run() {
    core_.RefillStack();
    return core_.CallOnModuleStack([] { return UpdateTraceHubBuffer(); });
  }

  uint8_t* Field() const { return silicon_->BlockAt(SiOptionBlockGuid) + SiOptionTraceBufferOffset; }
  uint32_t Address() const { return ReadU32(Field()); }
  platform::PeiCore& Core() { return core_; }
  // Names come back in read order with repeats kept, so a test can check the sequence and also
  // that no variable was read twice.
  std::vector<std::string> VariablesRead() const {
    std::vector<std::string> names;
    for (const auto& read : variables_.Reads()) names.emplace_back(read.name.begin(), read.name.end());
    return names;
  }

 private:
  // Static because it runs in the initializer list, before core_ and the members after it exist.
  static platform::PeiCoreSettings Settings(const platform::BoardDescription& board, uint32_t memorySize) {
    platform::PeiCoreSettings settings;
    settings.bootMode = board.bootMode;
    settings.memorySize = memorySize;
    return settings;
  }

  // Members are built in this order: machine_ first, since the scope, chipset and core are made
  // from it, and scope_ next, so the machine is already active while the rest is built.
  // Destruction runs in reverse, so moving a member changes both.
  platform::Machine machine_;
  platform::ActiveMachineScope scope_{machine_};
  platform::Chipset chipset_;
  platform::PeiCore core_;
  platform::VariableStore store_;
  platform::VariablePpi variables_{store_};
  std::unique_ptr<platform::SiliconCode> silicon_;
};

// The variable must be on the board, as the FindVariable result is dereferenced unchecked; an
// offset past its end makes at() throw instead of growing it.
void SetByte(platform::BoardDescription& board, const char* variable, size_t offset, uint8_t value) {
  board.FindVariable(variable)->bytes.at(offset) = value;
}

// Trace-hub debugging on, hub 0 on with buffer A at the given size index.
platform::BoardDescription BoardWithHub0Buffer(uint8_t sizeIndex) {
  platform::BoardDescription board = platform::DefaultBoard();
  SetByte(board, "SiSetup", 0x01, 1);
  SetByte(board, "SaSetup", 0x8B, 1);
  // Index 1 means 1 MiB, 3 means 64 MiB and 6 means 512 MiB. The exact sizes expected below rely
  // on the default board adding nothing for buffer B or hub 1.
  SetByte(board, "SaSetup", 0x8C, sizeIndex);
  return board;
}

TEST(UpdateTraceHubBuffer, ReservesAnAlignedBufferOfTheSizeTheSetupAsksFor) {
  struct Case {
    const char* name;
    uint8_t sizeIndex;
    uint32_t size;
  } cases[] = {
      {"1 MiB", 1, 1 * MiB},
      {"64 MiB", 3, 64 * MiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 256 MiB of memory, because the reservation is larger than the buffer: at twice the size, the
    // 64 MiB case needs 128 MiB in one piece.
    TraceBufferPlatform platform(BoardWithHub0Buffer(c.sizeIndex), 0x10000000);
    EXPECT_EQ(platform.Run(), EFI_SUCCESS);

    const uint32_t address = platform.Address();
    ASSERT_NE(address, 0u);
    EXPECT_EQ(address % c.size, 0u);
    // Walks the buffer in 4 KiB pages; ASSERT stops at the first page that is not allocated
    // instead of reporting thousands.
    for (uint32_t page = 0; page < c.size; page += 0x1000)
      ASSERT_EQ(platform.Core().Memory().StateOf(address + page), platform::MemoryArena::PageState::Allocated)
          << std::hex << page;
    // The rest of the over-allocation went back: only the buffer stays taken.
    uint32_t taken = 0;
    for (const auto& allocation : platform.Core().Records().pageAllocations) {
      EXPECT_EQ(allocation.memoryType, 0u);  // reserved memory, kept away from the OS
      taken += allocation.pages;
    }
    uint32_t released = 0;
    for (const auto& release : platform.Core().Records().pageReleases) released += release.pages;
    // With a request of twice the size, the 1 MiB case takes 512 pages and gives back 256, which
    // leaves 0x100000 / 0x1000 = 256.
    EXPECT_EQ(taken - released, c.size / 0x1000);
    EXPECT_EQ(platform.VariablesRead(), (std::vector<std::string>{"SiSetup", "SaSetup", "PchSetup"}));
  }
}

// A SiOptionBlock whose recorded size ends inside the field keeps its bytes.
TEST(UpdateTraceHubBuffer, BlockTooShortForTheFieldIsLeftAlone) {
  TraceBufferPlatform platform(BoardWithHub0Buffer(1), 0x04000000);
  // The block's 16-bit size sits at offset 2 from its start. The field needs four bytes, so a size
  // of offset + 3 is one byte short.
  WriteU16(platform.Field() - SiOptionTraceBufferOffset + 2, static_cast<uint16_t>(SiOptionTraceBufferOffset + 3));
  EXPECT_EQ(platform.Run(), EFI_SUCCESS);
  EXPECT_EQ(platform.Address(), Untouched);
}

TEST(UpdateTraceHubBuffer, HubOneSizesFromPchSetup) {
  platform::BoardDescription board = platform::DefaultBoard();
  SetByte(board, "SiSetup", 0x01, 1);
  SetByte(board, "PchSetup", 0x630, 1);
  SetByte(board, "PchSetup", 0x631, 2);
  SetByte(board, "PchSetup", 0x632, 1);
  TraceBufferPlatform platform(board, 0x04000000);
  EXPECT_EQ(platform.Run(), EFI_SUCCESS);
  // 8 MiB + 1 MiB, rounded up to 16 MiB and aligned to it.
  ASSERT_NE(platform.Address(), 0u);
  EXPECT_EQ(platform.Address() % (16 * MiB), 0u);
  ASSERT_EQ(platform.Core().Records().pageAllocations.size(), 1u);
  // 32 MiB, or 8192 pages. A page-aligned start can lie up to 16 MiB less one page below the next
  // 16 MiB boundary, so twice the size is sure to contain an aligned buffer.
  EXPECT_EQ(platform.Core().Records().pageAllocations[0].pages, 2 * 16 * MiB / 0x1000);
}

// Zero has to be written here, not just left: the field holds the marker before Run.
TEST(UpdateTraceHubBuffer, LeavesZeroWhenThereIsNoBufferToHave) {
  struct Case {
    const char* name;
    platform::BoardDescription board;
  };
  std::vector<Case> cases;
  cases.push_back({"debugging off", platform::DefaultBoard()});
  {
    platform::BoardDescription board = BoardWithHub0Buffer(1);
    board.absent.insert("EFI_PEI_READ_ONLY_VARIABLE2_PPI");
    cases.push_back({"no variable service", board});
  }
  // 512 MiB in 16 MiB of memory.
  cases.push_back({"no memory for the buffer", BoardWithHub0Buffer(6)});
  {
    platform::BoardDescription board = BoardWithHub0Buffer(1);
    std::erase_if(board.variables, [](const platform::BoardVariable& v) { return v.name == "SiSetup"; });
    cases.push_back({"SiSetup missing reads as debugging off", board});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TraceBufferPlatform platform(c.board);
    EXPECT_EQ(platform.Run(), EFI_SUCCESS);
    EXPECT_EQ(platform.Address(), 0u);
    // Passes with no allocation recorded as well as with a refused one, so it covers both the
    // cases that ask for no memory and the one that asks for too much.
    for (const auto& allocation : platform.Core().Records().pageAllocations) EXPECT_NE(allocation.status, EFI_SUCCESS);
  }
}

TEST(UpdateTraceHubBuffer, OnS3ResumeTakesTheRememberedBufferAndReadsNoSetup) {
  struct Case {
    const char* name;
    bool remembered;
    bool variableService;
    uint32_t address;
  } cases[] = {
      {"the remembered address, even though Setup now asks for another buffer", true, true, 0x4C000000},
      {"nothing remembered", false, true, 0},
      {"no variable service", true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::BoardDescription board = BoardWithHub0Buffer(3);
    board.bootMode = BOOT_ON_S3_RESUME;
    if (c.remembered) {
      // Stored little-endian, so these four bytes read as 0x4C000000.
      board.FindVariable("TraceHubData")->bytes = {0x00, 0x00, 0x00, 0x4C};
    } else {
      std::erase_if(board.variables, [](const platform::BoardVariable& v) { return v.name == "TraceHubData"; });
    }
    if (!c.variableService) board.absent.insert("EFI_PEI_READ_ONLY_VARIABLE2_PPI");
    TraceBufferPlatform platform(board);

    EXPECT_EQ(platform.Run(), EFI_SUCCESS);
    EXPECT_EQ(platform.Address(), c.address);
    // The pages the fixture takes for itself must not show up in these records, or this check
    // would fail on a correct resume.
    EXPECT_TRUE(platform.Core().Records().pageAllocations.empty());
    const std::vector<std::string> reads = platform.VariablesRead();
    // A read is logged even when the variable is missing, so the "nothing remembered" case still
    // lists TraceHubData.
    EXPECT_EQ(reads, c.variableService ? std::vector<std::string>{"TraceHubData"} : std::vector<std::string>{});
  }
}

TEST(UpdateTraceHubBuffer, WithoutSiOptionBlockTheBufferIsStillReservedButNotRecorded) {
  platform::BoardDescription board = BoardWithHub0Buffer(1);
  board.absent.insert("PostMemPolicyPpi");
  TraceBufferPlatform platform(board);
  EXPECT_EQ(platform.Run(), EFI_SUCCESS);
  EXPECT_EQ(platform.Address(), Untouched);
  // The reservation does not depend on finding the block: the pages are taken although there is
  // nowhere to record their address.
  EXPECT_EQ(platform.Core().Records().pageAllocations.size(), 1u);
}

}  // namespace
