#include "render/texture_cache.h"

// Destroyed at process exit without releasing what it still holds: by then
// the device may be gone.
std::multimap<uint32_t, CachedTexture> textureCache;

uint32_t Fnv1a(const std::string& text) {
  uint32_t hash = 2166136261u;
  for (unsigned char byte : text) {
    hash ^= byte;
    hash *= 16777619u;
  }
  return hash;
}

IDirect3DTexture9* FindCachedTexture(const std::string& path) {
  auto [first, last] = textureCache.equal_range(Fnv1a(path));
  for (auto entry = first; entry != last; ++entry) {
    if (entry->second.path == path) return entry->second.texture;
  }
  return nullptr;
}

void CacheTexture(const std::string& path, IDirect3DTexture9* texture) {
  try {
    textureCache.emplace(Fnv1a(path), CachedTexture{path, texture});
  } catch (...) {
    // The reference is the cache's from the call on: one it could not keep
    // is released, not leaked.
    texture->Release();
    throw;
  }
}

void ReleaseAllTextures() {
  for (auto& [key, entry] : textureCache) entry.texture->Release();
  textureCache.clear();
}
