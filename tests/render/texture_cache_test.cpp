#include "render/texture_cache.h"

#include <gtest/gtest.h>

#include "render/sprite.h"
#include "standin/control.h"
#include "support/render_fixture.h"

namespace {

using imagefiles::Filled;

const D3DXVECTOR2 kNoMask(0, 0);

TEST(Fnv1a, MatchesTheReferenceValues) {
  EXPECT_EQ(Fnv1a(""), 0x811c9dc5u);
  EXPECT_EQ(Fnv1a("a"), 0xe40c292cu);
  // The last check spells out one round of the hash: XOR the byte into the starting value, then
  // multiply, wrapping at 32 bits.
  EXPECT_EQ(Fnv1a("foobar"), 0xbf9cf968u);
  // Bytes above 0x7F count as themselves, not sign-extended.
  EXPECT_EQ(Fnv1a("\xff"), (0x811c9dc5u ^ 0xffu) * 16777619u);
}

class TextureCache : public RenderFixture {
 protected:
  std::unique_ptr<Sprite> Make(const std::string& path) {
    return std::make_unique<Sprite>(device, path, false, kNoMask);
  }
  // Failed attempts count too, while a sprite served from the cache adds nothing.
  static size_t Loads() { return standin::CallsNamed("D3DXCreateTextureFromFileA").size(); }
};

TEST_F(TextureCache, SpritesOfOnePathShareOneTextureReleasedOnce) {
  const std::string path = Texture("gauge.png", Filled(8, 8, 0xFF3366CC));
  const std::string other = Texture("needle.png", Filled(8, 8, 0xFFCC3333));
  auto first = Make(path);
  auto second = Make(path);
  auto third = Make(other);
  EXPECT_EQ(Loads(), 2u);
  EXPECT_EQ(first->texture, second->texture);
  EXPECT_NE(first->texture, third->texture);
  EXPECT_EQ(standin::Live().textures, 2);
  // Asserted, not just expected, because the next line dereferences what find returns.
  ASSERT_EQ(textureCache.count(Fnv1a(path)), 1u);
  EXPECT_EQ(textureCache.find(Fnv1a(path))->second.texture, first->texture);

  // Deleting the sprites leaves their textures alive in the cache.
  IDirect3DTexture9* shared = first->texture;
  first.reset();
  second.reset();
  third.reset();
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
  // A constructor that throws never gets its destructor run, so a batcher left behind by the
  // failed load would still be counted here.
  EXPECT_EQ(standin::Live().sprites, 0);

  Texture("hud/missing.png", Filled(4, 4, 0xFF00FF00));
  standin::FailNext("D3DXCreateTextureFromFileA");
  EXPECT_THROW(Make(path), TextureError);
  auto sprite = Make(path);
  // One attempt on the absent file, one forced failure and one success make three.
  EXPECT_EQ(Loads(), 3u);
  EXPECT_EQ(standin::TexturePixel(sprite->texture, 0, 0), 0xFF00FF00u);
}

TEST_F(TextureCache, PathsWhoseHashesCollideKeepTextureOfTheirOwn) {
  const std::string a = Texture("costarring.png", Filled(4, 4, 0xFFFF0000));
  const std::string b = Texture("liquid.png", Filled(4, 4, 0xFF0000FF));
  // Strings with equal FNV-1a hashes still collide after the same ending, here .png. Without a
  // collision the checks below would prove nothing.
  ASSERT_EQ(Fnv1a(a), Fnv1a(b));
  auto first = Make(a);
  auto second = Make(b);
  auto firstAgain = Make(a);
  auto secondAgain = Make(b);
  EXPECT_EQ(Loads(), 2u);
  EXPECT_NE(first->texture, second->texture);
  EXPECT_EQ(first->texture, firstAgain->texture);
  EXPECT_EQ(second->texture, secondAgain->texture);
  EXPECT_EQ(standin::TexturePixel(first->texture, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(standin::TexturePixel(second->texture, 0, 0), 0xFF0000FFu);
  ReleaseAllTextures();
  EXPECT_EQ(standin::Live().textures, 0);
  EXPECT_EQ(standin::OverReleases(), 0);
}

}  // namespace
