// The MicrocodeProviderPpi stand-in: its answer as the board gives it, and the calls it records.
#include <gtest/gtest.h>

#include "module/pi/guids.h"
#include "platform/board/default_board.h"
#include "platform/board/microcode_volume.h"
#include "platform/firmware/microcode_provider.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace platform {
namespace {

// Checks that the microcode provider PPI returns what the board describes and records what it was
// asked. Ask builds a fresh machine, core and provider for one answer, calls GetPatch through the
// PPI found by GUID, and hands back the status with the patch variable. The last test needs no
// PPI: it checks how a board's answer is turned into a flash address.
struct Answered {
  EFI_STATUS status;
  uint32_t patch;
};

Answered Ask(BoardDescription::MicrocodeProviderAnswer answer, std::vector<MicrocodeProvider::Call>* calls) {
  Machine machine;
  ActiveMachineScope active(machine);
  PeiCore core(machine, {});
  MicrocodeProvider provider(answer);
  EXPECT_EQ(provider.Install(core), EFI_SUCCESS);
  void* ppi = core.FindPpi(MicrocodeProviderPpiGuid);
  EXPECT_NE(ppi, nullptr);
  // Preset to a recognisable value, so a failed call can be shown to leave the caller's variable
  // alone.
  uint32_t patch = 0x1234;
  uint32_t unused = 0x5678;
  const EFI_STATUS status =
      static_cast<MicrocodeProviderPpi*>(ppi)->GetPatch(core.ServicesLocation(), 0xFF111100, 0x20000, &patch, &unused);
  *calls = provider.Calls();
  return {status, patch};
}

TEST(MicrocodeProvider, AnswersWithTheBoardsPatchOrItsError) {
  std::vector<MicrocodeProvider::Call> calls;
  const Answered offered = Ask({true, EFI_SUCCESS, 0xFFCD0060, std::nullopt}, &calls);
  EXPECT_EQ(offered.status, EFI_SUCCESS);
  EXPECT_EQ(offered.patch, 0xFFCD0060u);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].regionBase, 0xFF111100u);
  EXPECT_EQ(calls[0].regionSize, 0x20000u);

  const Answered failed = Ask({true, EFI_NOT_FOUND, 0xFFCD0060, std::nullopt}, &calls);
  EXPECT_EQ(failed.status, EFI_NOT_FOUND);
  EXPECT_EQ(failed.patch, 0x1234u) << "an error delivers no patch";
}

TEST(MicrocodeProvider, AnUpdateNamedByNumberIsOfferedAtItsFlashAddress) {
  BoardDescription board = DefaultBoard();
  // The patch address is 0 here, so the expected address can only come from update number 2.
  board.microcodeProvider = {true, EFI_SUCCESS, 0, 2};
  EXPECT_EQ(MicrocodeProviderAnswerOf(board).patch, MicrocodeUpdateAddress(board.microcodeUpdates, 2));
  EXPECT_GT(MicrocodeUpdateAddress(board.microcodeUpdates, 2), MicrocodeUpdateAddress(board.microcodeUpdates, 1));
}

}  // namespace
}  // namespace platform
