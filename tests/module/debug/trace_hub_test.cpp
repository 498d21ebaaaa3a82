// TraceHubLockedByMe and TraceHubActive against the simulated chipset: the answer for each way a
// hub and the ME can present themselves, that every configuration change is undone, and which
// accesses a check makes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "module/debug/trace_hub.h"
#include "platform/devices/chipset.h"
#include "platform/machine/machine.h"

namespace {

using platform::AccessDirection;
using platform::AccessFilter;
using platform::AccessKind;
using platform::AccessRecord;
using platform::AccessWidth;
using platform::DevicePresence;
using platform::PciCommandOffset;
using platform::TraceHub;

// Sets up a simulated chipset with a chosen hub and ME state, calls the two checks and judges them
// by their answer, by the registers left behind and by the machine's access log. The table-driven
// test covers answers and restored state; the tests after it read the log, where the order of
// accesses matters. Build has to run before any check, since it installs the devices and activates
// the machine. Configuration accesses appear in the log as memory accesses inside the window from
// EcamBase up to EcamEnd.
constexpr uint32_t InUse = TraceHub::StatusInUse;
constexpr uint32_t EcamBase = 0xC0000000;
constexpr uint32_t EcamEnd = 0xD0000000;
// A function's configuration space starts at bus << 20, device << 15, function << 12 within the
// window. Bus 0, device 22, function 0 gives 0xC00B0000.
constexpr uint32_t MeEcam = EcamBase + (22u << 15);
// Bus 0, device 31, function 7: 0xC0000000 + 0xF8000 + 0x7000 = 0xC00FF000.
constexpr uint32_t Hub1Ecam = EcamBase + (31u << 15) + (7u << 12);

struct HubCase {
  const char* Label;
  // Passed to TraceHubActive as it stands; only the choice of the simulated hub reduces it to 0 or
  // 1.
  UINTN Index;
  platform::TraceHubSettings Hub;
  uint16_t Command = 0x0004;  // bus master on, as earlier firmware may leave it
  bool MePresent = true;
  uint32_t MeStatus = 0;
  BOOLEAN Expected = FALSE;
};

void PrintTo(const HubCase& c, std::ostream* os) { *os << c.Label; }

// Most rows that expect FALSE keep the in-use bit set, so the answer can only come from the
// condition the row is named after. An all-ones status also contains that bit, yet counts as no
// answer from the device and must give FALSE. The ME value 0xFFFFFFFD has every bit set except bit
// 1, which proves that no other bit locks the hub. Command 0x0006 is bus master plus memory
// decode, 0x0004 is bus master alone.
const HubCase HubCases[] = {
    {"VisibleBarZeroInUse", 1, {DevicePresence::Visible, 0, InUse}, 0x0004, true, 0, TRUE},
    {"VisibleBarZeroIdle", 0, {DevicePresence::Visible, 0, 0}, 0x0004, true, 0, FALSE},
    {"VisibleBarProgrammedInUse", 0, {DevicePresence::Visible, 0xE0000000, InUse}, 0x0004, true, 0, TRUE},
    {"VisibleDecodeAlreadyOn", 1, {DevicePresence::Visible, 0xE0000000, InUse}, 0x0006, true, 0, TRUE},
    {"VisibleBarZeroDecodeOn", 1, {DevicePresence::Visible, 0, InUse}, 0x0006, true, 0, TRUE},
    {"VisibleStatusAllOnes", 1, {DevicePresence::Visible, 0, 0xFFFFFFFF}, 0x0004, true, 0, FALSE},
    {"VisibleStatusWithoutInUseBit", 0, {DevicePresence::Visible, 0, ~InUse}, 0x0004, true, 0, FALSE},
    {"HiddenFixedBaseInUse", 0, {DevicePresence::Hidden, 0, InUse, true}, 0x0004, true, 0, TRUE},
    {"HiddenFixedBaseIdle", 1, {DevicePresence::Hidden, 0, 0, true}, 0x0004, true, 0, FALSE},
    {"HiddenFixedBaseNotDecoding", 0, {DevicePresence::Hidden, 0, InUse, false}, 0x0004, true, 0, FALSE},
    {"Absent", 1, {DevicePresence::Absent, 0, InUse}, 0x0004, true, 0, FALSE},
    {"LockedByMe", 0, {DevicePresence::Visible, 0, InUse}, 0x0004, true, 0x2, FALSE},
    {"MeOtherBitsDoNotLock", 0, {DevicePresence::Visible, 0, InUse}, 0x0004, true, 0xFFFFFFFD, TRUE},
    {"MeAbsentDoesNotLock", 1, {DevicePresence::Visible, 0, InUse}, 0x0004, false, 0, TRUE},
    {"NoSuchHub", 2, {DevicePresence::Visible, 0, InUse}, 0x0004, true, 0, FALSE},
};

class TraceHubTest : public testing::Test {
 protected:
  // Call it once the settings are complete. The chipset's device pointers are filled in here, and
  // the scope starts only after the devices are in place.
  void Build(const platform::ChipsetSettings& settings) {
    chipset = platform::InstallChipset(machine, settings);
    scope.emplace(machine);
  }
  std::vector<AccessRecord> Memory(AccessDirection direction, std::optional<uint64_t> address = std::nullopt) const {
    return machine.Log().Matching(AccessFilter{AccessKind::Memory, direction, address, std::nullopt});
  }
  // Accesses outside the configuration window.
  std::vector<AccessRecord> OutsideEcam() const {
    // The window is half open: EcamBase belongs to it, EcamEnd does not. Reads and writes are both
    // kept, in log order.
    std::vector<AccessRecord> records;
    for (const AccessRecord& r : machine.Log().Entries())
      if (r.kind == AccessKind::Memory && (r.address < EcamBase || r.address >= EcamEnd)) records.push_back(r);
    return records;
  }

  platform::Machine machine;
  platform::Chipset chipset;
  // Optional because it must not begin before Build. Declared after the machine, so it is
  // destroyed first, while the machine still exists.
  std::optional<platform::ActiveMachineScope> scope;
};

class TraceHubActiveCases : public TraceHubTest, public testing::WithParamInterface<HubCase> {};

TEST_P(TraceHubActiveCases, AnswersAndLeavesTheHubAsItWas) {
  const HubCase& c = GetParam();
  platform::ChipsetSettings settings;
  // For NoSuchHub, 2 & 1 is 0: an active hub sits in slot 0, and the check must not mistake it for
  // hub 2.
  settings.traceHubs[c.Index & 1] = c.Hub;
  settings.me.present = c.MePresent;
  settings.me.status6C = c.MeStatus;
  Build(settings);
  // May be null, as for a row with an absent hub, hence the test before each use.
  TraceHub* hub = chipset.traceHubs[c.Index & 1];
  // Comes before the snapshots below, because the command register's decode bit affects where the
  // BAR decodes.
  if (hub != nullptr) hub->Function().ConfigWrite(PciCommandOffset, AccessWidth::Word, c.Command);
  const uint32_t barBefore = hub != nullptr ? hub->Function().Peek(TraceHub::BarLow, AccessWidth::Dword) : 0;
  const auto decodeBefore = hub != nullptr ? hub->BarDecodeBase() : std::nullopt;

  EXPECT_EQ(TraceHubActive(c.Index), c.Expected);

  if (hub != nullptr) {
    EXPECT_EQ(hub->Function().Peek(PciCommandOffset, AccessWidth::Word), c.Command);
    // The upper BAR half is left out of the comparison on purpose: a check may leave it cleared,
    // as a later test spells out.
    EXPECT_EQ(hub->Function().Peek(TraceHub::BarLow, AccessWidth::Dword), barBefore);
    EXPECT_EQ(hub->BarDecodeBase(), decodeBefore) << "the register block decodes where it did before";
  }
}

INSTANTIATE_TEST_SUITE_P(Hubs, TraceHubActiveCases, testing::ValuesIn(HubCases),
                         [](const testing::TestParamInfo<HubCase>& info) { return std::string(info.param.Label); });

TEST_F(TraceHubTest, MeAbsentIsNotLockedAndRegister6CIsNotRead) {
  platform::ChipsetSettings settings;
  settings.me.present = false;
  Build(settings);

  EXPECT_EQ(TraceHubLockedByMe(), FALSE);
  EXPECT_EQ(Memory(AccessDirection::Read, MeEcam).size(), 1u);
  // An absent PCI function reads as all ones, which has bit 1 set. Evaluating register 0x6C
  // without the presence test would therefore report a lock.
  EXPECT_TRUE(Memory(AccessDirection::Read, MeEcam + 0x6C).empty());
}

TEST_F(TraceHubTest, MeLockIsBitOneOfRegister6C) {
  platform::ChipsetSettings settings;
  Build(settings);
  // The four values cover bit 1 clear and set, once with all other bits clear and once with all of
  // them set.
  for (const auto& [status, locked] : {std::pair{0x0u, FALSE}, std::pair{0x2u, TRUE}, std::pair{0xFFFFFFFDu, FALSE},
                                       std::pair{0xFFFFFFFFu, TRUE}}) {
    // Changes the status of the same device between calls, so an answer remembered from an earlier
    // call would fail here.
    chipset.me->SetStatus(status);
    EXPECT_EQ(TraceHubLockedByMe(), locked) << std::hex << status;
  }
  // Covers the whole loop: asking about the lock writes nothing, neither to configuration space
  // nor elsewhere.
  EXPECT_TRUE(machine.Log().Matching(AccessFilter{AccessKind::Memory, AccessDirection::Write, {}, {}}).empty());
}

TEST_F(TraceHubTest, BarZeroIsPointedAtTheFixedBaseOnlyForTheStatusRead) {
  platform::ChipsetSettings settings;
  settings.traceHubs[1] = {DevicePresence::Visible, 0, InUse};
  Build(settings);
  TraceHub* hub = chipset.traceHubs[1];
  // With 1 left in the upper half, the 64-bit base would be 0x1FE100000 instead of 0xFE100000, so
  // the check must clear this half for the status read to reach the hub.
  hub->Function().Poke(TraceHub::BarHigh, AccessWidth::Dword, 0x1);  // a stale upper half

  EXPECT_EQ(TraceHubActive(1), TRUE);

  // In log order: the BAR moves to the fixed base, the status is read there, the BAR goes back.
  std::vector<std::string> steps;
  // Writes to the upper BAR half and to the command register are left out of the steps. Any
  // further lower-half write or status access adds an entry and breaks the comparison.
  for (const AccessRecord& r : machine.Log().Entries()) {
    if (r.kind != AccessKind::Memory) continue;
    if (r.direction == AccessDirection::Write && r.address == Hub1Ecam + TraceHub::BarLow)
      steps.push_back(r.value == 0 ? "bar=0" : r.value == 0xFE100000u ? "bar=fixed" : "bar=other");
    if (r.address == 0xFE100000u + TraceHub::StatusOffset) steps.push_back("status");
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"bar=fixed", "status", "bar=0"}));

  EXPECT_EQ(hub->Function().Peek(TraceHub::BarLow, AccessWidth::Dword), 0u);
  EXPECT_EQ(hub->Function().Peek(TraceHub::BarHigh, AccessWidth::Dword), 0u) << "only the upper half stays written";
  // Zero here, unlike the table rows, because this test never writes the command register before
  // the check.
  EXPECT_EQ(hub->Function().Peek(PciCommandOffset, AccessWidth::Word), 0u) << "the command register as it began";
  EXPECT_FALSE(hub->BarDecodeBase().has_value());
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(machine.GuestErrors().Empty()) << machine.GuestErrors().Messages().front();
}

// A hub that earlier firmware left decoding with a BAR of 0: the BAR may only move once decode is
// off, or the register block shows up at every address the BAR passes through.
TEST_F(TraceHubTest, DecodeGoesOffBeforeTheBarMoves) {
  platform::ChipsetSettings settings;
  settings.traceHubs[1] = {DevicePresence::Visible, 0, InUse};
  Build(settings);
  TraceHub* hub = chipset.traceHubs[1];
  hub->Function().ConfigWrite(PciCommandOffset, AccessWidth::Word, 0x0006);

  EXPECT_EQ(TraceHubActive(1), TRUE);

  // Replay the command writes to know, at each BAR write, whether the block was decoding.
  bool decoding = true;
  // Set only by a command write that clears decode while no BAR write has been seen yet; switching
  // it off later does not count.
  bool decodeTurnedOff = false;
  std::vector<std::pair<uint64_t, bool>> barWrites;
  for (const AccessRecord& r : machine.Log().Entries()) {
    if (r.kind != AccessKind::Memory || r.direction != AccessDirection::Write) continue;
    if (r.address == Hub1Ecam + PciCommandOffset) {
      // Bit 1 of the PCI command register enables memory decode: 0x0006 means the block decodes,
      // 0x0004 means it does not.
      decoding = (r.value & 0x2) != 0;
      if (!decoding && barWrites.empty()) decodeTurnedOff = true;
    }
    // Both halves count, since changing either one moves the 64-bit base.
    if (r.address == Hub1Ecam + TraceHub::BarLow || r.address == Hub1Ecam + TraceHub::BarHigh)
      barWrites.emplace_back(r.address, decoding);
  }
  EXPECT_TRUE(decodeTurnedOff) << "no command write turned decode off before the first BAR write";
  // The loop below indexes the first two entries, so fewer must stop the test. Later BAR writes
  // are not judged by it.
  ASSERT_GE(barWrites.size(), 2u);
  for (size_t i = 0; i < 2; ++i)
    EXPECT_FALSE(barWrites[i].second) << "BAR write " << i << " at " << std::hex << barWrites[i].first
                                      << " while the block decodes";
  EXPECT_EQ(hub->Function().Peek(PciCommandOffset, AccessWidth::Word), 0x0006u);
  EXPECT_EQ(hub->Function().Peek(TraceHub::BarLow, AccessWidth::Dword), 0u);
}

TEST_F(TraceHubTest, HiddenHubIsReadOnlyAtItsFixedBase) {
  platform::ChipsetSettings settings;
  settings.traceHubs[0] = {DevicePresence::Hidden, 0, InUse, true};
  Build(settings);

  EXPECT_EQ(TraceHubActive(0), TRUE);

  // Exactly two reads are allowed, in this order: the start of the fixed block, then 0xE0 above
  // it. A repeated read would fail the count.
  const auto outside = OutsideEcam();
  ASSERT_EQ(outside.size(), 2u);
  EXPECT_EQ(outside[0].direction, AccessDirection::Read);
  EXPECT_EQ(outside[0].address, 0xFAD00000u);
  EXPECT_EQ(outside[1].direction, AccessDirection::Read);
  EXPECT_EQ(outside[1].address, 0xFAD000E0u);
  // No address is given, so this covers configuration writes as well as writes to the hub's own
  // registers.
  EXPECT_TRUE(Memory(AccessDirection::Write).empty()) << "a hidden hub is not reprogrammed";
}

}  // namespace
