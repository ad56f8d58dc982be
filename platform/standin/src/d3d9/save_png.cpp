// PNG files of back buffers.
#include "imaging/picture_files.h"
#include "standin/src/objects.h"

namespace standin {

// A back buffer is shown without its alpha channel, so the picture is saved
// opaque, as a player would see it.
bool SavePng(IDirect3DDevice9* device, const std::string& path) {
  const Device* d = static_cast<const Device*>(device);
  imaging::Picture picture{d->Width(), d->Height(), {}};
  picture.argb.reserve(size_t{picture.width} * picture.height);
  for (size_t i = 0; i < size_t{picture.width} * picture.height; ++i)
    picture.argb.push_back(d->Pixels()[i] | 0xFF000000u);
  return imaging::WritePng(path, picture);
}

}  // namespace standin
