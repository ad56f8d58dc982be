#include "imaging/picture_files.h"

#include <fstream>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace imaging {
namespace {

// The picture as R, G, B, A bytes, the order the encoders take.
std::vector<unsigned char> Rgba(const Picture& picture) {
  std::vector<unsigned char> rgba;
  rgba.reserve(picture.argb.size() * 4);
  for (uint32_t texel : picture.argb) {
    rgba.push_back(static_cast<unsigned char>(texel >> 16));
    rgba.push_back(static_cast<unsigned char>(texel >> 8));
    rgba.push_back(static_cast<unsigned char>(texel));
    rgba.push_back(static_cast<unsigned char>(texel >> 24));
  }
  return rgba;
}

void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<uint8_t> EncodePng(const Picture& picture) {
  std::vector<uint8_t> out;
  const std::vector<unsigned char> rgba = Rgba(picture);
  stbi_write_png_to_func(Append, &out, static_cast<int>(picture.width),
                         static_cast<int>(picture.height), 4, rgba.data(),
                         static_cast<int>(picture.width * 4));
  return out;
}

std::vector<uint8_t> EncodeJpeg(const Picture& picture, int quality) {
  std::vector<uint8_t> out;
  const std::vector<unsigned char> rgba = Rgba(picture);
  stbi_write_jpg_to_func(Append, &out, static_cast<int>(picture.width),
                         static_cast<int>(picture.height), 4, rgba.data(), quality);
  return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

bool WritePng(const std::string& path, const Picture& picture) {
  if (picture.width == 0 || picture.height == 0) return false;
  const std::vector<uint8_t> png = EncodePng(picture);
  return !png.empty() && WriteFile(path, png);
}

}  // namespace imaging
