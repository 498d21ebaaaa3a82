/*
 * Replaces the board's update list with three records whose order matters: the two that do not
 * match come before the one that does.
 */
#include "platform/board/default_microcode.h"

namespace platform {

void StoreDefaultMicrocode(BoardDescription& board) {
  MicrocodeUpdate oldStepping;
  oldStepping.signature = 0x000706A1;
  oldStepping.flags = 0x01;
  oldStepping.revision = 0x0000001E;
  oldStepping.date = 0x03152021;
  oldStepping.dataSize = 0;

  MicrocodeUpdate otherPlatforms;
  otherPlatforms.signature = 0x000706A8;
  // Together 0x05, which shares no bit with the processor's platform bit 0x02.
  otherPlatforms.flags = 0x01 | 0x04;
  otherPlatforms.revision = 0x00000020;
  otherPlatforms.date = 0x11302021;
  otherPlatforms.dataSize = 0x3D0;

  MicrocodeUpdate shared;
  shared.signature = 0x000706A1;
  shared.flags = 0x01;
  shared.revision = 0x00000024;
  shared.date = 0x09142022;
  shared.dataSize = 0xBD0;
  shared.extendedTable = true;
  // 0x03 includes bit 0x02, so the first entry matches.
  shared.extended = {{0x000706A8, 0x03}, {0x000706A9, 0x02}};

  board.microcodeVolume = true;
  board.microcodeUpdates = {oldStepping, otherPlatforms, shared};
  board.policyByteHob = {0x01};
}

}  // namespace platform
