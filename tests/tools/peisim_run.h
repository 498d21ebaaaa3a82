// Runs the command line in-process, as the peisim program does, and keeps what it printed.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tools/peisim/application.h"

struct PeisimRun {
  int status;
  std::string out;
  std::string err;
};

inline PeisimRun Peisim(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  const int status = peisim::RunApplication(arguments, out, err);
  return {status, out.str(), err.str()};
}
