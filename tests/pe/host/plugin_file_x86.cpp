#include "plugin_file_x86.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "plugin_host_x86.h"

namespace pehost {

std::string PluginPath() { return DW_PLUGIN_ASI; }
std::string FrameMeterPath() { return DW_WIN32_BUILD "/sdk/FrameMeter.asi"; }
std::string SdkProbePath() { return DW_WIN32_BUILD "/tests/win32/SdkProbe.asi"; }

namespace {

std::string MissingPluginLine(const std::string& path) {
  return "no " + path +
         ": build it first (cmake --preset win32 && cmake --build --preset win32), as make test "
         "does";
}

bool PluginRequired() {
  const char* required = std::getenv("DW_REQUIRE_PLUGIN");
  return required && *required && std::string(required) != "0";
}

}  // namespace

void ReadPluginOrSkip(std::vector<uint8_t>& file, const std::string& path) {
  file = ReadWholeFile(path);
  if (!file.empty()) return;
  if (PluginRequired()) FAIL() << MissingPluginLine(path);
  GTEST_SKIP() << MissingPluginLine(path);
}

}  // namespace pehost
