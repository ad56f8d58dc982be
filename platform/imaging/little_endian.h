// Numbers appended to a file's bytes, least significant byte first, as the
// DDS, TGA and BMP formats store them.
#pragma once

#include <cstdint>
#include <vector>

namespace imaging {

inline void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace imaging
