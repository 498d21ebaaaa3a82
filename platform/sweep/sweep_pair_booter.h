// The pair boots of a sweep of pairs: the board with two bytes of the swept variable changed,
// compared with the unchanged boot and then with the two single boots (sweep_interaction.h).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/board/board_description.h"
#include "platform/boot/module_image.h"
#include "platform/report/model/boot_report.h"
#include "platform/sweep/sweep_booter.h"
#include "platform/sweep/sweep_interaction.h"

namespace platform {

class SweepPairBooter {
 public:
  // singles: the single boots of every change a pair is made of.
  SweepPairBooter(BoardDescription board, std::string variable, const ModuleImage& module, const BootReport& base,
                  std::map<SweepVariation, SweepResult> singles);
  SweepPairBooter(const SweepPairBooter&) = delete;
  SweepPairBooter& operator=(const SweepPairBooter&) = delete;

  SweepPairResult Run(const SweepPair& pair);
  // The result of a pair whose boot could not be made, and why (its worker ended, say).
  SweepPairResult Failed(const SweepPair& pair, const std::string& why) const;

 private:
  // A single booter on the board with pair.first's byte changed, booting pair.second's change. The
  // pairs come by their first change, so it is made again only when that changes.
  SweepBooter& BooterFor(const SweepVariation& first);

  BoardDescription board_;
  std::string variable_;
  const ModuleImage& module_;
  const BootReport& base_;
  std::map<SweepVariation, SweepResult> singles_;
  std::optional<SweepVariation> booterFirst_;
  std::unique_ptr<SweepBooter> booter_;
};

}  // namespace platform
