// dashwright-preview: draws what the plug-in would draw for given telemetry
// on a stand-in device, one frame or a run of frames on a virtual clock, and
// writes the picture as PNG.
#include <iostream>
#include <string>
#include <vector>

#include "preview_run.h"

int main(int argc, char** argv) {
  return RunPreview(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
