// The plug-ins this test process loads, as the game's loader loads them,
// one after another: each mapped and bound (pe_image_x86.h), its TLS
// callbacks and entry point called with DLL_PROCESS_ATTACH on the loading
// thread, and every thread one of them starts given a thread block and the
// thread notifications of every module that wants them.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "pe_image_x86.h"

namespace pehost {

constexpr uint32_t kDllProcessDetach = 0, kDllProcessAttach = 1, kDllThreadAttach = 2,
                   kDllThreadDetach = 3;

std::vector<uint8_t> ReadWholeFile(const std::string& path);

// The file name the game's loader gives Dashwright's module.
constexpr const char* kPluginName = "Dashwright.asi";

// Maps `file` at `base` (0: preferred) and attaches it on the calling
// thread as the module `name`. True when the plug-in is loaded; false when
// it could not be mapped or bound (`error` says why) or its entry point
// refused the load (`error` empty), after which the image is gone again.
bool LoadPlugin(const std::vector<uint8_t>& file, uint32_t base, std::string& error,
                const std::string& name = kPluginName);

// The loaded Dashwright.asi, or null.
const PeImage* Plugin();
// The loaded module of that file name (without regard to case; ".dll"
// when it has no extension, as GetModuleHandle has it), or null.
const PeImage* LoadedModule(const std::string& name);
// The loaded module whose image holds `address`, or null.
const PeImage* ModuleContaining(uint32_t address);

// The loader's lock: held through each load, from mapping to the end of
// the entry point. A thread that a module starts runs its first
// instruction only once it is free, as on Windows, where a new thread's
// start waits for the lock; so does GetModuleHandle on another thread,
// which finds a module only once its load has finished.
std::recursive_mutex& LoaderLock();

// What DisableThreadLibraryCalls(module) does for a loaded module.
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
