#include "tools/peisim/output_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/board/input_error.h"

namespace peisim {

void WriteOutput(const std::string& path, const std::string& text, std::ostream& out) {
  if (path.empty()) {
    out << text;
    return;
  }
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw platform::InputError("--output " + path + ": cannot be written: " + std::strerror(errno));
  file << text;
  file.flush();
  if (!file) throw platform::InputError("--output " + path + ": write failed: " + std::strerror(errno));
}

}  // namespace peisim
