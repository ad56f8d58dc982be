// The process-wide texture cache: every texture file is created once per
// path and shared by all sprites that use it, until ReleaseAllTextures.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "system.h"

// 32-bit FNV-1a of the bytes of `text`.
uint32_t Fnv1a(const std::string& text);

// The path is kept beside its hash and compared, so that two paths whose
// hashes collide never share a texture.
struct CachedTexture {
  std::string path;
  IDirect3DTexture9* texture;  // the cache's one reference
};

// Keyed by Fnv1a(path), walked in key order.
extern std::multimap<uint32_t, CachedTexture> textureCache;

// The cached texture of `path`, or null; adds no reference.
IDirect3DTexture9* FindCachedTexture(const std::string& path);
// Takes over the caller's reference to `texture`; when the cache cannot grow
// (out of memory) it releases the texture and throws.
void CacheTexture(const std::string& path, IDirect3DTexture9* texture);
// Releases every cached texture once and empties the cache. Sprites that used
// them must not be drawn afterwards.
void ReleaseAllTextures();
