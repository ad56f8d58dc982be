// A simulated host's frames on its device, as the game draws them: the
// manual clock moves one frame on, the back buffer is cleared to black, the
// scene is drawn and presented. Where the host has its own EndScene and
// Reset call sites (Dogwood), the scene ends and the device resets through
// them; otherwise through the device's method table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "system.h"

namespace hostsim {

// A host's own call site taking the device; empty where it has none.
using DeviceSite = std::function<void(uint32_t device)>;

uint32_t DeviceAddress(IDirect3DDevice9* device);

void RenderHostFrame(IDirect3DDevice9* device, const DeviceSite& endScene, int64_t frameNs);
// Resets to a back buffer of `width` × `height`.
void ResetHostDevice(IDirect3DDevice9* device, const DeviceSite& reset, unsigned width,
                     unsigned height);

// The back buffer, row by row.
std::vector<uint32_t> BackBuffer(IDirect3DDevice9* device);
size_t NotBlack(const std::vector<uint32_t>& picture);
size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

}  // namespace hostsim
