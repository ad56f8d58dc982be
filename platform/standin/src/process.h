// Internal to the stand-in: the state of the simulated game process shared
// by the Win32 functions.
#pragma once

#include <mutex>
#include <string>

namespace standin {

// Guards everything the simulated process keeps; Win32 functions may be
// called from several threads (the start-up thread, the window thread).
std::mutex& ProcessMutex();

// The host file a Windows path opens: empty when Windows would refuse the
// name itself (too long once made full, or a character no file name may
// hold) or when it lies outside the game.
std::string OpenableHostPath(const char* windowsPath);

// Clears the graphics side (call log, live objects); defined with the device.
void ResetGraphics();

// Gives the disk its room back and every folder its write access; defined
// with the files.
void ResetDisk();

}  // namespace standin
