#include "support/host_sim/host_frames_x86.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "standin/control.h"
#include "support/host_memory_x86.h"
#include "support/host_sim/cedar_host_x86.h"

namespace hostsim {

uint32_t DeviceAddress(IDirect3DDevice9* device) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(device));
}

void RenderHostFrame(IDirect3DDevice9* device, const DeviceSite& endScene, int64_t frameNs) {
  standin::AdvanceClock(frameNs);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  if (endScene)
    endScene(DeviceAddress(device));
  else
    ASSERT_EQ(device->EndScene(), D3D_OK);
  ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

void ResetHostDevice(IDirect3DDevice9* device, const DeviceSite& reset, unsigned width,
                     unsigned height) {
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = width;
  params.BackBufferHeight = height;
  if (reset) {
    // The host's site passes the parameters it keeps at a fixed address.
    Poke(CedarHost::kPresentParameters, params);
    reset(DeviceAddress(device));
  } else {
    ASSERT_EQ(device->Reset(&params), D3D_OK);
  }
}

std::vector<uint32_t> BackBuffer(IDirect3DDevice9* device) {
  const unsigned width = standin::BackBufferWidth(device);
  const unsigned height = standin::BackBufferHeight(device);
  std::vector<uint32_t> pixels;
  pixels.reserve(size_t{width} * height);
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x) pixels.push_back(standin::Pixel(device, x, y));
  return pixels;
}

size_t NotBlack(const std::vector<uint32_t>& picture) {
  size_t count = 0;
  for (uint32_t pixel : picture) count += pixel != 0xFF000000u;
  return count;
}

size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  size_t count = std::max(a.size(), b.size()) - std::min(a.size(), b.size());
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) count += a[i] != b[i];
  return count;
}

}  // namespace hostsim
