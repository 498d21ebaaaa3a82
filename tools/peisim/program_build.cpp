/*
 * Reports the program's version and the build ID that the linker stored in its ELF notes, read
 * from the image already loaded in memory rather than from the file on disk. The ID comes back
 * empty when no such note is found.
 */
#include "tools/peisim/program_build.h"

#include <elf.h>
#include <link.h>

#include <string_view>
#include <vector>

#include "platform/text/hex_text.h"

namespace peisim {
namespace {

int FindBuildId(dl_phdr_info* info, size_t, void* found) {
  auto& id = *static_cast<std::string*>(found);
  // The program itself comes first; its libraries are not what makes another build.
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_NOTE) continue;
    const auto* at = reinterpret_cast<const uint8_t*>(info->dlpi_addr + header.p_vaddr);
    const uint8_t* const end = at + header.p_memsz;
    while (at + sizeof(ElfW(Nhdr)) <= end) {
      const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
      const uint8_t* const name = at + sizeof(ElfW(Nhdr));
      // Name and descriptor are each padded to 4 bytes, so a size of 5 advances by 8.
      const uint8_t* const desc = name + ((note->n_namesz + 3) & ~3u);
      const uint8_t* const next = desc + ((note->n_descsz + 3) & ~3u);
      if (next > end) break;
      // The name size of 4 counts the terminating NUL, so only 3 characters are compared.
      if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::string_view(reinterpret_cast<const char*>(name), 3) == "GNU") {
        id = platform::HexBytes(std::vector<uint8_t>(desc, desc + note->n_descsz));
        return 1;
      }
      at = next;
    }
  }
  // Nonzero stops dl_iterate_phdr, so a program without the note never gets a library's ID.
  return 1;
}

}  // namespace

std::string ProgramVersion() { return PEISIM_VERSION; }

std::string ProgramBuildId() {
  std::string id;
  dl_iterate_phdr(FindBuildId, &id);
  return id;
}

}  // namespace peisim
