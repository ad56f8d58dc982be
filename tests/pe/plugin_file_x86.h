// The shipped Dashwright.asi that the PE host tests run, and the one line
// they skip with when this run did not build it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pehost {

// The path of the win32 build's plug-in.
std::string PluginPath();
// Its bytes; empty when there is no such file.
std::vector<uint8_t> PluginFile();
// Why a test skips (or fails) when the file is missing.
std::string MissingPluginLine();
// A missing file is a failure, not a skip: the run built the plug-in
// (DW_REQUIRE_PLUGIN set, as tests/run-all.sh does when win32 is part of it).
bool PluginRequired();

}  // namespace pehost
