/*
 * Renders the GPIO section: a grid of pad cells by group, the same pads as a folded table, and the
 * entries of the unlock HOB. The text of each pad's register changes is made once and shared by
 * grid and table through a vector that runs parallel to the pads. The wording of modes,
 * directions, owners and locks comes from the text report's helpers, which the grid shortens to
 * fit its cells.
 */
#include <fmt/format.h>

#include "platform/report/text/gpio_text.h"
#include "platform/report/text/report_format.h"
#include "platform/report/html/report_html_sections.h"

namespace platform {
namespace {

// A pad is marked changed when the boot changed its configuration, apart from its locks, which
// the lock mark shows on its own: on a board where the boot locks every pad, only the pads it also
// configured stand out.
bool ConfigurationChanged(const GpioPadReport& pad) {
  // Works on a copy that is given the final lock states, so the comparison sees only the other
  // registers. A pad whose locks alone differ compares equal and is not marked.
  GpioPadRegisters before = pad.before;
  before.cfgLock = pad.after.cfgLock;
  before.txLock = pad.after.txLock;
  return before != pad.after;
}

// The cell's short words; the cell's title and the legend give them in full.
std::string ShortMode(uint32_t dw0) {
  const std::string mode = GpioPadMode(dw0);
  // Matches only at the start of the text, and 7 is the length of "native " with its space:
  // "native 2" becomes "nf2". Other modes pass through as they are.
  return mode.rfind("native ", 0) == 0 ? "nf" + mode.substr(7) : mode;
}
std::string ShortOwner(const GpioPadRegisters& regs) {
  // A nonzero owner decides alone; hostOwn matters only when the owner is 0.
  if (regs.owner != 0) return fmt::format("own{}", regs.owner);
  return regs.hostOwn ? "drv" : "ACPI";
}

void PadCell(HtmlBuilder& html, const GpioPadReport& pad, const std::string& changes) {
  std::string classes = "pad";
  if (ConfigurationChanged(pad)) classes += " changed";
  // Only the configuration lock marks the cell. The class adds to "changed", so a pad can carry
  // both.
  if (pad.after.cfgLock) classes += " locked";
  std::string padRef;
  AppendFixedHex(padRef, pad.padRef, 8);
  const std::string padNumber = std::to_string(pad.pad);
  const std::string title = "pad " + padNumber + " of group " + std::to_string(pad.group) + " (" + padRef + "): " + changes;
  html.Open("div", {{"class", classes}, {"title", title}, {"data-pad", padRef}});
  html.Element("b", padNumber).Text(" " + ShortMode(pad.after.dw0)).Raw("<br>");
  html.Text(std::string(GpioPadDirection(pad.after.dw0)) + " " + ShortOwner(pad.after)).Raw("<br>");
  html.Text(GpioPadLocks(pad.after));
  html.Close("div");
}

}  // namespace

HtmlSection GpioHtml(const GpioReport& gpio) {
  HtmlBuilder html;
  // Without a table there is nothing to name or count, so the section ends here, before the unlock
  // HOB.
  if (!gpio.table) {
    html.Raw(Quiet("(no GPIO communities: the P2SB is absent)"));
    return {"gpio", "GPIO pads", html.Take()};
  }
  html.Element("p", fmt::format("Table {}: {} pads configuration-locked, {} not.", GpioTableLetter(*gpio.table),
                                gpio.counts.locked, gpio.counts.unlocked));
  html.Open("p", {{"class", "legend"}});
  html.Element("span", "pad mode (GPIO, nfN: native function N)", {{"class", "pad"}}).Text(" ");
  html.Element("span", "changed configuration", {{"class", "pad changed"}}).Text(" ");
  html.Element("span", "configuration-locked", {{"class", "pad locked"}});
  html.Raw("<br>").Text("Each pad whose registers differ from power-on: number and mode; direction and owner (ACPI: "
                        "host/ACPI, drv: host/driver, ownN: owner N); locks (cfg, tx). A pad's title names the "
                        "registers that changed.");
  html.Close("p");
  if (gpio.pads.empty()) html.Raw(Quiet("(no pad differs from power-on)"));
  // Each pad's changes show twice, in its cell's title and in the table.
  std::vector<std::string> changes;
  changes.reserve(gpio.pads.size());
  for (const GpioPadReport& pad : gpio.pads) changes.push_back(GpioRegisterChanges(pad.before, pad.after));
  // No step in the loop head: the inner loop moves i on. It takes at least one pad each time, as
  // group was read from that very pad, so the outer loop ends. Pads of a group must be adjacent,
  // or the group gets a second heading.
  for (size_t i = 0; i < gpio.pads.size();) {
    const uint8_t group = gpio.pads[i].group;
    html.Open("div", {{"class", "gpio-group"}}).Element("h3", fmt::format("group {}", group));
    html.Open("div", {{"class", "pads"}});
    for (; i < gpio.pads.size() && gpio.pads[i].group == group; ++i) PadCell(html, gpio.pads[i], changes[i]);
    html.Close("div").Close("div");
  }
  // The grid's cells keep to a few words; the table says all the text report says of each pad.
  if (!gpio.pads.empty()) {
    html.Open("details").Element("summary", fmt::format("the {} pads as a table, with the registers that changed",
                                                        gpio.pads.size()));
    html.Open("table");
    TableHeading(html, {"group", "pad", "padRef", "mode", "direction", "owner", "locks", "changed"});
    for (size_t i = 0; i < gpio.pads.size(); ++i) {
      const GpioPadReport& pad = gpio.pads[i];
      std::string padRef;
      AppendFixedHex(padRef, pad.padRef, 8);
      TableRow(html, {std::to_string(pad.group), std::to_string(pad.pad), padRef, GpioPadMode(pad.after.dw0),
                      GpioPadDirection(pad.after.dw0), GpioPadOwner(pad.after), GpioPadLocks(pad.after), changes[i]});
    }
    html.Close("table").Close("details");
  }
  html.Element("h3", "Unlock HOB");
  // No HOB reads "none", while a HOB whose entries are all zero gives its count and a table with
  // only the heading.
  if (!gpio.unlockHob) {
    html.Raw(Quiet("none"));
    return {"gpio", "GPIO pads", html.Take()};
  }
  html.Element("p", fmt::format("{} entries; those that unlock anything:", gpio.unlockHob->size()));
  html.Open("table");
  TableHeading(html, {"group", "register", "configuration unlock", "output unlock"});
  for (const GpioUnlockEntryReport& entry : *gpio.unlockHob) {
    // Skipped entries are still part of the count above the table.
    if (entry.configUnlock == 0 && entry.outputUnlock == 0) continue;
    // An entry without a group is one that the table's layout has no place for; its masks are
    // shown all the same.
    TableRow(html, {entry.group ? fmt::format("{}", *entry.group) : "past the table",
                    entry.registerIndex ? fmt::format("{}", *entry.registerIndex) : "-",
                    fmt::format("0x{:08X}", entry.configUnlock), fmt::format("0x{:08X}", entry.outputUnlock)});
  }
  html.Close("table");
  return {"gpio", "GPIO pads", html.Take()};
}

}  // namespace platform
