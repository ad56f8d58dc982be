// Pictures as the bytes of PNG and JPEG files, and those bytes on disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/picture.h"

namespace imaging {

// Eight bits a channel, alpha kept.
std::vector<uint8_t> EncodePng(const Picture& picture);
// Lossy; alpha is dropped.
std::vector<uint8_t> EncodeJpeg(const Picture& picture, int quality);

// Replaces whatever `path` held. False when the file cannot be written whole.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool WritePng(const std::string& path, const Picture& picture);

}  // namespace imaging
