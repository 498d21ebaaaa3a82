/*
 * Passes the arguments, without the program name, to RunApplication and returns its status.
 */
#include <iostream>

#include "tools/peisim/application.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return peisim::RunApplication(arguments, std::cout, std::cerr);
}
