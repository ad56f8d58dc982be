// The one plug-in this test process loads, as the game's loader loads it:
// mapped and bound (pe_image_x86.h), its TLS callbacks and entry point
// called with DLL_PROCESS_ATTACH on the loading thread, and every thread
// it starts given a thread block and its thread notifications.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pe_image_x86.h"

namespace pehost {

constexpr uint32_t kDllProcessDetach = 0, kDllProcessAttach = 1, kDllThreadAttach = 2,
                   kDllThreadDetach = 3;

std::vector<uint8_t> ReadWholeFile(const std::string& path);

// Maps `file` at `base` (0: preferred) and attaches it on the calling
// thread. True when the plug-in is loaded; false when it could not be
// mapped or bound (`error` says why) or its entry point refused the load
// (`error` empty), after which the image is gone again.
bool LoadPlugin(const std::vector<uint8_t>& file, uint32_t base, std::string& error);

// The loaded plug-in, or null.
const PeImage* Plugin();

// What DisableThreadLibraryCalls(module) does for the plug-in's module.
bool DisableThreadCallsFor(uint32_t module);

// Starts a thread running the stdcall `start(parameter)` of the plug-in,
// as CreateThread and _beginthreadex do: its thread block is built, the
// thread notifications sent unless the plug-in disabled them, and the
// thread waits first while created suspended. The handle and the id.
struct StartedThread {
  uint32_t handle = 0, id = 0;
};
StartedThread StartThread(uint32_t start, uint32_t parameter, bool suspended);
// Ends the calling started thread with `code` (_endthreadex).
[[noreturn]] void EndThread(uint32_t code);

}  // namespace pehost
