#include "render/texture_cache.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "render/sprite.h"
#include "standin/control.h"
#include "support/render_fixture.h"

namespace {

using imagefiles::Filled;

// A zero mask size gives a sprite no mask texture, so the live texture counts below cover pictures
// only.
const D3DXVECTOR2 kNoMask(0, 0);

TEST(Fnv1a, MatchesTheReferenceValues) {
  EXPECT_EQ(Fnv1a(""), 0x811c9dc5u);
  // One byte, one round: 0x811c9dc5 ^ 0x61 = 0x811c9da4, times 16777619 modulo 2^32, is
  // 0xe40c292c.
  EXPECT_EQ(Fnv1a("a"), 0xe40c292cu);
  EXPECT_EQ(Fnv1a("foobar"), 0xbf9cf968u);
  // Bytes above 0x7F count as themselves, not sign-extended.
  EXPECT_EQ(Fnv1a("\xff"), (0x811c9dc5u ^ 0xffu) * 16777619u);
}

class TextureCache : public RenderFixture {
 protected:
  std::unique_ptr<Sprite> Make(const std::string& path) {
    return std::make_unique<Sprite>(device, path, false, kNoMask);
  }
  // Failed calls count as well as successful ones.
  static size_t Loads() { return standin::CallsNamed("D3DXCreateTextureFromFileA").size(); }

  // A sprite of each path in turn.
  std::vector<std::unique_ptr<Sprite>> MakeEach(const std::vector<std::string>& paths) {
    std::vector<std::unique_ptr<Sprite>> sprites;
    for (const std::string& path : paths) sprites.push_back(Make(path));
    return sprites;
  }

  // Whether the sprites of `paths` (as MakeEach made them) share a texture
  // exactly where their paths are the same, and each path was loaded once.
  static testing::AssertionResult OneTexturePerPath(
      const std::vector<std::string>& paths, const std::vector<std::unique_ptr<Sprite>>& sprites) {
    const std::set<std::string> distinct(paths.begin(), paths.end());
    if (Loads() != distinct.size())
      return testing::AssertionFailure() << Loads() << " loads for " << distinct.size() << " paths";
    // For {a, b, a, b}, pairs (0, 2) and (1, 3) must share and the other four must differ.
    for (size_t i = 0; i < paths.size(); ++i)
      for (size_t j = i + 1; j < paths.size(); ++j)
        if ((sprites[i]->texture == sprites[j]->texture) != (paths[i] == paths[j]))
          return testing::AssertionFailure()
                 << "sprites " << i << " (" << paths[i] << ") and " << j << " (" << paths[j] << ") "
                 << (paths[i] == paths[j] ? "do not share" : "share") << " a texture";
    return testing::AssertionSuccess();
  }
};

TEST_F(TextureCache, SpritesOfOnePathShareOneTextureReleasedOnce) {
  const std::string path = Texture("gauge.png", Filled(8, 8, 0xFF3366CC));
  const std::string other = Texture("needle.png", Filled(8, 8, 0xFFCC3333));
  const std::vector<std::string> paths{path, path, other};
  auto sprites = MakeEach(paths);
  EXPECT_TRUE(OneTexturePerPath(paths, sprites));
  EXPECT_EQ(standin::Live().textures, 2);
  // Kept as a bare pointer to outlast the sprites; it is valid only until `ReleaseAllTextures`.
  IDirect3DTexture9* shared = sprites[0]->texture;
  // Fatal on failure, because the next line dereferences what `find` returns.
  ASSERT_EQ(textureCache.count(Fnv1a(path)), 1u);
  EXPECT_EQ(textureCache.find(Fnv1a(path))->second.texture, shared);

  // Deleting the sprites leaves their textures alive in the cache.
  sprites.clear();
  EXPECT_EQ(standin::Live().sprites, 0);
  EXPECT_EQ(standin::Live().textures, 2);
  EXPECT_EQ(standin::TexturePixel(shared, 0, 0), 0xFF3366CCu);

  ReleaseAllTextures();
  EXPECT_TRUE(textureCache.empty());
  EXPECT_EQ(standin::Live().textures, 0);
  EXPECT_EQ(standin::OverReleases(), 0);

  // The next sprite of the path loads the file again.
  auto again = Make(path);
  EXPECT_EQ(Loads(), 3u);
  EXPECT_EQ(standin::Live().textures, 1);
}

TEST_F(TextureCache, AFailedLoadThrowsTheMessageAndTheFileIsTriedAgain) {
  const std::string path = "hud\\missing.png";
  try {
    Make(path);
    FAIL() << "no TextureError thrown";
  } catch (const TextureError& error) {
    EXPECT_EQ(std::string(error.what()), "Unable to load texture from: \nhud\\missing.png");
  }
  EXPECT_TRUE(textureCache.empty());
  // A constructor that throws gets no destructor call, so a batcher made before the failed load
  // would still be live here.
  EXPECT_EQ(standin::Live().sprites, 0);

  Texture("hud/missing.png", Filled(4, 4, 0xFF00FF00));
  standin::FailNext("D3DXCreateTextureFromFileA");
  EXPECT_THROW(Make(path), TextureError);
  auto sprite = Make(path);
  // The missing file, the forced failure and the success; a remembered failure would have stopped
  // the later attempts.
  EXPECT_EQ(Loads(), 3u);
  EXPECT_EQ(standin::TexturePixel(sprite->texture, 0, 0), 0xFF00FF00u);
}

TEST_F(TextureCache, PathsWhoseHashesCollideKeepTextureOfTheirOwn) {
  const std::string a = Texture("costarring.png", Filled(4, 4, 0xFFFF0000));
  const std::string b = Texture("liquid.png", Filled(4, 4, 0xFF0000FF));
  // FNV-1a carries only its running value forward, so names that collide still collide after the
  // same ".png".
  ASSERT_EQ(Fnv1a(a), Fnv1a(b));
  // The second a and b are looked up once both entries exist, when matching by hash alone would
  // hand one of them the wrong picture.
  const std::vector<std::string> paths{a, b, a, b};
  auto sprites = MakeEach(paths);
  EXPECT_TRUE(OneTexturePerPath(paths, sprites));
  EXPECT_EQ(standin::TexturePixel(sprites[0]->texture, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(standin::TexturePixel(sprites[1]->texture, 0, 0), 0xFF0000FFu);
  ReleaseAllTextures();
  EXPECT_EQ(standin::Live().textures, 0);
  EXPECT_EQ(standin::OverReleases(), 0);
}

}  // namespace
