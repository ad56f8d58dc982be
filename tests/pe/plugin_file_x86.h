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
// Why a test skips when the file is missing.
std::string MissingPluginLine();

}  // namespace pehost
