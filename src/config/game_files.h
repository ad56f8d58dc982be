// The host game's executable and the reading of files beside it, as the
// configuration does both.
#pragma once

#include <string>

// Full file name of the executable of the process (the game, not this
// library); empty when it cannot be had.
std::string ExecutablePath();

// ExecutablePath() up to and including its last backslash.
std::string ExecutableFolder();

// Opens `path` for reading while letting others read and write it, as every
// configuration file is opened. False when it cannot be opened.
bool CanOpenForReading(const std::string& path);

// The whole content of `path`; false, with `text` empty, when it cannot be
// opened or read.
bool ReadWholeFile(const std::string& path, std::string& text);
