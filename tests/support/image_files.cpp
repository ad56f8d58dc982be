#include "support/image_files.h"

#include "imaging/little_endian.h"

namespace imagefiles {
namespace {

using imaging::Put16;
using imaging::Put32;

uint8_t Channel(uint32_t argb, int shift) { return static_cast<uint8_t>(argb >> shift); }

}  // namespace

Picture Filled(unsigned width, unsigned height, uint32_t colour) {
  return Picture{width, height, std::vector<uint32_t>(size_t{width} * height, colour)};
}

std::vector<uint8_t> PngBytes(const Picture& picture) { return imaging::EncodePng(picture); }

std::vector<uint8_t> JpegBytes(const Picture& picture, int quality) {
  return imaging::EncodeJpeg(picture, quality);
}

std::vector<uint8_t> TgaBytes(const Picture& picture) {
  std::vector<uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(out, picture.width);
  Put16(out, picture.height);
  out.push_back(32);
  out.push_back(0x28);  // eight alpha bits, top row first
  for (uint32_t p : picture.argb) Put32(out, p);
  return out;
}

std::vector<uint8_t> BmpBytes(const Picture& picture) {
  const uint32_t rowBytes = (picture.width * 3 + 3) / 4 * 4;
  const uint32_t pixelBytes = rowBytes * picture.height;
  std::vector<uint8_t> out = {'B', 'M'};
  Put32(out, 54 + pixelBytes);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, picture.width);
  Put32(out, picture.height);
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, pixelBytes);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (unsigned y = picture.height; y-- > 0;) {
    for (unsigned x = 0; x < picture.width; ++x) {
      const uint32_t p = picture.At(x, y);
      out.insert(out.end(), {Channel(p, 0), Channel(p, 8), Channel(p, 16)});
    }
    out.resize(out.size() + rowBytes - picture.width * 3, 0);
  }
  return out;
}

std::vector<uint8_t> DdsBytes(unsigned width, unsigned height, DdsFormat format,
                              const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out = imaging::DdsHeader(width, height, format, 1);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<uint8_t> DdsBytes(const Picture& picture, DdsFormat format) {
  return imaging::EncodeDds(picture, format, imaging::MipLevels::kFirst);
}

}  // namespace imagefiles
