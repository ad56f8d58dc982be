// The shipped Dashwright.asi that the PE host tests run, and the one line
// they skip with when this run did not build it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pehost {

// The path of the win32 build's plug-in.
std::string PluginPath();
// Reads the file into `file` for the calling test; when it is missing,
// marks the test skipped with the line saying how to build it, or failed
// when the run built the plug-in (DW_REQUIRE_PLUGIN set, as
// tests/run-all.sh does when win32 is part of it). The test's set-up
// returns when `file` is empty.
void ReadPluginOrSkip(std::vector<uint8_t>& file);

}  // namespace pehost
