/*
 * Reorders packed ARGB texels into the R, G, B, A bytes that stb_image_write expects and collects
 * the encoded file in memory.
 */
#include "png_writer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace art {

std::vector<uint8_t> EncodePng(const Picture& picture) {
  std::vector<unsigned char> rgba;
  rgba.reserve(picture.argb.size() * 4);
  for (uint32_t texel : picture.argb) {
    // Shifting makes the order independent of the machine's byte order: 0x80FF4020 becomes FF 40
    // 20 80.
    rgba.push_back(static_cast<unsigned char>(texel >> 16));
    rgba.push_back(static_cast<unsigned char>(texel >> 8));
    rgba.push_back(static_cast<unsigned char>(texel));
    rgba.push_back(static_cast<unsigned char>(texel >> 24));
  }
  std::vector<uint8_t> out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        // Appending keeps the result whole however many pieces arrive; without a call it stays
        // empty.
        auto* bytes = static_cast<uint8_t*>(data);
        static_cast<std::vector<uint8_t>*>(context)->insert(
            static_cast<std::vector<uint8_t>*>(context)->end(), bytes, bytes + size);
      },
      &out, static_cast<int>(picture.width), static_cast<int>(picture.height), 4, rgba.data(),
      static_cast<int>(picture.width * 4));
  return out;
}

}  // namespace art
