// Internal to the stand-in: the state of the simulated game process shared
// by the Win32 functions.
#pragma once

#include <mutex>

namespace standin {

// Guards everything the simulated process keeps; Win32 functions may be
// called from several threads (the start-up thread, the window thread).
std::mutex& ProcessMutex();

// Clears the graphics side (call log, live objects); defined with the device.
void ResetGraphics();

}  // namespace standin
