/*
 * Builds a board's flash volumes once and keeps copies of the inputs they came from, so that a
 * later board can be checked against them by value. The constructor does the costly build, and
 * Fits then compares two boards field by field without building anything.
 */
#include "platform/boot/boot_preparation.h"

#include <algorithm>

#include "platform/board/microcode_volume.h"
#include "platform/pei/ppi_database.h"

namespace platform {
namespace {

bool SameSection(const BoardSection& a, const BoardSection& b) {
  return a.type == b.type && SameGuid(a.definitionGuid, b.definitionGuid) && a.guidedAttributes == b.guidedAttributes &&
         a.largeHeader == b.largeHeader && a.bytes == b.bytes;
}

// The four-iterator std::equal also compares lengths, so a missing or extra section makes the
// files differ, and so does another order.
bool SameFile(const BoardFile& a, const BoardFile& b) {
  return SameGuid(a.name, b.name) && a.type == b.type && a.rawBody == b.rawBody && a.lzma == b.lzma &&
         std::equal(a.sections.begin(), a.sections.end(), b.sections.begin(), b.sections.end(), SameSection);
}

bool SameVolume(const BoardVolume& a, const BoardVolume& b) {
  return a.size == b.size && a.flashAddress == b.flashAddress && a.knownToCore == b.knownToCore &&
         std::equal(a.files.begin(), a.files.end(), b.files.begin(), b.files.end(), SameFile);
}

}  // namespace

BootPreparation::BootPreparation(const BoardDescription& board)
    : volumes_(board.volumes),
      microcodeVolume_(board.microcodeVolume),
      microcodeUpdates_(board.microcodeUpdates),
      flash_(KeptFlashVolumes::Build(FlashVolumesOf(board))) {}

// Compares the microcode first, so that a mismatch there skips the walk through every volume's
// section bytes.
bool BootPreparation::Fits(const BoardDescription& board) const {
  return board.microcodeVolume == microcodeVolume_ && board.microcodeUpdates == microcodeUpdates_ &&
         std::equal(board.volumes.begin(), board.volumes.end(), volumes_.begin(), volumes_.end(), SameVolume);
}

}  // namespace platform
