// D3DXCreateTextureFromFileA and D3DXGetImageInfoFromFileA over files of the
// simulated game. Textures are made through the device's public interface,
// exactly as a caller of CreateTexture would make them.
#include <cstring>
#include <span>

#include "image_decode.h"
#include "imaging/halve.h"
#include "resample.h"
#include "standin/control.h"
#include "standin/src/host_files.h"
#include "standin/src/objects.h"
#include "standin/src/process.h"

namespace {

// The span only points into the file's content, so the caller must keep a non-null `file` for as
// long as the span is used.
std::span<const uint8_t> BytesOf(const standin::FileBytes& file) {
  return {reinterpret_cast<const uint8_t*>(file->data()), file->size()};
}

// The image must have exactly the level's size, since nothing here compares the two. Rows are
// copied one by one because the pitch may exceed the row's bytes: with width 4 and pitch 32, each
// row writes 16 bytes and skips 16.
HRESULT FillLevel(IDirect3DTexture9* texture, UINT level, const standin::Image& image) {
  D3DLOCKED_RECT locked{};
  if (HRESULT hr = texture->LockRect(level, &locked, nullptr, 0); FAILED(hr)) return hr;
  for (unsigned y = 0; y < image.height; ++y) {
    std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t{y} * static_cast<size_t>(locked.Pitch),
                &image.argb[size_t{y} * image.width], size_t{image.width} * 4);
  }
  return texture->UnlockRect(level);
}

// Level 0 is the image; every further level is box-filtered from the one
// before it.
HRESULT FillTexture(IDirect3DTexture9* texture, standin::Image image) {
  const DWORD levels = texture->GetLevelCount();
  for (UINT level = 0; level < levels; ++level) {
    // Replaces the working copy, so levels must be filled in ascending order. An 8 × 2 texture
    // continues with 4 × 1, 2 × 1 and 1 × 1.
    if (level > 0) image = imaging::Halve(image, imaging::BoxMean);
    if (HRESULT hr = FillLevel(texture, level, image); FAILED(hr)) return hr;
  }
  return D3D_OK;
}

}  // namespace

HRESULT WINAPI D3DXCreateTextureFromFileA(IDirect3DDevice9* device, LPCSTR file,
                                          IDirect3DTexture9** texture) {
  standin::LogCall("D3DXCreateTextureFromFileA", {standin::Address(device)}, file ? file : "");
  // Cleared before the checks, so every failure that has somewhere to report it leaves the caller
  // with null.
  if (texture) *texture = nullptr;
  if (!device || !file || !texture) return D3DERR_INVALIDCALL;
  // Invalid arguments return before this and do not use up a planted failure; a missing file comes
  // after it and does.
  if (standin::TakeFailure("D3DXCreateTextureFromFileA")) return D3DERR_OUTOFVIDEOMEMORY;

  standin::FileBytes bytes = standin::ReadHostFile(standin::OpenableHostPath(file));
  if (!bytes) return D3DXERR_INVALIDDATA;
  std::optional<standin::Image> image = standin::DecodeImage(BytesOf(bytes));
  if (!image) return D3DXERR_INVALIDDATA;
  // A 100 × 60 picture is held as 128 × 64; one whose sides are already powers of two keeps its
  // texels.
  const standin::Image held = standin::Resample(*image, standin::NextPowerOfTwo(image->width),
                                                standin::NextPowerOfTwo(image->height));

  // The device calls below are D3DX's own work, not the caller's.
  standin::QuietCalls quiet;
  IDirect3DTexture9* created = nullptr;
  // Zero levels: the whole chain down to 1 × 1, as the default asks.
  HRESULT hr = device->CreateTexture(held.width, held.height, 0, 0, D3DFMT_A8R8G8B8,
                                     D3DPOOL_MANAGED, &created, nullptr);
  if (FAILED(hr)) return hr;
  if (hr = FillTexture(created, held); FAILED(hr)) {
    // Gives back the only reference, still under `quiet`, so the log shows no Release the caller
    // did not make.
    created->Release();
    return hr;
  }
  // Records the path as the caller wrote it, not the host path it was read from.
  standin::SetTextureSourceFile(created, file);
  *texture = created;
  return D3D_OK;
}

// Reports the size stored in the file, without rounding up: a 100 × 60 picture gives 100 × 60
// here, though the texture made from it is 128 × 64. Only the header is interpreted, and `info` is
// left untouched on failure.
HRESULT WINAPI D3DXGetImageInfoFromFileA(LPCSTR file, D3DXIMAGE_INFO* info) {
  standin::LogCall("D3DXGetImageInfoFromFileA", {}, file ? file : "");
  if (!file || !info) return D3DERR_INVALIDCALL;
  if (standin::TakeFailure("D3DXGetImageInfoFromFileA")) return D3DERR_NOTAVAILABLE;

  standin::FileBytes bytes = standin::ReadHostFile(standin::OpenableHostPath(file));
  if (!bytes) return D3DXERR_INVALIDDATA;
  std::optional<standin::ImageHeader> header = standin::ReadImageHeader(BytesOf(bytes));
  if (!header) return D3DXERR_INVALIDDATA;
  *info = D3DXIMAGE_INFO{.Width = header->width,
                         .Height = header->height,
                         .Depth = 1,
                         .MipLevels = 1,
                         .Format = header->format,
                         .ResourceType = D3DRTYPE_TEXTURE,
                         .ImageFileFormat = header->fileFormat};
  return D3D_OK;
}
