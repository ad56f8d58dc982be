// PNG files of back buffers and pixel arrays.
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "objects.h"

namespace standin {

namespace {

bool Write(const std::string& path, unsigned width, unsigned height, const uint32_t* argb,
           bool opaque) {
  if (width == 0 || height == 0 || !argb) return false;
  std::vector<uint8_t> rgba(size_t{width} * height * 4);
  for (size_t i = 0; i < size_t{width} * height; ++i) {
    rgba[4 * i + 0] = static_cast<uint8_t>(argb[i] >> 16);
    rgba[4 * i + 1] = static_cast<uint8_t>(argb[i] >> 8);
    rgba[4 * i + 2] = static_cast<uint8_t>(argb[i]);
    rgba[4 * i + 3] = opaque ? 0xff : static_cast<uint8_t>(argb[i] >> 24);
  }
  return stbi_write_png(path.c_str(), static_cast<int>(width), static_cast<int>(height), 4,
                        rgba.data(), static_cast<int>(width * 4)) != 0;
}

}  // namespace

bool WritePng(const std::string& path, unsigned width, unsigned height, const uint32_t* argb) {
  return Write(path, width, height, argb, false);
}

// A back buffer is shown without its alpha channel, so the picture is saved
// opaque, as a player would see it.
bool SavePng(IDirect3DDevice9* device, const std::string& path) {
  const Device* d = static_cast<const Device*>(device);
  return Write(path, d->Width(), d->Height(), d->Pixels(), true);
}

}  // namespace standin
