/*
 * Words the state of GPIO pads from register snapshots and lays the changed pads out as a report
 * section. The small functions each translate one aspect of a pad, and GpioPadRow joins them: the
 * state columns come from the after snapshot, while the last column compares before with after.
 * GpioToText asks GpioLockOnlyChange about each pad to decide between a row of its own and a
 * folded, counted line, and closes with the unlock HOB.
 */
#include "platform/report/text/gpio_text.h"

#include <fmt/format.h>

#include <map>

#include "platform/report/text/report_format.h"

namespace platform {

std::string GpioPadMode(uint32_t dw0) {
  const uint32_t mode = (dw0 & PadDw0ModeMask) >> PadDw0ModeShift;
  return mode == 0 ? "GPIO" : fmt::format("native {}", mode);
}

// Both bits are disables, so a clear bit means that the direction is on: both clear reads in/out,
// both set reads none.
const char* GpioPadDirection(uint32_t dw0) {
  const bool output = (dw0 & PadDw0TxDisable) == 0;
  const bool input = (dw0 & PadDw0RxDisable) == 0;
  return output && input ? "in/out" : input ? "in" : output ? "out" : "none";
}

// A nonzero owner wins; hostOwn is consulted only when owner is 0, where it tells the driver from
// ACPI.
std::string GpioPadOwner(const GpioPadRegisters& regs) {
  if (regs.owner != 0) return fmt::format("owner {}", regs.owner);
  return regs.hostOwn ? "host/driver" : "host/ACPI";
}

const char* GpioPadLocks(const GpioPadRegisters& regs) {
  return regs.cfgLock && regs.txLock ? "cfg+tx" : regs.cfgLock ? "cfg" : regs.txLock ? "tx" : "-";
}

std::string GpioRegisterChanges(const GpioPadRegisters& before, const GpioPadRegisters& after) {
  // Every changed pad of a report comes through here, more than once: appended in place.
  std::string text;
  // Each part writes its comma before itself, and only when text already holds something, so any
  // subset of differences joins correctly and equal snapshots give an empty string.
  const auto dword = [&text](const char* name, uint32_t was, uint32_t is) {
    if (was == is) return;
    if (!text.empty()) text += ", ";
    text += name;
    text += ' ';
    AppendFixedHex(text, was, 8);
    text += "->";
    AppendFixedHex(text, is, 8);
  };
  dword("dw0", before.dw0, after.dw0);
  dword("dw1", before.dw1, after.dw1);
  dword("dw2", before.dw2, after.dw2);
  if (before.owner != after.owner) {
    if (!text.empty()) text += ", ";
    text += fmt::format("owner {}->{}", before.owner, after.owner);
  }
  const auto flag = [&text](const char* name, bool was, bool is) {
    if (was == is) return;
    if (!text.empty()) text += ", ";
    text += name;
    text += was ? " 1->0" : " 0->1";
  };
  flag("hostOwn", before.hostOwn, after.hostOwn);
  flag("gpeEn", before.gpeEn, after.gpeEn);
  flag("smiEn", before.smiEn, after.smiEn);
  flag("nmiEn", before.nmiEn, after.nmiEn);
  flag("cfgLock", before.cfgLock, after.cfgLock);
  flag("txLock", before.txLock, after.txLock);
  return text;
}

std::string GpioPadTableHeading() {
  return fmt::format("{:>5} {:>3}  {:<10}  {:<8}  {:<6}  {:<11}  {:<6}  {}", "group", "pad", "padRef", "mode",
                     "dir", "owner", "locks", "changed");
}

// The widths have to match GpioPadTableHeading: 0x and eight digits of padRef fill the ten columns
// of its title.
std::string GpioPadRow(const GpioPadReport& pad) {
  return fmt::format("{:>5} {:>3}  0x{:08X}  {:<8}  {:<6}  {:<11}  {:<6}  {}", pad.group, pad.pad, pad.padRef,
                     GpioPadMode(pad.after.dw0), GpioPadDirection(pad.after.dw0), GpioPadOwner(pad.after), GpioPadLocks(pad.after),
                     GpioRegisterChanges(pad.before, pad.after));
}

std::optional<std::string> GpioLockOnlyChange(const GpioPadRegisters& before, const GpioPadRegisters& after) {
  // The old lock bits are put into a copy of the new state and the whole is compared, so a
  // difference in any other field that the equality covers rules the pad out. Equal snapshots give
  // an empty string, not nullopt.
  GpioPadRegisters locksAsBefore = after;
  locksAsBefore.cfgLock = before.cfgLock;
  locksAsBefore.txLock = before.txLock;
  if (!(locksAsBefore == before)) return std::nullopt;
  const bool cfg = before.cfgLock != after.cfgLock;
  const bool tx = before.txLock != after.txLock;
  // The joint wording needs both locks to have moved the same way. If config was locked while
  // output was unlocked, the code below gives "config locked, output unlocked".
  if (cfg && tx && after.cfgLock == after.txLock)
    return std::string(after.cfgLock ? "locked" : "unlocked") + " (config and output)";
  std::string text;
  if (cfg) text = after.cfgLock ? "config locked" : "config unlocked";
  if (tx) text += std::string(text.empty() ? "" : ", ") + (after.txLock ? "output locked" : "output unlocked");
  return text;
}

namespace {

// Fewer alike pads than this are listed one by one: a short list names them better than a count.
constexpr size_t FoldedPadRun = 4;

// Tally of the pads that took the same lock change, with the groups of the first and the last of
// them in report order; a group between the two need not hold any.
struct LockOnlyRun {
  size_t count = 0;
  uint8_t firstGroup = 0;
  uint8_t lastGroup = 0;
};

}  // namespace

std::string GpioToText(const GpioReport& gpio) {
  std::string out;
  if (!gpio.table) {
    Section(out, "GPIO pads");
    Line(out, "  (no GPIO communities: the P2SB is absent)");
    return out;
  }
  const std::string title = fmt::format("GPIO pads (table {}): {} configuration-locked, {} not",
                                        GpioTableLetter(*gpio.table), gpio.counts.locked, gpio.counts.unlocked);
  Section(out, title.c_str());
  if (gpio.pads.empty()) {
    Line(out, "  (no pad differs from power-on)");
  } else {
    // Pads that only took their locks fold by the change they took; every other pad is listed.
    std::map<std::string, LockOnlyRun> runs;
    // Whether a change folds depends on its total count, so the pads are walked twice: here to
    // count, then again to pick those to list.
    for (const GpioPadReport& pad : gpio.pads) {
      const std::optional<std::string> locks = GpioLockOnlyChange(pad.before, pad.after);
      if (!locks) continue;
      LockOnlyRun& run = runs[*locks];
      if (run.count++ == 0) run.firstGroup = pad.group;
      run.lastGroup = pad.group;
    }
    std::vector<const GpioPadReport*> listed;
    for (const GpioPadReport& pad : gpio.pads) {
      const std::optional<std::string> locks = GpioLockOnlyChange(pad.before, pad.after);
      // The first pass made an entry for every lock-only change, so this lookup adds none. The
      // threshold is the same as in the loop over runs, which puts each pad in exactly one place:
      // three alike pads are listed, four are folded.
      if (!locks || runs[*locks].count < FoldedPadRun) listed.push_back(&pad);
    }
    for (const auto& [change, run] : runs) {
      if (run.count < FoldedPadRun) continue;
      const std::string groups = run.firstGroup == run.lastGroup ? fmt::format("group {}", run.firstGroup)
                                                                 : fmt::format("groups {}-{}", run.firstGroup, run.lastGroup);
      Line(out, "  {} pads: {}, nothing else changed ({})", run.count, change, groups);
    }
    if (!listed.empty()) {
      if (listed.size() != gpio.pads.size()) Line(out, "  {} pad(s) listed in full:", listed.size());
      Line(out, "  {}", GpioPadTableHeading());
      for (const GpioPadReport* pad : listed) Line(out, "  {}", GpioPadRow(*pad));
    }
  }
  if (!gpio.unlockHob) {
    Line(out, "  unlock HOB: none");
    return out;
  }
  Line(out, "  unlock HOB: {} entries", gpio.unlockHob->size());
  for (const GpioUnlockEntryReport& entry : *gpio.unlockHob) {
    if (entry.configUnlock == 0 && entry.outputUnlock == 0) continue;
    // registerIndex is dereferenced on the strength of group alone, so the two have to be set
    // together.
    const std::string where = entry.group ? fmt::format("group {} register {}", *entry.group, *entry.registerIndex)
                                          : std::string("past the table");
    Line(out, "    {}: configuration 0x{:08X}, output 0x{:08X}", where, entry.configUnlock, entry.outputUnlock);
  }
  return out;
}

}  // namespace platform
