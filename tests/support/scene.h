// Brackets drawing in BeginScene / EndScene, as the game's frame does: the
// device draws nothing outside a scene.
#pragma once

#include <gtest/gtest.h>

#include "system.h"

class Scene {
 public:
  explicit Scene(IDirect3DDevice9* device) : device_(device) {
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
  }
  ~Scene() { EXPECT_EQ(device_->EndScene(), D3D_OK); }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

 private:
  IDirect3DDevice9* device_;
};
