// dashwright-check: tells a HUD author what the plug-in would silently
// ignore or fall back on in a game folder's configuration.
#include <iostream>
#include <string>
#include <vector>

#include "check_cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunCheck(args, std::cout, std::cerr);
}
