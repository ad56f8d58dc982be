#include "image_decode.h"

#include <climits>
#include <cstring>
#include <memory>

#include "dds_decode.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_MAX_DIMENSIONS 8192
#include <stb/stb_image.h>

namespace standin {
namespace {

static_assert(STBI_MAX_DIMENSIONS == MaxImageDimension);

bool StartsWith(std::span<const uint8_t> file, const char* magic, size_t length) {
  return file.size() >= length && std::memcmp(file.data(), magic, length) == 0;
}

// TGA has no signature: a file that is none of the others and that the
// decoder accepts is taken for one.
D3DXIMAGE_FILEFORMAT FileFormat(std::span<const uint8_t> file) {
  if (StartsWith(file, "\x89PNG", 4)) return D3DXIFF_PNG;
  if (StartsWith(file, "\xFF\xD8", 2)) return D3DXIFF_JPG;
  if (StartsWith(file, "BM", 2)) return D3DXIFF_BMP;
  return D3DXIFF_TGA;
}

bool FitsDecoder(std::span<const uint8_t> file) {
  return !file.empty() && file.size() <= static_cast<size_t>(INT_MAX);
}

}  // namespace

std::optional<ImageHeader> ReadImageHeader(std::span<const uint8_t> file) {
  if (IsDds(file)) return ReadDdsHeader(file);
  if (!FitsDecoder(file)) return std::nullopt;
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(file.data(), static_cast<int>(file.size()), &width, &height,
                             &channels))
    return std::nullopt;
  if (width <= 0 || height <= 0 || static_cast<unsigned>(width) > MaxImageDimension ||
      static_cast<unsigned>(height) > MaxImageDimension)
    return std::nullopt;
  // One or three channels carry no alpha; two and four do.
  const bool hasAlpha = channels == 2 || channels == 4;
  return ImageHeader{static_cast<unsigned>(width), static_cast<unsigned>(height),
                     hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8, FileFormat(file)};
}

std::optional<Image> DecodeImage(std::span<const uint8_t> file) {
  if (IsDds(file)) return DecodeDds(file);
  if (!ReadImageHeader(file)) return std::nullopt;
  int width = 0, height = 0, channels = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> rgba(
      stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels,
                            4),
      stbi_image_free);
  if (!rgba || width <= 0 || height <= 0) return std::nullopt;
  Image image;
  image.width = static_cast<unsigned>(width);
  image.height = static_cast<unsigned>(height);
  image.argb.resize(size_t{image.width} * image.height);
  const stbi_uc* p = rgba.get();
  for (uint32_t& texel : image.argb) {
    texel = uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    p += 4;
  }
  return image;
}

}  // namespace standin
