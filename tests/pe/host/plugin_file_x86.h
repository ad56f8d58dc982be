// The plug-ins of the win32 build that the PE host tests run, and the one
// line they skip with when this run did not build them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pehost {

// The paths of the win32 build's plug-in, of the SDK's example plug-in and
// of the small plug-in that tries the SDK's header.
std::string PluginPath();
std::string FrameMeterPath();
std::string SdkProbePath();
// Reads the file into `file` for the calling test; when it is missing,
// marks the test skipped with the line saying how to build it, or failed
// when the run built the plug-in (DW_REQUIRE_PLUGIN set, as
// tests/run-all.sh does when win32 is part of it). The test's set-up
// returns when `file` is empty.
void ReadPluginOrSkip(std::vector<uint8_t>& file, const std::string& path = PluginPath());

}  // namespace pehost
